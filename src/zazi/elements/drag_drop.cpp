/*
 * Turns what an element declared about dragging into style changes and per-frame mouse listeners.
 * A move past the threshold builds the preview and stores the App's active drag; later frames read
 * that drag to refine styles, report moves and deliver the drop. The installers move the listeners
 * out of the DragInteractivity, so a set is installed once, and the refresh after a start or an
 * accepted drop brings the next frame in line with the new state.
 */
#include "zazi/elements/drag_drop.h"

#include <cmath>

#include "zazi/elements/interactivity.h"
#include "zazi/input/group_hitboxes.h"
#include "zazi/window/window.h"

namespace zazi {

namespace {

// A press becomes a drag once the pointer is this far from where it went down.
constexpr double kDragThreshold = 2.0;

bool beyond_threshold(geometry::Point<Pixels> from, geometry::Point<Pixels> to) {
  const float dx = to.x.value - from.x.value, dy = to.y.value - from.y.value;
  // The comparison is strict: from (10,10), a move to (12,10) gives exactly 2.0 and stays a press,
  // while (11.5,11.5) gives about 2.12 and drags.
  return std::sqrt(static_cast<double>(dx * dx + dy * dy)) > kDragThreshold;
}

}  // namespace

void drag_refine_style(const DragInteractivity& drag, Style& style, const Hitbox& hitbox, Window& window, App& app) {
  // Taken out while the builders run, so they may read or replace the App's drag; a drag set
  // meanwhile gives way to this one.
  std::optional<ActiveDrag> taken = take_active_drag(app);
  if (!taken) return;
  const DragValue& value = taken->value;
  if (!drag.can_drop || (*drag.can_drop)(value, window, app)) {
    for (const auto& entry : drag.group_drag_over_styles) {
      if (entry.type != value.type()) continue;
      // The name is looked up at the time of the call, so this has to run while the enclosing
      // groups are registered; an unknown name skips the entry.
      std::optional<GroupHitboxId> group = group_hitboxes_get(app, entry.item.group.view());
      if (group && window.is_hitbox_hovered(*group)) style_refine(style, entry.item.style);
    }
    for (const auto& entry : drag.drag_over_styles) {
      if (entry.type == value.type() && window.is_hitbox_hovered(hitbox.id)) {
        style_refine(style, (*entry.item)(value, window, app));
      }
    }
  }
  // Assigned even when the drag carries no cursor, which replaces whatever the element's own style
  // or the refinements above had set.
  style.mouse_cursor = taken->cursor_style;
  // Has to stay last, because `value` refers into `taken`, and no path after the take may return
  // early or the drag would be lost.
  set_active_drag(app, std::move(*taken));
}

void install_drag_listeners(DragInteractivity& drag, const Hitbox& hitbox, Window& window, App& app) {
  for (auto& entry : std::exchange(drag.drag_move_listeners, {})) {
    window.on_mouse_event<MouseMoveEvent>([entry = std::move(entry), hitbox](const MouseMoveEvent& e, DispatchPhase p,
                                                                            Window& w, App& a) {
      if (p != DispatchPhase::Capture) return;
      // Read at each event rather than captured, so the listener sees the drag as it is now,
      // including one that began after this frame was painted.
      const ActiveDrag* active = active_drag(a);
      if (!active || active->value.type() != entry.type) return;
      DragMoveEvent event{e, hitbox.bounds, active->value};
      (*entry.item)(event, w, a);
    });
  }
  // The pointer crossing the element's edge changes its drag-over style: draw again.
  if (has_active_drag(app) && !drag.drag_over_styles.empty()) {
    // `was_hovered` is the state at installation; the next installation captures it anew.
    window.on_mouse_event<MouseMoveEvent>([hitbox, was_hovered = window.is_hitbox_hovered(hitbox.id)](
                                              const MouseMoveEvent&, DispatchPhase p, Window& w, App&) {
      if (p == DispatchPhase::Capture && w.is_hitbox_hovered(hitbox.id) != was_hovered) w.refresh();
    });
  }
  if (!drag.drop_listeners.empty()) {
    window.on_mouse_event<MouseUpEvent>([drops = std::exchange(drag.drop_listeners, {}),
                                         can_drop = drag.can_drop, hitbox](const MouseUpEvent&, DispatchPhase p,
                                                                           Window& w, App& a) {
      if (p != DispatchPhase::Bubble || !has_active_drag(a) || !w.is_hitbox_hovered(hitbox.id)) return;
      for (const auto& entry : drops) {
        // The drag is still present at each pass, since the first entry of a matching type takes
        // it and returns.
        if (active_drag(a)->value.type() != entry.type) continue;
        // The element that takes the drag ends it, whether or not it accepts the value.
        std::optional<ActiveDrag> taken = take_active_drag(a);
        if (!taken) xstd::fatal("checked for type drag state type above");
        if (!can_drop || (*can_drop)(taken->value, w, a)) {
          (*entry.item)(taken->value, w, a);
          // A refused drop gets neither call, so the release goes on to other listeners, which
          // then find no drag.
          w.refresh();
          w.stop_propagation();
        }
        return;
      }
    });
  }
}

void install_drag_start(DragInteractivity& drag, const Hitbox& hitbox, InteractiveElementState& state,
                        std::optional<CursorStyle> cursor, Window& window) {
  if (!drag.drag_listener) return;
  // The callback is not mutable, so its captures are const; the shared optional still lets it use
  // up the source.
  auto listener = std::make_shared<std::optional<DragListener>>(std::move(*drag.drag_listener));
  drag.drag_listener.reset();
  window.on_mouse_event<MouseMoveEvent>([listener, pending = state.pending_mouse_down, clicked = state.clicked_state,
                                         hitbox, cursor](const MouseMoveEvent& e, DispatchPhase p, Window& w,
                                                         App& app) {
    if (p != DispatchPhase::Bubble || !*listener || has_active_drag(app)) return;
    std::optional<geometry::Point<Pixels>> pressed_at;
    if (const auto& press = *pending->borrow()) pressed_at = press->position;
    if (!pressed_at || !beyond_threshold(*pressed_at, e.position)) return;
    DragListener source = std::move(**listener);  // one drag per frame
    // Moving the value out leaves the optional engaged, so only this reset makes the `!*listener`
    // test above stop a second start.
    listener->reset();
    *clicked->borrow_mut() = ClickedState{};
    const geometry::Point<Pixels> offset = e.position - hitbox.bounds.origin;
    // The preview is built before the value moves into the ActiveDrag below; swapping the two
    // would hand the builder a moved-from value.
    AnyView view = (*source.build)(source.value, offset, w, app);
    set_active_drag(app, ActiveDrag{std::move(view), std::move(source.value), offset, cursor});
    *pending->borrow_mut() = std::nullopt;
    w.refresh();
    w.stop_propagation();
  });
}

}  // namespace zazi
