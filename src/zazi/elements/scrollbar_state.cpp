/*
 * Holds the scrollbar's arithmetic and its reactions to the pointer, with no window involved. One
 * direction turns the source's offset into a thumb and then into rectangles; the other turns a
 * pointer position back into an offset for a press or a drag. Offsets run from zero at the start
 * down to minus the maximum at the end. Changes of the thumb state go through set_thumb_state,
 * which tells the source when a drag is over.
 */
#include "zazi/elements/scrollbar_state.h"

namespace zazi {

bool ScrollbarState::set_thumb_state(ThumbState next) const {
  bool was_dragging;
  {
    // The inner block releases the mutable borrow before drag_ended is called, so a source that
    // looks at the thumb state in that call does not meet a cell still borrowed.
    auto cell = thumb_state->borrow_mut();
    was_dragging = std::holds_alternative<ThumbDragging>(*cell);
    *cell = next;
  }
  // Going from one drag to another is not an end, so the source is not told.
  bool ended = was_dragging && !std::holds_alternative<ThumbDragging>(next);
  if (ended) source->drag_ended();
  return ended;
}

std::optional<Thumb> scrollbar_thumb(const ScrollSource& source, Axis axis) {
  const Pixels m = along(axis, source.max_offset());
  const Pixels l = along(axis, source.viewport().size);
  // Both values are divisors below, so zero has to leave here.
  if (m.value == 0.0f || l.value == 0.0f) return std::nullopt;
  // The thumb takes the share of the viewport that the viewport takes of the whole content: 100 px
  // of view with 300 px to scroll gives 100 * 100 / 400 = 25 px.
  Pixels t = l * (l / (m + l));
  if (t < kScrollbarMinThumb) t = kScrollbarMinThumb;
  if (t > l) return std::nullopt;
  // An offset outside the range, such as an overscroll, is drawn at the nearest end.
  const Pixels o = geometry::clamp(along(axis, source.offset()), -m, Pixels(0.0f));
  // The thumb travels l - t, not l. With l = 100, m = 900, t = 25 and an offset of -450, s is 0.5
  // * 75 = 37.5, giving the fractions 0.375 and 0.625.
  const Pixels s = (o.abs() / m) * (l - t);
  return Thumb{s / l, (s + t) / l};
}

Bounds<Pixels> scrollbar_track(const Bounds<Pixels>& bar, Axis axis) {
  const Pixels inset = kScrollbarLeadingInset + kScrollbarTrailingInset;
  if (axis == Axis::Vertical)
    return {{bar.origin.x, bar.origin.y + kScrollbarLeadingInset}, {bar.size.width, bar.size.height - inset}};
  return {{bar.origin.x + kScrollbarLeadingInset, bar.origin.y}, {bar.size.width - inset, bar.size.height}};
}

Bounds<Pixels> scrollbar_thumb_bounds(const Bounds<Pixels>& bar, Axis axis, Thumb thumb) {
  const Bounds<Pixels> track = scrollbar_track(bar, axis);
  const Pixels lt = along(axis, track.size);
  // The fractions are applied to the track, which is 20 px shorter than the bar, so a thumb ending
  // at 1.0 stops 15 px before the bar's end.
  const Pixels start = along(axis, track.origin) + lt * thumb.start;
  const Pixels length = lt * (thumb.end - thumb.start);
  const Pixels thickness = kScrollbarThickness / 1.5f;
  if (axis == Axis::Vertical) return {{bar.origin.x, start}, {thickness, length}};
  return {{start, bar.origin.y}, {length, thickness}};
}

Pixels thumb_drag_offset(const Bounds<Pixels>& track, Pixels thumb_length, Axis axis, Point<Pixels> pointer,
                         Size<Pixels> max_offset, std::optional<Pixels> grab) {
  const Pixels lt = along(axis, track.size);
  Pixels p = along(axis, pointer) - along(axis, track.origin) - (grab ? *grab : thumb_length.half());
  const Pixels room = lt - thumb_length;
  // When the thumb is longer than the track, room is negative; raising the upper bound to zero
  // keeps the clamp range in order.
  p = geometry::clamp(p, Pixels(0.0f), geometry::max(room, Pixels(0.0f)));
  // A track from 5, 180 px long, with a 20 px thumb leaves 160 px of room. A pointer at 55 without
  // a grab gives 55 - 5 - 10 = 40, so t is 0.25 and 400 px of scroll yield -100. The length test
  // also prevents a division by zero.
  const float t = lt > thumb_length ? p / room : 0.0f;
  return -(along(axis, max_offset) * t);
}

bool contains_inclusive(const Bounds<Pixels>& b, Point<Pixels> p) {
  return p.x >= b.left() && p.x <= b.right() && p.y >= b.top() && p.y <= b.bottom();
}

bool scrollbar_press(const ScrollbarState& state, const ScrollbarGeometry& g, Point<Pixels> pointer) {
  if (!contains_inclusive(g.bar, pointer)) return false;
  // The thumb lies inside the bar, so it is tested first; otherwise a press on it would jump
  // instead of starting a drag.
  if (contains_inclusive(g.thumb, pointer)) {
    state.set_thumb_state(ThumbDragging{along(g.axis, pointer) - along(g.axis, g.thumb.origin)});
    state.source->drag_started();
    return true;
  }
  // The insets at the ends belong to the bar but not to the track. A press there is clamped, so
  // one in the leading 5 px scrolls to the start.
  const Pixels next = thumb_drag_offset(g.track, along(g.axis, g.thumb.size), g.axis, pointer,
                                        state.source->max_offset(), std::nullopt);
  state.source->set_offset(with_along(g.axis, state.source->offset(), next));
  return true;
}

ScrollbarMoveResult scrollbar_move(const ScrollbarState& state, const ScrollbarGeometry& g, Point<Pixels> pointer,
                                   bool left_pressed, bool any_pressed) {
  ScrollbarMoveResult out;
  // The copy ends the borrow at once, since set_thumb_state below borrows the cell mutably.
  ThumbState current = *state.thumb_state->borrow();
  if (const auto* drag = std::get_if<ThumbDragging>(&current); drag && left_pressed) {
    const Pixels next = thumb_drag_offset(g.track, along(g.axis, g.thumb.size), g.axis, pointer,
                                          state.source->max_offset(), drag->grab);
    state.source->set_offset(with_along(g.axis, state.source->offset(), next));
    out.dragged = true;
  } else if (!any_pressed) {
    // Reached with no button down. With another button held and no left one, neither branch runs
    // and hover and drag stay as they are.
    ThumbState next = contains_inclusive(g.thumb, pointer) ? ThumbState(ThumbHovered{}) : ThumbState(ThumbIdle{});
    out.drag_ended = state.set_thumb_state(next);
  }
  return out;
}

bool scrollbar_release(const ScrollbarState& state, const ScrollbarGeometry& g, Point<Pixels> pointer) {
  ThumbState next = contains_inclusive(g.thumb, pointer) ? ThumbState(ThumbHovered{}) : ThumbState(ThumbIdle{});
  return state.set_thumb_state(next);
}

bool scrollbar_wheel(const ScrollbarState& state, const ScrollbarGeometry& g, Point<Pixels> pointer,
                     Point<Pixels> pixel_delta) {
  if (!contains_inclusive(g.bar, pointer)) return false;
  // The whole delta is added, on both axes and without clamping; keeping the offset in range is
  // left to the source.
  state.source->set_offset(state.source->offset() + pixel_delta);
  return true;
}

}  // namespace zazi
