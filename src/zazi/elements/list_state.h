#pragma once
// ListState: the lasting state of a variable-height virtual list. It knows the item count, the
// measured height of every item it has laid out, and the scroll position as an item index plus the
// pixels scrolled into that item, so the position survives items above it being measured, added or
// removed. It is also a ScrollSource for a scrollbar. Copies share one state.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "geometry/geometry.h"
#include "xstd/cell.h"
#include "zazi/elements/element.h"
#include "zazi/elements/list_items.h"
#include "zazi/elements/scroll_handle.h"
#include "zazi/entity/entity_id.h"
#include "zazi/entity/entity_manager.h"
#include "zazi/text/line_box_state.h"
#include "zazi/window/frame.h"

namespace zazi {

enum class ListAlignment : std::uint8_t { Top = 0, Bottom = 1 };

struct ListOffset {
  std::size_t item_ix = 0;
  Pixels offset_in_item{};
  friend bool operator==(const ListOffset&, const ListOffset&) = default;
};
std::string debug_string(const ListOffset& o);

struct ListScrollEvent {
  std::size_t visible_start = 0;
  std::size_t visible_end = 0;
  std::size_t count = 0;
  bool is_scrolled = false;
};

// Builds the element of one item.
using ListRenderItem = std::function<AnyElement(std::size_t index, Window&, App&)>;

// An item's work: drawn once under a mask reaching past the list's clip, so that what scrolls into
// view was drawn too, and moved from frame to frame after. It keeps its hitboxes and primitives as
// drawn there, the span of it that mask let through, the clip it was shown in, the entities it read
// and the hover tests it made with their answers (only its own hitboxes may have been hovered, or
// no record is kept); and where its work lies in the frame last drawn (ranges, bounds), whose
// listeners and the rest are moved on.
struct ListItemRecord {
  std::uint64_t frame = 0;
  Pixels width{};
  Bounds<Pixels> bounds;  // in the frame last drawn
  Point<Pixels> drawn_at;
  float drawn_top = 0, drawn_bottom = 0;
  ContentMask mask;
  EntityIdSet accessed;
  std::vector<std::pair<HitboxId, bool>> hover_tested;  // in the order made
  std::vector<Hitbox> hitboxes;
  std::shared_ptr<const PaintedGroup> painted;
  bool has_painted = false;
  MarkRange<PrepaintMark> prepaint;
  MarkRange<PaintMark> paint;
  // The laid-out lines its render looked up: a row drawn again (the pointer came over it) takes
  // them back instead of laying them out again once the line cache let them go.
  std::vector<std::shared_ptr<const LineBoxState>> lines;
};

struct ItemLayout {
  std::size_t index = 0;
  AnyElement element;
  Size<Pixels> size;
  // Moved from the last frame instead of drawn (element empty).
  std::shared_ptr<ListItemRecord> moved;
  // Being recorded: what the item's render read, and where its work starts in the window's logs.
  std::shared_ptr<ListItemRecord> recording;
  // Set when its render, prepaint or paint asked for the next frame or drew a cached view.
  bool pinned = false;
  // Drawn past the list's clip for later frames to move; not when it draws again because what it
  // read changed (a growing reply would draw far more than it shows at every change).
  bool widen = true;
  // Moved items: how far, and where their prepaint went in this frame (committed at paint).
  Point<Pixels> offset;
  MarkRange<PrepaintMark> prepaint_range;
};

// Runs f(), one phase of a recorded item's work, and notes in the item the hover tests it made and
// what pins it to the frame.
template <class F>
void list_item_record_phase(ItemLayout& item, const Window& window, F&& f) {
  const std::size_t hover_from = window.hover_test_count(), requests = window.next_frame_request_count(),
                    cached = window.cached_view_count();
  f();
  for (std::size_t i = hover_from; i < window.hover_test_count(); ++i) item.recording->hover_tested.push_back(window.hover_test(i));
  item.pinned |= window.next_frame_request_count() != requests || window.cached_view_count() != cached;
}

struct LayoutItemsResponse {
  Pixels max_item_width{};
  ListOffset scroll_top;
  std::deque<ItemLayout> item_layouts;  // top to bottom
};

struct ListMeasureAll {
  bool done = false;
};

struct ListStateInner {
  ListItems items;
  std::optional<ListOffset> logical_scroll_top;
  ListAlignment alignment = ListAlignment::Top;
  Pixels overdraw{};
  bool reset = false;
  std::optional<ListMeasureAll> measure_all;  // none: measure only what layout touches
  std::optional<Pixels> drag_start_height;
  std::function<void(const ListScrollEvent&, Window&, App&)> scroll_handler;
  std::optional<Bounds<Pixels>> last_layout_bounds;
  std::optional<geometry::Edges<Pixels>> last_padding;
  bool reuse_items = false;  // set by the List each frame
  // The items holding a record: those drawn in the last frame (older records are dropped, they
  // hold copies of what their items drew).
  std::vector<std::size_t> recorded;
  // Items measured beyond the view and not drawn since, with the laid-out lines their measuring
  // looked up: handed back to the window's line cache when the item comes into view, however long
  // after, so that it lays nothing out again. Only for items within the last layout's reach, and
  // at most kHeldLineBytes of lines in all (what does not fit is not held).
  struct HeldLines {
    std::size_t index = 0;
    std::vector<std::shared_ptr<const LineBoxState>> states;
    std::size_t bytes = 0;
  };
  static constexpr std::size_t kHeldLineBytes = 512 * 1024;
  std::vector<HeldLines> held_lines;
  std::size_t held_line_bytes = 0;

