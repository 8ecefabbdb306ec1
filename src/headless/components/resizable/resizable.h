#pragma once
// Resizable panel groups: a ResizableGroup lays its Resizable panels side by side (or stacked) and
// lets the user drag the boundary between two neighbours. The owner hands the group its panels
// before each render; the group numbers them, and every panel but the first carries the handle of
// the boundary before it. Each frame the panels report their laid-out sizes to the group, a drag
// moves one boundary, and the end of a drag emits a ResizableGroupEvent with the panel's size.
//
//   auto group = headless::new_resizable_group(app, zazi::ElementId("Threads"), headless::Axis::Horizontal);
//   group.update(app, [&](headless::ResizableGroup& g, auto&) {
//     headless::Resizable side = headless::resizable_panel_default();
//     side.default_size = geometry::Pixels(240);
//     headless::push_resizable_child(side, sidebar());
//     headless::push_resizable(g, std::move(side));
//     headless::push_resizable(g, std::move(main));
//   });
//   div().child(group);
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "headless/axis.h"
#include "headless/events.h"
#include "xstd/default_option.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/elements/div.h"

namespace headless {

using geometry::Bounds;
using geometry::Pixels;

struct ResizableGroup;

inline constexpr Pixels kPanelMinSize{120.0f};
inline constexpr Pixels kPanelMaxSize{std::numeric_limits<float>::max()};

// One panel: content and limits from the owner, place, axis and group from the group.
struct Resizable {
  zazi::Children children;
  zazi::StyleRefinement style;
  std::optional<Pixels> default_size;  // a fixed size until the group stores one
  std::size_t ix = 0;
  Pixels min_size = kPanelMinSize;
  Pixels max_size = kPanelMaxSize;
  std::optional<zazi::Entity<ResizableGroup>> group_state;
  Axis axis = Axis::Horizontal;
  bool visible = true;  // hidden: an empty element that keeps its place in the numbering

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

Resizable resizable_panel_default();
void push_resizable_child(Resizable& panel, zazi::AnyElement child);
template <class E>
void push_resizable_child(Resizable& panel, E child) {
  push_resizable_child(panel, zazi::into_element(std::move(child)));
}

// What the group knows of one panel: the size it is laid out at (its flex basis, once known), its
// limits and its bounds at the last prepaint.
struct PanelState {
  std::optional<Pixels> size;
  Pixels min_size;
  Pixels max_size;
  Bounds<Pixels> bounds;
  friend bool operator==(const PanelState&, const PanelState&) = default;
};

struct ResizableGroup {
  std::optional<std::size_t> resizing_ix;  // the panel before the boundary being dragged
  zazi::StyleRefinement style;
  std::vector<PanelState> panels;
  std::vector<Pixels> sizes;  // each panel's size along the axis
  xstd::DefaultOption<std::vector<Resizable>> resizables;  // to render; taken by the render
  zazi::ElementId id;
  // The look of the 1 px line on every boundary (the handles have none of their own).
  std::optional<zazi::StyleRefinement> handle_style;
  Bounds<Pixels> group_bounds;
  Axis axis = Axis::Horizontal;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<ResizableGroup>& cx);
};

zazi::Entity<ResizableGroup> new_resizable_group(zazi::App& app, zazi::ElementId id, Axis axis);

void push_resizable(ResizableGroup& group, Resizable panel);

// Makes the panel records and sizes `count` long: new ones are 120 px, those past the count go
// (and a drag of a boundary that went with them ends).
void ensure_panel_count(ResizableGroup& group, std::size_t count);

// Moves boundary ix so that panel ix gets `requested` (floored), within its limits. Growing takes
// from the later panels down to their minimum and cuts panel ix to what the group holds; shrinking
// gives exactly what panel ix loses to panel ix + 1 (up to its maximum), so no length is lost.
// Answers whether any size changed.
bool resize_resizable_group(ResizableGroup& group, std::size_t ix, Pixels requested);

// The end of a drag: clears resizing_ix and, for a known panel, logs and emits its size. Notifies
// nothing.
void resize_completed(ResizableGroup& group, zazi::Context<ResizableGroup>& cx);

// A panel's bounds at prepaint; stores and notifies only when its size, limits or bounds changed.
void store_resizable_panel_bounds(ResizableGroup& group, std::size_t ix, Pixels min_size, Pixels max_size,
                                  Bounds<Pixels> bounds, zazi::Context<ResizableGroup>& cx);

// The value of a boundary drag, and the view drawn under the pointer for it (nothing).
struct ResizableDrag {
  zazi::AnyElement render(zazi::Window& window, zazi::Context<ResizableDrag>& cx);
};

// The window keeps one per handle: whether a press on the handle is held.
struct ResizableHandleState {
  std::shared_ptr<xstd::RefCell<bool>> is_dragging;
};

}  // namespace headless

XSTD_TYPE_NAME(headless::Resizable, "headless::components::resizable::resizable::resizable::Resizable");
XSTD_TYPE_NAME(headless::ResizableGroup, "headless::components::resizable::resizable_group::resizable_group::ResizableGroup");
XSTD_TYPE_NAME(headless::ResizableDrag, "headless::components::resizable::resizable_drag::ResizableDrag");
XSTD_TYPE_NAME(headless::ResizableHandleState,
               "headless::components::resizable::resizable_handle::resizable_handle_state::ResizableHandleState");
