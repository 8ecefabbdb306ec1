#pragma once
// The three caption buttons, left to right: minimise, maximise or restore (by the window's state at
// this frame), close.
#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace title_bar {

struct WindowControls {
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

}  // namespace title_bar

XSTD_TYPE_NAME(title_bar::WindowControls, "title_bar::window_controls::window_controls::WindowControls");
