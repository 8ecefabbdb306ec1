/*
 * Lays out and draws a scrolling list while building elements just for the items near the
 * viewport. request_layout computes the metrics, or reuses those of the previous frame from the
 * element state, and passes them on in Layout. prepaint turns the scroll offset into an index
 * range, calls render_items for it, then measures and places what comes back. paint draws the
 * elements that prepaint stored, so the three must run in that order within a frame.
 */
#include "headless/components/virtual_list/virtual_list.h"

#include <algorithm>

#include "xlog/log.h"

namespace headless {
namespace {

using AS = geometry::AvailableSpace;

constexpr const char kInteractivity[] = "zazi::components::interactive::interactivity";

Pixels along(Axis axis, Size<Pixels> s) { return axis == Axis::Horizontal ? s.width : s.height; }
Pixels across(Axis axis, Size<Pixels> s) { return axis == Axis::Horizontal ? s.height : s.width; }

// The pointer test comes first, so a caller that keeps one list across frames pays nothing per
// item. A null list equals another null one but not an empty one.
bool same_sizes(const ItemSizes& a, const ItemSizes& b) {
  if (a == b) return true;
  if (!a || !b || a->size() != b->size()) return false;
  for (std::size_t i = 0; i < a->size(); ++i) {
    if (!((*a)[i].width == (*b)[i].width) || !((*a)[i].height == (*b)[i].height)) return false;
  }
  return true;
}

// Formatted only when debug records for the target are on.
void log_entry(const char* phase, const std::optional<zazi::UniqueElementId>& id) {
  if (!xlog::enabled(xlog::Level::Debug, kInteractivity)) return;
  std::string text = std::string(phase) + ", unique_element_id=";
  text += id ? "Some(" + zazi::debug_string(*id) + ")" : std::string("None");
  XLOG_DEBUG(kInteractivity, text);
}

}  // namespace

std::shared_ptr<const VirtualListMetrics> virtual_list_metrics(const std::shared_ptr<const VirtualListMetrics>& previous,
                                                               const ItemSizes& sizes, Axis axis, Pixels gap) {
  // On reuse the very same pointer is returned, still holding its earlier list. A caller that
  // builds a new but equal list each frame therefore goes through the full comparison each time.
  if (previous && previous->gap == gap && previous->axis == axis && same_sizes(previous->item_sizes, sizes)) return previous;
  auto metrics = std::make_shared<VirtualListMetrics>();
  metrics->item_sizes = sizes;
  metrics->gap = gap;
  metrics->axis = axis;
  const std::size_t n = sizes ? sizes->size() : 0;
  metrics->extents.reserve(n);
  metrics->offsets.reserve(n + 1);
  // Negative zero leaves whatever is added to it unchanged, sign of zero included, so the first
  // end is exactly the first extent.
  Pixels running(-0.0f);
  // The leading zero is pushed even for an empty list, because content_length() reads the last
  // offset and needs one to be there.
  metrics->offsets.push_back(Pixels(0.0f));
  for (std::size_t i = 0; i < n; ++i) {
    const Pixels extent = along(axis, (*sizes)[i]) + (i + 1 < n ? gap : Pixels(0.0f));
    metrics->extents.push_back(extent);
    metrics->across = geometry::max(metrics->across, across(axis, (*sizes)[i]));
    running += extent;
    metrics->offsets.push_back(running);
  }
  return metrics;
}

// With 20 px items, main -30 and a viewport of 100, the near edge is 30 and the far edge 130. Item
// 1 is the first to end beyond 30 (at 40) and item 6 the first beyond 130 (at 140), which gives
// {1, 8}. upper_bound looks for a strictly greater end, so an item ending exactly on the near edge
// is left out.
ItemRange virtual_list_range(const VirtualListMetrics& metrics, Pixels main, Pixels start_padding, Pixels viewport) {
  const std::size_t count = metrics.extents.size();
  if (count == 0) return {};
  // offsets[i + 1] is where item i ends; the ends never decrease, so both edges are a search.
  const auto ends_begin = metrics.offsets.begin() + 1;
  const auto ends_end = metrics.offsets.end();
  const Pixels near_edge = -(main + start_padding);
  auto first = std::upper_bound(ends_begin, ends_end, near_edge);
  // Three such items with main -500 send both searches off the end, and the range becomes {0, 3},
  // the whole list.
  const std::size_t start = first == ends_end ? 0 : static_cast<std::size_t>(first - ends_begin);
  const Pixels far_edge = viewport - main;
  auto crossing = std::upper_bound(ends_begin, ends_end, far_edge);
  // One of the two added turns the crossing item's index into an exclusive end, the other is the
  // extra item. When the last item is the crossing one, the sum is one past the count and min
  // brings it back.
  const std::size_t end =
      crossing == ends_end ? count : std::min(count, static_cast<std::size_t>(crossing - ends_begin) + 2);
  return {start, end};
}

VirtualList virtual_list(std::uint64_t id, Axis axis, ItemSizes item_sizes, VirtualList::RenderItems render_items) {
  VirtualList list;
  list.interactivity.element_id = zazi::ElementId(id);
  zazi::StyleRefinement& s = list.interactivity.base_style;
  s.size.width = geometry::fraction_length(1.0f);
  s.size.height = geometry::fraction_length(1.0f);
  s.overflow.x = geometry::Overflow::Scroll;
  s.overflow.y = geometry::Overflow::Scroll;
  // The count has to be read before the next line moves the list away.
  list.item_count = item_sizes ? item_sizes->size() : 0;
  list.item_sizes = std::move(item_sizes);
  list.render_items = std::move(render_items);
  list.axis = axis;
  return list;
}

std::pair<zazi::LayoutId, VirtualList::Layout> VirtualList::request_layout(
    const std::optional<zazi::UniqueElementId>& id, zazi::Window& window, zazi::App& app) {
  // The metrics are kept between frames under the element id, so a list without one cannot go on.
  if (!id) xstd::fatal("called `Option::unwrap()` on a `None` value: a virtual list needs an id");
  Layout out;
  const zazi::LayoutId layout = zazi::interactivity_request_layout(
      interactivity, window, app, [&](const zazi::Style& style, zazi::Window& w) {
        const geometry::DefiniteLength gap_length = axis == Axis::Horizontal ? style.gap.width : style.gap.height;
        const Pixels gap = geometry::definite_length_to_pixels(gap_length, geometry::FixedLength(Pixels(0.0f)),
                                                               w.rem_size());
        out.metrics = w.with_element_state<VirtualListState>(
            w.element_id_stack(), [&](std::optional<VirtualListState> previous, zazi::Window&) {
              VirtualListState state{
                  virtual_list_metrics(previous ? previous->metrics : nullptr, item_sizes, axis, gap)};
              // The pointer is copied out first, since the state itself is moved back into the
              // window for the next frame. The Layout and the stored state then share one metrics
              // object.
              auto metrics = state.metrics;
              return std::pair<std::shared_ptr<const VirtualListMetrics>, VirtualListState>(std::move(metrics),
                                                                                            std::move(state));
            });
        // No item takes part in layout. The list's size comes from its own style, and items are
        // built later, in prepaint, once the bounds are known.
        return w.request_layout(style, {});
      });
  return {layout, std::move(out)};
}

VirtualList::Prepainted VirtualList::prepaint(const std::optional<zazi::UniqueElementId>& id,
                                              zazi::Bounds<Pixels> bounds, Layout& layout, zazi::Window& window,
                                              zazi::App& app) {
  log_entry("prepaint", id);
  Prepainted out;
  const zazi::Style style = zazi::compute_style(interactivity, nullptr, nullptr, window, app);
  const Pixels rem = window.rem_size();
  const geometry::Edges<Pixels> border = geometry::to_pixels(style.border_widths, rem);
  const geometry::Size<geometry::FixedLength> base{geometry::FixedLength(bounds.size.width),
                                                   geometry::FixedLength(bounds.size.height)};
  const geometry::Edges<Pixels> padding = geometry::resolve_edges(style.padding, base, rem);
  // The content box: vertically only the borders come off; the top padding is added to each item.
  const zazi::Bounds<Pixels> box{
      {bounds.origin.x + border.left + padding.left, bounds.origin.y + border.top},
      {bounds.size.width - (border.left + padding.left + border.right + padding.right),
       bounds.size.height - (border.top + border.bottom)}};
  // This reference, which the callback below also uses, is valid as long as the layout keeps its
  // shared pointer.
  const VirtualListMetrics& metrics = *layout.metrics;
  const Pixels total = metrics.content_length();
  // What scrolls: the items and the padding along the axis; across it, the largest item or the box.
  // The sizes are known, so no item is built to measure it.
  Size<Pixels> content;
  if (axis == Axis::Horizontal) {
    content.width = padding.left + total + padding.right;
    content.height = geometry::max(metrics.across + padding.top + padding.bottom,
                                   bounds.size.height - border.top - border.bottom - padding.top - padding.bottom);
  } else {
    content.height = padding.top + total + padding.bottom;
    content.width = geometry::max(metrics.across + padding.left + padding.right,
                                  bounds.size.width - border.left - border.right - padding.left - padding.right);
  }
  out.hitbox = zazi::interactivity_prepaint(
      interactivity, bounds, content, window, app,
      [&](const zazi::Style&, geometry::Point<Pixels> offset, const std::optional<zazi::Hitbox>&, zazi::Window& w) {
        // An empty list or an unset callback ends here, so neither render_items nor
        // items_prepainted is called.
        if (item_count == 0 || metrics.extents.empty() || !render_items) return;
        const bool horizontal = axis == Axis::Horizontal;
        Pixels main = horizontal ? offset.x : offset.y;
        const Pixels viewport = along(axis, box.size);
        const Pixels start_padding = horizontal ? padding.left : padding.top;
        // Content that shrank below the offset ends flush with the far edge. The box keeps the
        // vertical padding, which the items are placed after.
        const Pixels limit = horizontal ? viewport - total : viewport - padding.top - total - padding.bottom;
        // Ten 20 px items after a 10 px top padding in a 100 px viewport give a limit of 100 - 10
        // - 200 = -110, so an offset of -19000 becomes -110. Zero is exempt because content
        // shorter than the viewport has a positive limit, which would push it away from the start.
        if (!main.is_zero() && main < limit) main = limit;
        const ItemRange range = virtual_list_range(metrics, main, start_padding, viewport);
        ListItems items = render_items(range.start, range.end, w, app);
        // The corrected offset replaces the scroll along the axis for placing this frame's items;
        // it is not written back to the scroll handle here.
        const geometry::Point<Pixels> scroll = horizontal ? geometry::Point<Pixels>{main, offset.y}
                                                          : geometry::Point<Pixels>{offset.x, main};
        auto origin_of = [&](std::size_t idx) {
          const Pixels at = metrics.offsets[idx];
          return horizontal ? geometry::Point<Pixels>{box.origin.x + at + scroll.x, box.origin.y + padding.top + scroll.y}
                            : geometry::Point<Pixels>{box.origin.x + scroll.x, box.origin.y + padding.top + at + scroll.y};
        };
        std::vector<zazi::Bounds<Pixels>> item_bounds;
        // Every item first gets its computed place at its own length, without the gap. The loop
        // below then overwrites the entries of the built items with their measured sizes.
        if (items_prepainted) {
          item_bounds.reserve(metrics.extents.size());
          for (std::size_t idx = 0; idx < metrics.extents.size(); ++idx) {
            const Pixels length = along(axis, (*metrics.item_sizes)[idx]);
            const Pixels width_across = across(axis, box.size);
            item_bounds.push_back({origin_of(idx), horizontal ? Size<Pixels>{length, width_across}
                                                              : Size<Pixels>{width_across, length}});
          }
        }
        w.with_content_mask(zazi::ContentMask{bounds}, [&](zazi::Window& inner) {
          std::size_t idx = range.start;
          for (zazi::AnyElement& item : items) {
            // The callback may return more or fewer elements than asked. Surplus ones are dropped
            // here, before idx could run past the extents, and missing ones leave their slots
            // empty.
            if (idx >= range.end || idx >= metrics.extents.size()) break;
            const Pixels extent = metrics.extents[idx];
            // The slot includes the gap that follows the item, so an element that fills its space
            // covers the gap too: a 30 px item with a 5 px gap gets 35 px.
            const Size<AS> space = horizontal ? Size<AS>{AS::definite(extent), AS::definite(across(axis, box.size))}
                                              : Size<AS>{AS::definite(box.size.width), AS::definite(extent)};
            const Size<Pixels> measured = zazi::measure_element(item, space, inner, app);
            const geometry::Point<Pixels> origin = origin_of(idx);
            item.prepaint_at(origin, inner, app);
            if (items_prepainted) item_bounds[idx] = {origin, measured};
            // The element moves into the result after it is placed, because paint needs this same
            // prepainted object.
            out.items.push_back(std::move(item));
            ++idx;
          }
        });
        if (items_prepainted) items_prepainted(item_bounds, w, app);
      });
  return out;
}

void VirtualList::paint(const std::optional<zazi::UniqueElementId>& id, zazi::Bounds<Pixels> bounds, Layout&,
                        Prepainted& prepainted, zazi::Window& window, zazi::App& app) {
  log_entry("paint", id);
  zazi::interactivity_paint(interactivity, bounds, prepainted.hitbox, window, app, [&](const zazi::Style&, zazi::Window& w) {
    for (zazi::AnyElement& item : prepainted.items) item.paint(w, app);
  });
}

}  // namespace headless
