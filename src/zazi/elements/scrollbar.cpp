/*
 * Draws the scrollbar, connects it to mouse events and runs its hide timer. Each frame
 * new_scrollbar computes the thumb from the source, and paint turns it into rectangles that are
 * used both for drawing and by the mouse listeners registered there. The listeners leave the
 * scrolling arithmetic to the functions of scrollbar_state and add the window effects: refresh,
 * notify and stopping propagation. Visibility starts as Initial, becomes Visible with a running
 * fade task, and turns Invisible when that task's timer fires.
 */
#include "zazi/elements/scrollbar.h"

#include "xlog/log.h"
#include "zazi/app/weak_app.h"

namespace zazi {
namespace {

constexpr std::string_view kBarTarget = "zazi::components::scrollbar::scrollbar";
constexpr std::string_view kStateTarget = "zazi::components::scrollbar::scrollbar_state";

using VisibilityCell = std::shared_ptr<xstd::RefCell<ScrollbarVisibility>>;

// The parameters are taken by value because the coroutine outlives the call that starts it; its
// own shared pointer keeps the visibility cell alive across the wait.
Future<void> scrollbar_fade_task(AsyncApp cx, VisibilityCell visibility, EntityId entity) {
  XLOG_DEBUG(kStateTarget, "visible");
  auto timer = cx.background_executor().timer(kScrollbarFadeDelay);
  co_await timer;
  // The old value is moved into a local, so the mutable borrow ends with this statement and
  // whatever is destroyed or notified later runs without it.
  ScrollbarVisibility previous = std::exchange(*visibility->borrow_mut(), VisibilityInvisible{entity});
  // The Visible value held this very task: let it run to its end instead of cancelling it.
  if (auto* shown = std::get_if<VisibilityVisible>(&previous)) std::move(shown->fade).detach();
  auto done = cx.update([entity](App& app) { app.notify(entity); });
  (void)done;  // a released App has nobody left to repaint
}

std::optional<EntityId> visibility_entity(const ScrollbarVisibility& v) {
  if (const auto* shown = std::get_if<VisibilityVisible>(&v)) return shown->entity;
  if (const auto* hidden = std::get_if<VisibilityInvisible>(&v)) return hidden->entity;
  // Initial carries no entity, and that is how scrollbar_state_show_at recognises a bar that never
  // entered the hide cycle.
  return std::nullopt;
}

Point<Pixels> pixel_delta(const ScrollWheelEvent& e, Window& window) {
  // A pixel delta passes through unchanged. A line delta is scaled by the line height on both
  // axes, so 3 lines at a line height of 20 px give 60 px.
  if (const auto* pixels = std::get_if<Point<Pixels>>(&e.delta.delta)) return *pixels;
  const auto& lines = std::get<Point<float>>(e.delta.delta);
  return {window.line_height() * lines.x, window.line_height() * lines.y};
}

void notify_owner(const ScrollbarState& state, App& app) {
  if (state.entity) app.notify(*state.entity);
}

// The thumb state changed what the bar looks like: draw again.
void refresh_if_changed(const ThumbState& before, const ScrollbarState& state, Window& window) {
  // The comparison is between kinds of state, not their contents: Idle to Hovered redraws, while
  // two Dragging values with different grab points count as equal.
  if (before.index() != state.thumb_state->borrow()->index()) window.refresh();
}

void register_listeners(const ScrollbarState& state, const ScrollbarGeometry& g, Window& window) {
  // State and geometry are captured by value since the listener runs after paint has returned. The
  // copied state still points to the shared cells, but the rectangles stay as they were painted.
  window.on_mouse_event<MouseDownEvent>([state, g](const MouseDownEvent& e, DispatchPhase p, Window& w, App&) {
    if (p != DispatchPhase::Bubble || e.button != MouseButton::Left) return;
    // A press on the track moved the offset; a press on the thumb started a drag.
    if (scrollbar_press(state, g, e.position)) w.refresh();
  });
  window.on_mouse_event<ScrollWheelEvent>([state, g](const ScrollWheelEvent& e, DispatchPhase p, Window& w,
                                                     App& app) {
    if (p != DispatchPhase::Bubble) return;
    if (xlog::enabled(xlog::Level::Debug, kBarTarget))
      XLOG_DEBUG(kBarTarget, "scroll_wheel_event=" + debug_string(e));
    // This comes before the test against the bar, so a wheel turn anywhere over the viewport
    // brings an auto-hiding bar back even when the bar itself does not scroll.
    scrollbar_state_show_at(state, e.position, app);
    if (!scrollbar_wheel(state, g, e.position, pixel_delta(e, w))) return;
    // The bar moved the source itself; the scrolled element below must not move it a second time.
    w.stop_propagation();
    w.refresh();
  });
  window.on_mouse_event<MouseMoveEvent>([state, g](const MouseMoveEvent& e, DispatchPhase p, Window& w, App& app) {
    if (p != DispatchPhase::Bubble) return;
    scrollbar_state_show_at(state, e.position, app);
    // A copy is taken because scrollbar_move may overwrite the cell, and the old value is needed
    // afterwards to decide on a redraw.
    const ThumbState before = *state.thumb_state->borrow();
    const bool left = e.pressed_button == MouseButton::Left;
    const ScrollbarMoveResult moved = scrollbar_move(state, g, e.position, left, e.pressed_button.has_value());
    if (moved.dragged) {
      w.refresh();
      notify_owner(state, app);
    } else {
      if (moved.drag_ended) notify_owner(state, app);
      refresh_if_changed(before, state, w);
    }
  });
  window.on_mouse_event<MouseUpEvent>([state, g](const MouseUpEvent& e, DispatchPhase p, Window& w, App& app) {
    if (p != DispatchPhase::Bubble) return;
    const ThumbState before = *state.thumb_state->borrow();
    // The position is not tested first: a drag has to end even when the button is released far
    // away from the bar.
    if (scrollbar_release(state, g, e.position)) notify_owner(state, app);
    refresh_if_changed(before, state, w);
  });
}

}  // namespace

Hsla scrollbar_thumb_color(bool hovered) {
  static const Hsla idle{0.0f, 0.0f, 0.69f, 0.9f};
  static const Hsla hover{0.0f, 0.0f, 0.59f, 0.5f};
  return hovered ? hover : idle;
}

void scrollbar_set_visible(const ScrollbarState& state, EntityId entity, App& app) {
  XLOG_DEBUG(kStateTarget, "set_visible");
  // Each call starts a new full delay. If the pointer moves again 0.4 s after the last call, the
  // earlier task is dropped and the bar hides 1 s after this move, not 0.6 s after it.
  Task<void> fade = app.spawn(
      [visibility = state.visibility, entity](AsyncApp& cx) { return scrollbar_fade_task(cx, visibility, entity); });
  // The previous Visible value (and with it its pending hide) is dropped outside the borrow.
  ScrollbarVisibility previous =
      std::exchange(*state.visibility->borrow_mut(), VisibilityVisible{std::move(fade), entity});
}

void scrollbar_state_show_at(const ScrollbarState& state, Point<Pixels> position, App& app) {
  // The entity is copied out so that the shared borrow is over before scrollbar_set_visible
  // borrows the same cell mutably.
  const std::optional<EntityId> entity = visibility_entity(*state.visibility->borrow());
  if (!entity) return;
  const Bounds<Pixels> viewport = state.source->viewport();
  const bool inside = contains_inclusive(viewport, position);
  if (xlog::enabled(xlog::Level::Debug, kStateTarget)) {
    XLOG_DEBUG(kStateTarget, "viewport=" + geometry::debug_string(viewport) + ", position=" + geometry::debug_string(position));
    XLOG_DEBUG(kStateTarget, std::string("viewport, contains=") + (inside ? "true" : "false"));
  }
  if (inside) scrollbar_set_visible(state, *entity, app);
}

Scrollbar new_scrollbar(ScrollbarState state, Axis axis) {
  Scrollbar bar;
  // The thumb must be computed before the next line moves the state away, because the source
  // pointer goes with it.
  bar.thumb = scrollbar_thumb(*state.source, axis);
  bar.state = std::move(state);
  bar.axis = axis;
  return bar;
}

Scrollbar Scrollbar::auto_hide(EntityId entity, App& app) && {
  // A bar already Visible or Invisible is left alone. Restarting the delay here on every frame
  // would keep putting off the hide for as long as frames are drawn.
  if (std::holds_alternative<VisibilityInitial>(*state.visibility->borrow())) scrollbar_set_visible(state, entity, app);
  return std::move(*this);
}

std::pair<LayoutId, std::monostate> Scrollbar::request_layout(const std::optional<UniqueElementId>&, Window& window,
                                                              App&) {
  Style style = style_default();
  style.flex_grow = 1.0f;
  style.flex_shrink = 1.0f;
  const geometry::Length thickness(kScrollbarThickness);
  const geometry::Length full = geometry::fraction_length(1.0f);
  // The bar is 12 px across its axis and fills its parent along it.
  if (axis == Axis::Vertical)
    style.size = {thickness, full};
  else
    style.size = {full, thickness};
  return {window.request_layout(style, {}), {}};
}

Hitbox Scrollbar::prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&,
                           Window& window, App&) {
  return window.with_content_mask(ContentMask{bounds},
                                  [&](Window& w) { return w.insert_hitbox(bounds, HitboxBehavior::Normal); });
}

