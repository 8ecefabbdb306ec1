#pragma once
// List: the element that shows a ListState. Each frame it asks the state which items are in view,
// prepaints and paints only those, keeps an item that asked to be scrolled into view visible, and
// turns wheel events over the list into scrolling. Views build a new List in every render from
// the ListState they keep.
#include <memory>
#include <optional>
#include <utility>

#include "zazi/elements/list_state.h"
#include "zazi/elements/uniform_list.h"

namespace zazi {

// Sums two wheel deltas of one kind axis by axis while their signs agree; a changed sign replaces
// that axis, a different kind replaces the whole delta.
ScrollDelta scroll_delta_coalesce(const ScrollDelta& accumulated, const ScrollDelta& next);

// The list's viewport moves the list when the item prepainted at `origin_y` asked for `request`
// to be shown: where to scroll to, or none when the request is inside the viewport.
std::optional<ListOffset> list_autoscroll_target(ListStateInner& state, std::size_t item, Pixels origin_y,
                                                 Bounds<Pixels> request, Bounds<Pixels> bounds,
                                                 const geometry::Edges<Pixels>& padding, const ListRenderItem& render,
                                                 Window& window, App& app);

struct List {
  struct Prepainted {
    LayoutItemsResponse response;
    Hitbox hitbox;
  };
  using RequestLayoutState = std::monostate;
  using PrepaintState = Prepainted;

  StyleRefinement style;
  ListState state;
  std::shared_ptr<ListRenderItem> render;
  ListSizingBehavior sizing = ListSizingBehavior::Auto;
  bool reuse_items = false;

  template <class F>
  List with_style(F&& f) && {
    f(style);
    return std::move(*this);
  }
  List with_sizing_behavior(ListSizingBehavior b) && {
    sizing = b;
    return std::move(*this);
  }
  // An item whose entities were not notified, at the same width, with nothing refreshed, is not
  // drawn again when the list scrolls: its last frame's work is moved by the scroll. Only for
  // items drawn from the entities they read and their index alone; an item that tested a hovered
  // hitbox, asked for the next frame, deferred a draw or handles text input is drawn again, and so
  // is the one entering at the edge the scroll uncovers.
  List with_reused_items(bool on = true) && {
    reuse_items = on;
    return std::move(*this);
  }

  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<LayoutId, std::monostate> request_layout(const std::optional<UniqueElementId>&, Window& window, App& app);
  Prepainted prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&, Window& window,
                      App& app);
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&, Prepainted& state,
             Window& window, App& app);
};

List list(ListState state, ListRenderItem render);

// Process-wide, on by default: whether lists that may reuse their items do (tests compare frames
// drawn both ways).
void set_list_item_reuse(bool on);
bool list_item_reuse_enabled();

}  // namespace zazi
