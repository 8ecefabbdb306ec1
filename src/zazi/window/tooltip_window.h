#pragma once
// The window side of an element's tooltip: the environment the tooltip cell reaches its window
// through, the per-frame request of a shown tooltip, and whether the mouse is inside the tooltip
// the last frame painted (a press there keeps a tooltip that is not hoverable).
#include <cstdint>
#include <functional>
#include <optional>

#include "zazi/input/tooltip.h"
#include "zazi/window/any_view.h"

namespace zazi {

class Window;

using WindowTooltip = ActiveTooltip<AnyView>;

TooltipEnv<AnyView> window_tooltip_env(Window& window,
                                       std::function<std::optional<std::pair<AnyView, bool>>(Window&, App&)> build,
                                       std::function<bool(Window&)> hover_test,
                                       std::function<bool(Window&)> prepaint_hover_test);

// Prepaint: a Shown or PendingHide tooltip is requested for this frame under a new id.
std::optional<std::uint64_t> register_tooltip(const WindowTooltip& cell, Window& window);

// The last painted tooltip carries this id and holds the mouse (edges included).
bool tooltip_contains_mouse(std::uint64_t tooltip_id, const Window& window);

}  // namespace zazi