void Scrollbar::paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&, Hitbox& hitbox,
                      Window& window, App&) {
  window.with_content_mask(ContentMask{bounds}, [&](Window& w) {
    // Without a thumb there is nothing to scroll or no room to show it, so neither a quad nor
    // listeners are added for this frame.
    if (!thumb) return;
    const bool hovered = std::holds_alternative<ThumbHovered>(*state.thumb_state->borrow());
    const ScrollbarGeometry g{bounds, scrollbar_track(bounds, axis), scrollbar_thumb_bounds(bounds, axis, *thumb), axis};
    const bool invisible = state.is_invisible();
    if (xlog::enabled(xlog::Level::Debug, kBarTarget))
      XLOG_DEBUG(kBarTarget, std::string("is_invisible=") + (invisible ? "true" : "false"));
    const bool dragging = state.is_dragging();
    // A drag keeps the thumb on screen even if the fade fires in the middle of it. A bar still in
    // Initial does not count as invisible, so one that never called auto_hide is drawn every time.
    if (!invisible || dragging) {
      // The thumb is 12 / 1.5 = 8 px thick, and half of that, 4 px, gives it round ends.
      const Pixels r = (kScrollbarThickness / 1.5f) * 0.5f;
      PaintQuad quad = fill(g.thumb, scrollbar_thumb_color(hovered));
      quad.corner_radii = {r, r, r, r};
      w.paint_quad(quad);
    }
    // During a drag the pointer may leave the bar, so the cursor is set for the whole window
    // instead of for the hitbox.
    if (dragging)
      w.set_window_cursor_style(CursorStyle::Arrow);
    else
      w.set_cursor_style(CursorStyle::Arrow, hitbox);
    // Listeners are registered for a hidden bar too; without them no pointer move could show it
    // again.
    register_listeners(state, g, w);
  });
}

}  // namespace zazi
