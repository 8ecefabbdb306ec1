#pragma once
// PositionedOverlay: places its children at a chosen point of the window instead of where layout
// put them. It lays out as an absolutely positioned flex box (taking no room in its parent) and at
// prepaint moves its children's common box to the anchor, flipped or snapped to stay in the window.
#include <limits>

#include "zazi/elements/element.h"
#include "zazi/elements/overlay_placement.h"

namespace zazi {

struct PositionedOverlay {
  using RequestLayoutState = xstd::SmallVector<LayoutId, 4>;
  using PrepaintState = std::monostate;

  Children children;
  OverlayPlacement placement;

  std::optional<ElementId> id() const { return std::nullopt; }

  std::pair<LayoutId, RequestLayoutState> request_layout(const std::optional<UniqueElementId>&, Window& window,
                                                         App& app) {
    RequestLayoutState ids;
    for (AnyElement& child : children) ids.push_back(child.request_layout(window, app));
    Style style = style_default();
    style.position = Position::Absolute;
    style.display = Display::Flex;
    return {window.request_layout(style, std::span<const LayoutId>(ids.data(), ids.size())), std::move(ids)};
  }

  std::monostate prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, RequestLayoutState& ids,
                          Window& window, App& app) {
    if (children.empty()) return {};
    const Pixels largest(std::numeric_limits<float>::max());
    Point<Pixels> lo{largest, largest};
    Point<Pixels> hi{};
    for (LayoutId id : ids) {
      Bounds<Pixels> b = window.layout_bounds(id);
      lo = {geometry::min(lo.x, b.origin.x), geometry::min(lo.y, b.origin.y)};
      hi = {geometry::max(hi.x, b.right()), geometry::max(hi.y, b.bottom())};
    }
    // Kept clear of a frame the window draws itself (none until its border sets one).
    const Point<Pixels> offset = overlay_children_offset(placement, bounds, {hi.x - lo.x, hi.y - lo.y},
                                                         window.viewport_size(),
                                                         window.client_inset().value_or(Pixels(0.0f)));
    window.with_element_offset(offset, [&](Window& w) {
      for (AnyElement& child : children) (void)child.prepaint(w, app);
    });
    return {};
  }

  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, RequestLayoutState&, std::monostate&,
             Window& window, App& app) {
    paint_children(children, window, app);
  }

  template <class E>
  PositionedOverlay child(E element) && {
    children.push_back(into_element(std::move(element)));
    return std::move(*this);
  }
  PositionedOverlay anchor(Corner corner) && {
    placement.anchor_corner = corner;
    return std::move(*this);
  }
  PositionedOverlay position(Point<Pixels> p) && {
    placement.anchor_position = p;
    return std::move(*this);
  }
  PositionedOverlay snap_to_window() && {
    placement.fit.kind = OverlayFitKind::SnapToWindow;
    return std::move(*this);
  }
};

inline PositionedOverlay positioned_overlay() { return PositionedOverlay{}; }

}  // namespace zazi
