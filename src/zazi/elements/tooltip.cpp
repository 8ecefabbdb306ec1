#include "zazi/elements/tooltip.h"

#include <memory>
#include <utility>

namespace zazi {
namespace {

bool no_press(const SharedCell<std::optional<MouseDownEvent>>& pending) {
  return !pending || !pending->borrow()->has_value();
}

// A press also drops a show still waiting for its delay: a press that opens a popup would
// otherwise have the tooltip appear over it moments later, and stay while the pointer rests there.
void drop_pending_show(const WindowTooltip& cell) {
  bool pending = false;
  {
    auto state = cell->borrow();
    pending = *state && (*state)->phase == TooltipPhase::PendingShow;
  }
  if (pending) detail::replace_state<AnyView>(*cell, std::nullopt, false);
}

}  // namespace

void set_tooltip(Interactivity& it, std::function<AnyView(Window&, App&)> build, bool hoverable) {
  it.tooltip = TooltipBuilder{std::make_shared<std::function<AnyView(Window&, App&)>>(std::move(build)), hoverable};
}

void tooltip_prepaint(Interactivity& it, InteractiveElementState& state, Window& window) {
  if (!state.active_tooltip) return;
  if (!it.tooltip) {
    state.active_tooltip.reset();
    return;
  }
  it.extras_mut().tooltip_id = register_tooltip(state.active_tooltip, window);
}

void paint_tooltip(Interactivity& it, const Hitbox& hitbox, InteractiveElementState& state, Window& window) {
  if (!it.tooltip) return;
  TooltipBuilder builder = *std::exchange(it.tooltip, std::nullopt);
  if (!state.active_tooltip) state.active_tooltip = make_active_tooltip<AnyView>();
  if (!state.pending_mouse_down) state.pending_mouse_down = new_cell<std::optional<MouseDownEvent>>(std::nullopt);
  auto pending = state.pending_mouse_down;
  // One environment serves every listener below; each would otherwise copy its six functions.
  auto env = std::make_shared<const TooltipEnv<AnyView>>(window_tooltip_env(
      window,
      [builder](Window& w, App& app) -> std::optional<std::pair<AnyView, bool>> {
        return std::pair<AnyView, bool>((*builder.build)(w, app), builder.hoverable);
      },
      [pending, id = hitbox.id](Window& w) { return no_press(pending) && w.is_hitbox_hovered(id); },
      [pending, bounds = hitbox.bounds](Window& w) { return no_press(pending) && detail::bounds_contain(bounds, w.mouse_position()); }));
  WindowTooltip cell = state.active_tooltip;
  window.on_mouse_event<MouseMoveEvent>([cell, env](const MouseMoveEvent&, DispatchPhase phase, Window& w, App& app) {
    tooltip_on_mouse_move(cell, *env, phase, w, app);
    // A shown tooltip is dropped (or starts its linger) when the window draws and finds the pointer
    // gone: make sure it draws.
    if (phase == DispatchPhase::Bubble && tooltip_content(cell) && !env->hover_test(w)) w.refresh();
  });
  auto hide = [cell, env, tooltip_id = it.extras().tooltip_id](Window& w) {
    if (tooltip_id && tooltip_contains_mouse(*tooltip_id, w)) return;
    check_active_tooltip(cell, *env, w);
  };
  window.on_mouse_event<MouseDownEvent>([hide, cell](const MouseDownEvent&, DispatchPhase, Window& w, App&) {
    drop_pending_show(cell);
    hide(w);
  });
  window.on_mouse_event<ScrollWheelEvent>([hide](const ScrollWheelEvent&, DispatchPhase, Window& w, App&) { hide(w); });
}

}  // namespace zazi
