#pragma once
// Where a positioned overlay puts its children's common box: at an anchor point by one of its
// corners, flipped to the mirrored corner where that fits better, and moved to stay in the window.
#include <optional>

#include "geometry/geometry.h"

namespace zazi {

using geometry::Bounds;
using geometry::Corner;
using geometry::Pixels;
using geometry::Point;
using geometry::Size;

enum class OverlayFitKind : std::uint8_t { SnapToWindow = 0, SnapToWindowWithMargin = 1, SwitchAnchor = 2 };

struct OverlayFit {
  OverlayFitKind kind = OverlayFitKind::SwitchAnchor;
  geometry::Edges<Pixels> margins{};  // SnapToWindowWithMargin only
};

enum class OverlayPositionMode : std::uint8_t { Window = 0, Local = 1 };

struct OverlayPlacement {
  std::optional<Point<Pixels>> anchor_position;
  std::optional<Point<Pixels>> offset;
  OverlayFit fit;
  OverlayPositionMode position_mode = OverlayPositionMode::Window;
  Corner anchor_corner = Corner::TopLeft;
};

// The box of `size` with its `corner` at `p`.
Bounds<Pixels> box_with_corner_at(Corner corner, Point<Pixels> p, Size<Pixels> size);

// The children's offset from the overlay's own origin, rounded to whole pixels: `bounds` is the
// overlay's laid-out bounds, `children` the children's common box size, `inset` the window's
// client inset (0 when unset).
Point<Pixels> overlay_children_offset(const OverlayPlacement& placement, const Bounds<Pixels>& bounds,
                                      Size<Pixels> children, Size<Pixels> viewport, Pixels inset);

}  // namespace zazi