  // The scroll top in pixels of the logical position (padding excluded).
  Pixels scroll_top_pixels() const;
  // The position at `height` from the content's start: the item there and the remainder.
  ListOffset offset_at(Pixels height) const;

  // Measures every item once when measure_all() asked for it.
  void measure_all_items(Pixels width, const ListRenderItem& render, Window& window, App& app);
  // The items in view for a viewport `available_height` tall (rendered), plus the overdraw above
  // and below (measured only). Measured sizes are stored; the scroll position is pulled back when
  // the content ends above the viewport's bottom. Without a width items take their min-content width.
  LayoutItemsResponse layout_items(std::optional<Pixels> width, Pixels available_height,
                                   const geometry::Edges<Pixels>& padding, const ListRenderItem& render,
                                   Window& window, App& app);
  // Whether item `index` has a focus handle that holds the window's focus or contains it.
  bool holds_focus(std::size_t index, Window& window, App& app) const;
  // The size of item `index`: stored, or rendered and measured (and stored) when unmeasured.
  Size<Pixels> item_size(std::size_t index, std::optional<Pixels> width, const ListRenderItem& render,
                         Window& window, App& app);
  // Renders and measures (and stores the size of) unmeasured item `index`, outside the view: the
  // lines it laid out are held for when it comes into view.
  Size<Pixels> measure_beyond_view(std::size_t index, std::optional<Pixels> width, const ListRenderItem& render,
                                   Window& window, App& app);
  // Before item `index` is drawn: the lines held for it, or its last drawing's at the same width,
  // go back to the window's line cache.
  void restore_held_lines(std::size_t index, std::optional<Pixels> width, Window& window);
  // Drops the lines held for items outside [first, last], or for every item.
  void drop_held_lines(std::size_t first, std::size_t last);
  void drop_held_lines() { drop_held_lines(1, 0); }
};

// Renders item `index` for the list's viewport, recording its work when `record` (the list reuses
// items and lays them out at a width).
ItemLayout render_list_item_layout(bool record, std::size_t index, std::optional<Pixels> width,
                                   const ListRenderItem& render, Window& window, App& app);
// Renders item `index` and measures it: width definite when given, else min-content; height
// min-content.
std::pair<AnyElement, Size<Pixels>> render_list_item(std::size_t index, std::optional<Pixels> width,
                                                     const ListRenderItem& render, Window& window, App& app);

class ListState {
 public:
  ListState(std::size_t count, ListAlignment alignment, Pixels overdraw);  // new_list_state

  void splice(std::size_t start, std::size_t end, std::size_t count);
  std::size_t item_count() const { return cell_->borrow()->items.count(); }
  std::optional<ListOffset> logical_scroll_top() const { return cell_->borrow()->logical_scroll_top; }
  void set_logical_scroll_top(std::optional<ListOffset> top) const { cell_->borrow_mut()->logical_scroll_top = top; }
  // The handle the item's element tracks (none: the item has no focus to keep).
  void set_item_focus_handle(std::size_t index, std::optional<FocusHandle> handle) const {
    cell_->borrow_mut()->items.set_focus_handle(index, std::move(handle));
  }
  void set_reset(bool reset) const { cell_->borrow_mut()->reset = reset; }
  void measure_all() const { cell_->borrow_mut()->measure_all = ListMeasureAll{false}; }
  void set_scroll_handler(std::function<void(const ListScrollEvent&, Window&, App&)> handler) const {
    cell_->borrow_mut()->scroll_handler = std::move(handler);
  }

  // A wheel scroll measured from the paint-time position `from`; returns whether anything changed
  // (false while reset). The caller notifies `view` when it returns true.
  bool scroll(ListOffset from, Pixels viewport_height, Point<Pixels> delta, Window* window, App* app) const;

  xstd::RefCell<ListStateInner>& inner() const { return *cell_; }
  std::shared_ptr<ScrollSource> as_source() const;
  friend bool operator==(const ListState& a, const ListState& b) { return a.cell_ == b.cell_; }

 private:
  std::shared_ptr<xstd::RefCell<ListStateInner>> cell_;
};

inline ListState new_list_state(std::size_t count, ListAlignment alignment, Pixels overdraw) {
  return ListState(count, alignment, overdraw);
}

}  // namespace zazi
