#pragma once
// One caption button: a 35 px wide, full-height box around its glyph that declares its part of the
// window frame (minimise, maximise or close). It has no click listener: the platform turns a press
// and release over the declared part into the window operation.
#include <cstdint>
#include <string_view>

#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace title_bar {

enum class WindowIconKind : std::uint8_t { Minimize, Restore, Maximize, Close };

// "Minimize", "Restore", "Maximize", "Close": the button's element id.
std::string_view window_icon_text(WindowIconKind kind);
zazi::TitleBarArea window_icon_area(WindowIconKind kind);
// The glyph's asset path ("title-bar/minimize.svg", ...).
std::string_view window_icon_glyph_path(WindowIconKind kind);

// The fixed hover and pressed backgrounds, the same in either appearance.
zazi::Hsla window_icon_hover_background(WindowIconKind kind);
zazi::Hsla window_icon_pressed_background();

struct WindowIcon {
  WindowIconKind kind = WindowIconKind::Minimize;

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

// Adds the kind's glyph as the button's only child and declares the button's frame part.
zazi::Div title_bar_button_glyph(zazi::Div button, WindowIconKind kind);

}  // namespace title_bar

XSTD_TYPE_NAME(title_bar::WindowIcon, "title_bar::window_button::window_button::WindowIcon");
