#pragma once
// The thumb geometry of a scrollbar and the state its owner keeps between frames: whether the thumb
// is hovered or dragged, and whether an auto-hiding bar is shown.
#include <memory>
#include <optional>
#include <variant>

#include "geometry/geometry.h"
#include "xstd/cell.h"
#include "zazi/elements/scroll_handle.h"
#include "zazi/entity/entity_id.h"
#include "zazi/future/task.h"

namespace zazi {

using geometry::Axis;

inline constexpr Pixels kScrollbarThickness{12.0f};
inline constexpr Pixels kScrollbarMinThumb{25.0f};
inline constexpr Pixels kScrollbarLeadingInset{5.0f};
inline constexpr Pixels kScrollbarTrailingInset{15.0f};

struct ThumbIdle {
  friend bool operator==(ThumbIdle, ThumbIdle) = default;
};
struct ThumbHovered {
  friend bool operator==(ThumbHovered, ThumbHovered) = default;
};
struct ThumbDragging {
  Pixels grab;  // from the thumb's leading edge to the press, along the axis
  friend bool operator==(ThumbDragging, ThumbDragging) = default;
};
using ThumbState = std::variant<ThumbIdle, ThumbHovered, ThumbDragging>;

struct VisibilityInitial {};
struct VisibilityVisible {
  Task<void> fade;  // dropping it cancels the pending hide
  EntityId entity;
};
struct VisibilityInvisible {
  EntityId entity;
};
using ScrollbarVisibility = std::variant<VisibilityInitial, VisibilityVisible, VisibilityInvisible>;

// Fractions of the bar's length along its axis.
struct Thumb {
  float start = 0.0f;
  float end = 0.0f;
  friend bool operator==(Thumb, Thumb) = default;
};

struct ScrollbarState {
  std::shared_ptr<xstd::RefCell<ThumbState>> thumb_state = std::make_shared<xstd::RefCell<ThumbState>>(ThumbIdle{});
  std::shared_ptr<ScrollSource> source;
  std::shared_ptr<xstd::RefCell<ScrollbarVisibility>> visibility =
      std::make_shared<xstd::RefCell<ScrollbarVisibility>>(VisibilityInitial{});
  std::optional<EntityId> entity;  // notified after each drag step and at the drag's end

  bool is_dragging() const { return std::holds_alternative<ThumbDragging>(*thumb_state->borrow()); }
  bool is_invisible() const { return std::holds_alternative<VisibilityInvisible>(*visibility->borrow()); }
  // Moves the thumb state. Leaving Dragging by any road ends the source's drag, so a drag whose
  // mouse-up never arrived still ends. Returns whether a drag ended.
  bool set_thumb_state(ThumbState next) const;
};

inline ScrollbarState new_scrollbar_state(std::shared_ptr<ScrollSource> source) {
  ScrollbarState s;
  s.source = std::move(source);
  return s;
}

// The thumb for the source's current position, or none when there is nothing to scroll, the
// viewport is empty, or the minimum thumb would not fit.
std::optional<Thumb> scrollbar_thumb(const ScrollSource& source, Axis axis);

// The bar's track: 5 px in from the leading end, 15 px in from the trailing end.
Bounds<Pixels> scrollbar_track(const Bounds<Pixels>& bar, Axis axis);
// The thumb's rectangle inside the bar: along the axis on the track, across it from the bar's edge,
// bar thickness / 1.5 thick.
Bounds<Pixels> scrollbar_thumb_bounds(const Bounds<Pixels>& bar, Axis axis, Thumb thumb);

// The offset along the axis for a pointer at `pointer`, the thumb grabbed `grab` from its leading
// edge (centred on the pointer without one).
Pixels thumb_drag_offset(const Bounds<Pixels>& track, Pixels thumb_length, Axis axis, Point<Pixels> pointer,
                         Size<Pixels> max_offset, std::optional<Pixels> grab);

// Inclusive on all four edges.
bool contains_inclusive(const Bounds<Pixels>& b, Point<Pixels> p);

inline Pixels along(Axis axis, Point<Pixels> p) { return axis == Axis::Vertical ? p.y : p.x; }
inline Pixels along(Axis axis, Size<Pixels> s) { return axis == Axis::Vertical ? s.height : s.width; }
inline Point<Pixels> with_along(Axis axis, Point<Pixels> p, Pixels v) {
  if (axis == Axis::Vertical)
    p.y = v;
  else
    p.x = v;
  return p;
}

// The pointer reactions of a bar, apart from their window effects (refresh, notify, cursor), which
// the element adds. `bar` is the bar's bounds and `thumb` the thumb rectangle at paint.
struct ScrollbarGeometry {
  Bounds<Pixels> bar;
  Bounds<Pixels> track;
  Bounds<Pixels> thumb;
  Axis axis = Axis::Vertical;
};
// Left press; true when it did anything.
bool scrollbar_press(const ScrollbarState& state, const ScrollbarGeometry& g, Point<Pixels> pointer);
struct ScrollbarMoveResult {
  bool dragged = false;       // the offset moved: refresh and notify
  bool drag_ended = false;    // a drag ended without its mouse-up: notify
};
ScrollbarMoveResult scrollbar_move(const ScrollbarState& state, const ScrollbarGeometry& g, Point<Pixels> pointer,
                                   bool left_pressed, bool any_pressed);
// Any release; true when a drag ended.
bool scrollbar_release(const ScrollbarState& state, const ScrollbarGeometry& g, Point<Pixels> pointer);
// Wheel over the bar scrolls the source by the pixel delta; elsewhere nothing. True when it scrolled.
bool scrollbar_wheel(const ScrollbarState& state, const ScrollbarGeometry& g, Point<Pixels> pointer,
                     Point<Pixels> pixel_delta);

}  // namespace zazi
