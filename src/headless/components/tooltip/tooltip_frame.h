#pragma once
// The tooltip frame the library installs before any theme replaces it: a white box with small
// text on one line and a soft shadow.
#include "zazi/elements/div.h"

namespace headless {

zazi::Div render_default_tooltip_frame(zazi::Window& window, zazi::App& app);

}  // namespace headless
