#pragma once
// VirtualList: a scrolling run of items whose sizes are known in advance and may differ from item
// to item. Each frame it finds the items in view by binary search over their running offsets and
// asks its render callback once for exactly those (and one more), so a frame costs what is
// visible whatever the item count. The offsets live in the window's element state under the list's
// id and are recomputed only when the caller hands in sizes that differ.
//
//   auto sizes = std::make_shared<const std::vector<geometry::Size<Pixels>>>(...);
//   headless::virtual_list(row_ix, headless::Axis::Horizontal, sizes,
//       [](std::size_t start, std::size_t end, zazi::Window&, zazi::App&) { ... one element per item ... });
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "headless/axis.h"
#include "xstd/small_vector.h"
#include "xstd/type_name.h"
#include "zazi/app/unique_function.h"
#include "zazi/elements/interactivity.h"

namespace headless {

using geometry::Pixels;
using geometry::Size;

using ItemSizes = std::shared_ptr<const std::vector<Size<Pixels>>>;
// Up to 64 items without a heap block.
using ListItems = xstd::SmallVector<zazi::AnyElement, 64>;

// Item i starts at offsets[i] and ends at offsets[i + 1] (n + 1 entries); extents[i] is its size
// along the axis plus the gap after every item but the last; `across` is the largest item's size
// across the axis.
struct VirtualListMetrics {
  ItemSizes item_sizes;
  std::vector<Pixels> extents;
  std::vector<Pixels> offsets;
  Pixels across;
  Pixels gap;
  Axis axis = Axis::Vertical;
  Pixels content_length() const { return offsets.back(); }
};

// What the window keeps under the list's id between frames.
struct VirtualListState {
  std::shared_ptr<const VirtualListMetrics> metrics;
};

// The metrics for `sizes` along `axis`, reusing `previous` when it was computed from the same list
// or from one of equal sizes on the same axis with the same gap.
std::shared_ptr<const VirtualListMetrics> virtual_list_metrics(const std::shared_ptr<const VirtualListMetrics>& previous,
                                                               const ItemSizes& sizes, Axis axis, Pixels gap);

struct ItemRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(ItemRange, ItemRange) = default;
};

// The items to build for a main-axis scroll offset `main` (≤ 0) over a viewport of `viewport`:
// from the first item that ends beyond −(main + start padding) (0 when none does) to the first
// that ends beyond the far edge plus one more, at most the count.
ItemRange virtual_list_range(const VirtualListMetrics& metrics, Pixels main, Pixels start_padding, Pixels viewport);

struct VirtualList {
  using RenderItems = zazi::UniqueFunction<ListItems(std::size_t start, std::size_t end, zazi::Window&, zazi::App&)>;
  struct Layout {
    std::shared_ptr<const VirtualListMetrics> metrics;
  };
  struct Prepainted {
    std::optional<zazi::Hitbox> hitbox;
    ListItems items;
  };
  using RequestLayoutState = Layout;
  using PrepaintState = Prepainted;

  zazi::Interactivity interactivity;
  ItemSizes item_sizes;
  std::size_t item_count = 0;
  RenderItems render_items;
  Axis axis = Axis::Vertical;
  // When set, called at every prepaint after the items with the bounds of every item in order, as
  // drawn (the scroll included): a built item's as laid out in its slot, any other's at its offset,
  // its own size along the axis by the content box across. Costs a pass over all the items.
  std::function<void(const std::vector<zazi::Bounds<Pixels>>&, zazi::Window&, zazi::App&)> items_prepainted;

  std::optional<zazi::ElementId> id() const { return interactivity.element_id; }
  std::pair<zazi::LayoutId, Layout> request_layout(const std::optional<zazi::UniqueElementId>& id, zazi::Window& window,
                                                   zazi::App& app);
  Prepainted prepaint(const std::optional<zazi::UniqueElementId>& id, zazi::Bounds<Pixels> bounds, Layout& layout,
                      zazi::Window& window, zazi::App& app);
  void paint(const std::optional<zazi::UniqueElementId>& id, zazi::Bounds<Pixels> bounds, Layout& layout,
             Prepainted& prepainted, zazi::Window& window, zazi::App& app);

  VirtualList track_scroll(const zazi::ScrollHandle& handle) && {
    interactivity.scroll_handle = handle;
    return std::move(*this);
  }
  template <class F>
  VirtualList style(F&& f) && {
    f(interactivity.base_style);
    return std::move(*this);
  }
};

// A list filling its parent (100 % both ways) that scrolls on both axes, under the integer id.
VirtualList virtual_list(std::uint64_t id, Axis axis, ItemSizes item_sizes, VirtualList::RenderItems render_items);

}  // namespace headless

XSTD_TYPE_NAME(headless::VirtualListState, "headless::components::virtual_list::VirtualListState");
