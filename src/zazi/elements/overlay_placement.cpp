/*
 * Works out how far to shift an overlay's children from their laid-out place so that they sit at
 * an anchor point and, where possible, inside the viewport. overlay_children_offset first places
 * the box by its anchor corner, then may flip that corner, and last pushes the box back from the
 * viewport's edges.
 */
#include "zazi/elements/overlay_placement.h"

namespace zazi {

Bounds<Pixels> box_with_corner_at(Corner corner, Point<Pixels> p, Size<Pixels> size) {
  switch (corner) {
    case Corner::TopLeft:
      return {p, size};
    case Corner::TopRight:
      return {{p.x - size.width, p.y}, size};
    case Corner::BottomLeft:
      return {{p.x, p.y - size.height}, size};
    case Corner::BottomRight:
    default:
      return {{p.x - size.width, p.y - size.height}, size};
  }
}

Point<Pixels> overlay_children_offset(const OverlayPlacement& placement, const Bounds<Pixels>& bounds,
                                      Size<Pixels> children, Size<Pixels> viewport, Pixels inset) {
  const Point<Pixels> offset = placement.offset.value_or(Point<Pixels>{});
  Point<Pixels> a;
  Point<Pixels> p;
  if (placement.position_mode == OverlayPositionMode::Local) {
    a = placement.anchor_position.value_or(Point<Pixels>{});
    p = bounds.origin + a + offset;
  } else {
    a = placement.anchor_position.value_or(bounds.origin);
    p = a + offset;
  }
  Corner corner = placement.anchor_corner;
  Bounds<Pixels> d = box_with_corner_at(corner, p, children);
  const Pixels zero(0.0f);
  auto fits_x = [&](const Bounds<Pixels>& b) { return !(b.left() < zero) && !(b.right() > viewport.width); };
  auto fits_y = [&](const Bounds<Pixels>& b) { return !(b.top() < zero) && !(b.bottom() > viewport.height); };

  if (placement.fit.kind == OverlayFitKind::SwitchAnchor) {
    if (!fits_x(d)) {
      Corner flipped = geometry::corner_flip(corner, geometry::Axis::Horizontal);
      // A flipped box is placed at the bare anchor point, without the placement's offset, and is
      // taken only if it fits on the axis being tested.
      Bounds<Pixels> candidate = box_with_corner_at(flipped, a, children);
      if (fits_x(candidate)) {
        d = candidate;
        // The vertical flip below starts from this corner, so a horizontal flip is kept.
        corner = flipped;
      }
    }
    if (!fits_y(d)) {
      Corner flipped = geometry::corner_flip(corner, geometry::Axis::Vertical);
      Bounds<Pixels> candidate = box_with_corner_at(flipped, a, children);
      if (fits_y(candidate)) d = candidate;
    }
  }

  const geometry::Edges<Pixels> m =
      placement.fit.kind == OverlayFitKind::SnapToWindowWithMargin ? placement.fit.margins : geometry::Edges<Pixels>{};
  // Right and bottom come before left and top, so a box larger than the viewport ends up aligned
  // to the left and top. With a 100 px viewport, a right margin of 5 and no inset, a box from 80
  // to 130 moves by 30 + 5 and ends at 95.
  if (d.right() > viewport.width) d.origin.x -= (d.right() - viewport.width) + m.right + inset;
  if (d.bottom() > viewport.height) d.origin.y -= (d.bottom() - viewport.height) + m.bottom + inset;
  if (d.left() < zero) d.origin.x = inset + m.left;
  if (d.top() < zero) d.origin.y = inset + m.top;

  Point<Pixels> out = d.origin - bounds.origin;
  return {out.x.round(), out.y.round()};
}

}  // namespace zazi
