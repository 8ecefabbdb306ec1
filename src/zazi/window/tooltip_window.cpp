/*
 * Ties a tooltip cell to its window. The environment bundles the callbacks through which the cell
 * builds, hover-tests and refreshes; registering turns the cell's current content into a request
 * under a new id, and that id later tells whether the tooltip on show is the same one.
 */
#include "zazi/window/tooltip_window.h"

#include "zazi/window/window.h"
#include "zazi/window/window_layer.h"

namespace zazi {

TooltipEnv<AnyView> window_tooltip_env(Window& window,
                                       std::function<std::optional<std::pair<AnyView, bool>>(Window&, App&)> build,
                                       std::function<bool(Window&)> hover_test,
                                       std::function<bool(Window&)> prepaint_hover_test) {
  TooltipEnv<AnyView> env;
  env.build = std::move(build);
  env.hover_test = std::move(hover_test);
  env.prepaint_hover_test = std::move(prepaint_hover_test);
  env.mouse_position = [](Window& w) { return w.mouse_position(); };
  env.refresh = [](Window& w) { w.refresh(); };
  AnyWindowHandle handle = window.handle();
  // Holds the window's handle instead of a reference, so a delayed update looks the window up
  // through the app and can hand back an error.
  env.update = [handle](AsyncApp& cx, UniqueFunction<void(Window&, App&)> f) -> tl::expected<void, Error> {
    return update_window(cx, handle, [&](Window& w, App& app) { f(w, app); });
  };
  return env;
}

std::optional<std::uint64_t> register_tooltip(const WindowTooltip& cell, Window& window) {
  std::optional<TooltipContent<AnyView>> content = tooltip_content(cell);
  if (!content) return std::nullopt;
  std::uint64_t id = window.next_tooltip_id();
  window.request_tooltip(TooltipRequest{std::move(content->view), content->check_visible, content->mouse_position, id});
  return id;
}

bool tooltip_contains_mouse(std::uint64_t tooltip_id, const Window& window) {
  const auto& shown = window.shown_tooltip();
  // No tooltip on show, or one from another request, answers false before the bounds are looked
  // at.
  if (!shown || shown->tooltip_id != tooltip_id) return false;
  return detail::bounds_contain(shown->bounds, window.mouse_position());
}

}  // namespace zazi
