/*
 * Decides which items of a virtual list are drawn, moved from the last frame or just measured, and
 * keeps the scroll position in step. A wheel scroll or a scrollbar write turns a pixel distance
 * into an item index plus remainder; the next layout starts from that position, walks down, then
 * fills upward if the content ends too early. Sizes found on the way are stored in the items, and
 * the pixel conversions rest on them. Scrollbar adapter and list copies work on one shared cell,
 * borrowed for the length of each call. Laid-out text lines are held under a byte budget between
 * an item's measuring and its drawing.
 */
#include "zazi/elements/list_state.h"

#include "zazi/text/line_box_state_cache.h"
#include "zazi/window/window_focus.h"

namespace zazi {
namespace {

Pixels vertical_padding(const std::optional<geometry::Edges<Pixels>>& p) {
  return p ? p->top + p->bottom : Pixels(0.0f);
}

// Presents the list to a scrollbar as pixel offsets. While the thumb is dragged, the content
// height taken at the drag's start stands in for the live one, so items measured on the way don't
// change the range under the pointer. G is the growth since then: with 1000 at the start, 1200 now
// and a scroll top of 500, G is 200 and the reported offset is -300; writing -300 back gives 200 +
// 300 = 500 again.
class ListStateSource final : public ScrollSource {
 public:
  explicit ListStateSource(ListState state) : state_(std::move(state)) {}

  Size<Pixels> max_offset() const override {
    auto s = state_.inner().borrow();
    Pixels h = s->drag_start_height ? *s->drag_start_height : s->items.total_height();
    Pixels viewport = s->last_layout_bounds ? s->last_layout_bounds->size.height : Pixels(0.0f);
    return {Pixels(0.0f), geometry::max(Pixels(0.0f), h - viewport)};
  }

  Point<Pixels> offset() const override {
    auto s = state_.inner().borrow();
    Pixels g = s->drag_start_height ? s->items.total_height() - *s->drag_start_height : Pixels(0.0f);
    return {Pixels(0.0f), -(s->scroll_top_pixels() - g)};
  }

  // The scrollbar writes offsets as negative distances; the distance from the start is G − y.
  void set_offset(Point<Pixels> point) override {
    auto s = state_.inner().borrow_mut();
    // Before a first layout the viewport height is unknown, so no range can be computed and the
    // write is dropped.
    if (!s->last_layout_bounds) return;
    const Pixels max = geometry::max(Pixels(0.0f), vertical_padding(s->last_padding) + s->items.total_height() -
                                                        s->last_layout_bounds->size.height);
    const Pixels g = s->drag_start_height ? s->items.total_height() - *s->drag_start_height : Pixels(0.0f);
    const Pixels next = geometry::clamp(g - point.y, Pixels(0.0f), max);
    // At the very end a bottom-aligned list stores no position at all. An unset position means the
    // end, so the list keeps following it as items are added, where a stored one would stay with
    // its item.
    if (s->alignment == ListAlignment::Bottom && next == max)
      s->logical_scroll_top.reset();
    else
      s->logical_scroll_top = s->offset_at(next);
  }

  Bounds<Pixels> viewport() const override {
    auto s = state_.inner().borrow();
    return s->last_layout_bounds.value_or(Bounds<Pixels>{});
  }
  // From here until drag_ended() the range and offsets are counted against this height.
  void drag_started() override {
    auto s = state_.inner().borrow_mut();
    s->drag_start_height = s->items.total_height();
  }
  void drag_ended() override { state_.inner().borrow_mut()->drag_start_height.reset(); }
  std::string debug_string() const override { return "ListState"; }

 private:
  ListState state_;
};

}  // namespace

std::string debug_string(const ListOffset& o) {
  return "ListOffset { item_ix: " + std::to_string(o.item_ix) +
         ", offset_in_item: " + geometry::debug_string(o.offset_in_item) + " }";
}

// An unset position reads as the content's start or end, by alignment. For Bottom that is the full
// height, not the top of the last screenful.
Pixels ListStateInner::scroll_top_pixels() const {
  if (logical_scroll_top)
    return items.height_before(logical_scroll_top->item_ix) + logical_scroll_top->offset_in_item;
  return alignment == ListAlignment::Top ? Pixels(0.0f) : items.total_height();
}

// The inverse of scroll_top_pixels(): with heights 100, 50 and 80, a height of 120 falls in item
// 1, which starts at 100, and gives {1, 20}.
ListOffset ListStateInner::offset_at(Pixels height) const {
  auto [index, before] = items.item_at_height(height);
  return {index, height - before};
}

namespace {

// Whether the item drew in the last frame and something it read was notified since.
bool changed(const ListStateInner& s, std::size_t ix, const Window& window) {
  // A record counts only if it was drawn in the frame directly before this one; for an older one
  // the notified views of this frame tell nothing about what happened in between.
  const std::shared_ptr<ListItemRecord>& r = s.items[ix].record;
  return r && r->frame + 1 == window.frame_index() && entity_sets_meet(r->accessed, window.notified_views());
}

// The item's last frame's work, when the list may move it into this frame; `changed_since` tells
// whether what it read was notified.
std::shared_ptr<ListItemRecord> movable_record(const ListStateInner& s, std::size_t ix, std::optional<Pixels> width,
                                               const Window& window, bool& changed_since) {
  // Set ahead of every early return, since callers read it when they get null and have to draw the
  // item.
  changed_since = changed(s, ix, window);
  if (!s.reuse_items || !width || changed_since) return nullptr;
  const ListItem& item = s.items[ix];
  const std::shared_ptr<ListItemRecord>& r = item.record;
  // The recorded work fits just the width it was laid out at, and a refreshing window wants
  // everything drawn anew.
  if (!r || !item.size || r->frame + 1 != window.frame_index() || r->width != *width || window.refreshing()) return nullptr;
  return r;
}

}  // namespace

ItemLayout render_list_item_layout(bool record, std::size_t index, std::optional<Pixels> width,
                                   const ListRenderItem& render, Window& window, App& app) {
  ItemLayout out;
  out.index = index;
  if (!record || !width) {
    std::tie(out.element, out.size) = render_list_item(index, width, render, window, app);
    return out;
  }
  out.recording = std::make_shared<ListItemRecord>();
  out.recording->width = *width;
  // The entities read so far are set aside so that the record gets this item's reads alone.
  // Afterwards they are put back and the item's reads added, so whoever tracks the surrounding
  // work still sees both.
  EntityIdSet outer = app.take_accessed_entities();
  {
    LineCacheRecording lines;
    // The phase writes into out.recording, which therefore has to exist before this call.
    list_item_record_phase(out, window, [&] { std::tie(out.element, out.size) = render_list_item(index, width, render, window, app); });
    out.recording->lines = lines.take();
  }
  out.recording->accessed = app.take_accessed_entities();
  app.restore_accessed_entities(std::move(outer));
  app.extend_accessed_entities(out.recording->accessed);
  return out;
}

std::pair<AnyElement, Size<Pixels>> render_list_item(std::size_t index, std::optional<Pixels> width,
                                                     const ListRenderItem& render, Window& window, App& app) {
  using AS = geometry::AvailableSpace;
  AnyElement element = render(index, window, app);
  const Size<AS> space{width ? AS::definite(*width) : AS::min_content(), AS::min_content()};
  const Size<Pixels> size = measure_element(element, space, window, app);
  return {std::move(element), size};
}

Size<Pixels> ListStateInner::item_size(std::size_t index, std::optional<Pixels> width, const ListRenderItem& render,
                                       Window& window, App& app) {
  // A stored size is returned whatever `width` is, without rendering.
  if (items[index].size) return *items[index].size;
  const Size<Pixels> size = render_list_item(index, width, render, window, app).second;
  items.set_size(index, size);
  return size;
}

Size<Pixels> ListStateInner::measure_beyond_view(std::size_t index, std::optional<Pixels> width,
                                                const ListRenderItem& render, Window& window, App& app) {
  HeldLines held;
  held.index = index;
  Size<Pixels> size;
  {
    LineCacheRecording recording;
    size = render_list_item(index, width, render, window, app).second;
    held.states = recording.take();
  }
  items.set_size(index, size);
  for (const auto& state : held.states) held.bytes += line_cache_held_bytes(*state);
  // The size is kept even when the lines are not. With 500 KiB held, an item of 20 KiB would pass
  // the 512 KiB limit and is let go, while a later one of 10 KiB still fits.
  if (!held.states.empty() && held_line_bytes + held.bytes <= kHeldLineBytes) {
    held_line_bytes += held.bytes;
    held_lines.push_back(std::move(held));
  }
  return size;
}

void ListStateInner::restore_held_lines(std::size_t index, std::optional<Pixels> width, Window& window) {
  // Lines of a drawing whose entities changed since would most likely go unused.
  if (const std::shared_ptr<ListItemRecord>& r = items[index].record;
      r && width && r->width == *width && !changed(*this, index, window)) {
    window.line_box_cache().restore(r->lines);
  }
  if (held_lines.empty()) return;
  auto it = std::find_if(held_lines.begin(), held_lines.end(), [index](const HeldLines& h) { return h.index == index; });
  if (it == held_lines.end()) return;
  window.line_box_cache().restore(it->states);
  // held_line_bytes must stay the sum over held_lines, so each removal subtracts its entry's
  // bytes.
  held_line_bytes -= it->bytes;
  held_lines.erase(it);
}

void ListStateInner::drop_held_lines(std::size_t first, std::size_t last) {
  std::erase_if(held_lines, [&](const HeldLines& h) {
    // The range (1, 0) passed by the overload without arguments matches everything: index 0 is
    // below 1 and the others are above 0.
    const bool out = h.index < first || h.index > last;
    if (out) held_line_bytes -= h.bytes;
    return out;
  });
}

void ListStateInner::measure_all_items(Pixels width, const ListRenderItem& render, Window& window, App& app) {
  if (!measure_all || measure_all->done) return;
  // Sizes already stored are skipped by item_size(), so this renders just the unmeasured items.
  measure_all->done = true;
  for (std::size_t i = 0; i < items.count(); ++i) item_size(i, width, render, window, app);
}

bool ListStateInner::holds_focus(std::size_t index, Window& window, App& app) const {
  const std::optional<FocusHandle>& handle = items[index].focus_handle;
  return handle && focus_contains_focused(*handle, window, app);
}

LayoutItemsResponse ListStateInner::layout_items(std::optional<Pixels> width, Pixels available_height,
                                                 const geometry::Edges<Pixels>& padding, const ListRenderItem& render,
                                                 Window& window, App& app) {
  LayoutItemsResponse out;
  const Pixels a = available_height;
  const std::size_t count = items.count();
  Pixels rendered = padding.top;
  ListOffset top = logical_scroll_top.value_or(
      alignment == ListAlignment::Bottom ? ListOffset{count, Pixels(0.0f)} : ListOffset{0, Pixels(0.0f)});
  // The stored index may lie past the end. Clamped to count, the downward walk finds nothing and
  // the upward one fills the view from the last item.
  top.item_ix = std::min(top.item_ix, count);
  const bool focusable = items.has_focus_handles();
  bool focused_item_rendered = false;

  // Downward: items in view are rendered; the overdraw below is measured, rendered only when new.
  std::size_t last_reached = top.item_ix;
  for (std::size_t ix = top.item_ix; ix < count; ++ix) {
    // The item's top edge relative to the viewport's top. With no padding, items 100 tall, an
    // offset of 30, a viewport of 200 and an overdraw of 100, the edges are -30, 70, 170, 270 and
    // 370: three items are drawn, the fourth is only measured, and the fifth ends the walk.
    const Pixels visible = rendered - top.offset_in_item;
    if (!(visible < a + overdraw)) break;
    last_reached = ix;
    Size<Pixels> size;
    if (visible < a) {
      bool changed_since = false;
      if (std::shared_ptr<ListItemRecord> moved = movable_record(*this, ix, width, window, changed_since)) {
        size = *items[ix].size;
        ItemLayout layout;
        layout.index = ix;
        layout.size = size;
        layout.moved = std::move(moved);
        out.item_layouts.push_back(std::move(layout));
      } else {
        // Has to come before the render, which looks the lines up in the window's cache.
        restore_held_lines(ix, width, window);
        ItemLayout layout = render_list_item_layout(reuse_items, ix, width, render, window, app);
        layout.widen = !changed_since;
        size = layout.size;
        out.item_layouts.push_back(std::move(layout));
        items.set_size(ix, size);
      }
      if (focusable && !focused_item_rendered) focused_item_rendered = holds_focus(ix, window, app);
    } else if (!items[ix].measured()) {
      size = measure_beyond_view(ix, width, render, window, app);
    } else {
      size = *items[ix].size;
    }
    rendered += size.height;
    out.max_item_width = geometry::max(out.max_item_width, size.width);
  }
  rendered += padding.bottom;

  // Upward: the content ends above the viewport's bottom, so items before the position fill it.
  std::size_t first = top.item_ix;
  // Also true when no earlier item is needed: a last item 220 tall scrolled by 50 leaves 170 of a
  // 200 viewport filled, and the offset is just pulled back to 20.
  if (rendered - top.offset_in_item < a) {
    while (rendered < a && first > 0) {
      --first;
      ItemLayout layout;
      bool changed_since = false;
      if (std::shared_ptr<ListItemRecord> moved = movable_record(*this, first, width, window, changed_since)) {
        layout.index = first;
        layout.size = *items[first].size;
        layout.moved = std::move(moved);
      } else {
        restore_held_lines(first, width, window);
        layout = render_list_item_layout(reuse_items, first, width, render, window, app);
        layout.widen = !changed_since;
        items.set_size(first, layout.size);
      }
      const Size<Pixels> size = layout.size;
      rendered += size.height;
      out.max_item_width = geometry::max(out.max_item_width, size.width);
      out.item_layouts.push_front(std::move(layout));
      if (focusable && !focused_item_rendered) focused_item_rendered = holds_focus(first, window, app);
    }
    // What exceeds the viewport is hidden above it. Filling 200 from the end with items 60 tall
    // takes four, 240 in all, so the first is scrolled by 40. Two such items give 120 and an
    // offset of -80, which Top raises to 0.
    top = ListOffset{first, rendered - a};
    if (alignment == ListAlignment::Top) {
      top.offset_in_item = geometry::max(top.offset_in_item, Pixels(0.0f));
      logical_scroll_top = top;
    } else {
      // Short content keeps its negative offset: it sits at the bottom.
      logical_scroll_top.reset();
    }
  }

  // Leading overdraw: measure what lies just above the position.
  Pixels lead = top.offset_in_item;
  std::size_t reached = first;
  // The part of the first item already above the viewport counts toward the overdraw: with an
  // offset of 40, an overdraw of 100 and items 50 tall, two more are measured (90, then 140).
  for (std::size_t ix = first; lead < overdraw && ix > 0;) {
    --ix;
    lead += (items[ix].size ? *items[ix].size : measure_beyond_view(ix, width, render, window, app)).height;
    reached = ix;
  }

  // The focused item out of view is laid out after the rest, so keys still reach it.
  if (focusable && !focused_item_rendered) {
    for (std::size_t ix = 0; ix < count; ++ix) {
      if (!holds_focus(ix, window, app)) continue;
      restore_held_lines(ix, width, window);
      ItemLayout layout;
      layout.index = ix;
      std::tie(layout.element, layout.size) = render_list_item(ix, width, render, window, app);
      out.item_layouts.push_back(std::move(layout));
      break;
    }
  }

  // Runs last, when both ends of this layout's reach are known.
  if (!held_lines.empty()) drop_held_lines(reached, last_reached);
  out.scroll_top = top;
  return out;
}

ListState::ListState(std::size_t count, ListAlignment alignment, Pixels overdraw)
    : cell_(std::make_shared<xstd::RefCell<ListStateInner>>()) {
  auto s = cell_->borrow_mut();
  s->alignment = alignment;
  s->overdraw = overdraw;
  s->items.splice(0, 0, count);
}

// Replaces items [start, end) with `count` unmeasured ones. Everything stored by index has to
// follow: entries before the range stay, those inside are dropped, those after shift. Replacing
// [2, 4) with 5 items turns index 6 into 6 - 2 + 5 = 9; subtracting first keeps the unsigned value
// from wrapping.
void ListState::splice(std::size_t start, std::size_t end, std::size_t count) {
  auto s = cell_->borrow_mut();
  s->items.splice(start, end, count);
  std::vector<std::size_t> recorded;
  for (std::size_t ix : s->recorded) {
    if (ix < start) recorded.push_back(ix);
    else if (ix >= end) recorded.push_back(ix - (end - start) + count);
  }
  s->recorded = std::move(recorded);
  std::erase_if(s->held_lines, [&](ListStateInner::HeldLines& h) {
    if (h.index >= end) {
      h.index = h.index - (end - start) + count;
      return false;
    }
    const bool gone = h.index >= start;
    if (gone) s->held_line_bytes -= h.bytes;
    return gone;
  });
  // A position inside the replaced range moves to the first new item. Inserting right at the
  // position (start equal to end) shifts it by `count`, so the item on top stays in place and the
  // new ones land above it.
  if (auto& top = s->logical_scroll_top) {
    if (top->item_ix >= start && top->item_ix < end)
      *top = ListOffset{start, Pixels(0.0f)};
    else if (top->item_ix >= end)
      top->item_ix = top->item_ix - (end - start) + count;
  }
}

bool ListState::scroll(ListOffset from, Pixels viewport_height, Point<Pixels> delta, Window* window, App* app) const {
  std::function<void(const ListScrollEvent&, Window&, App&)> handler;
  ListScrollEvent event;
  {
    auto s = cell_->borrow_mut();
    if (s->reset) return false;
    const Pixels max = geometry::max(
        Pixels(0.0f), vertical_padding(s->last_padding) + s->items.total_height() - viewport_height);
    // A negative delta.y moves toward the end: from 500, a delta of -30 gives 530.
    const Pixels next = geometry::clamp(s->items.height_before(from.item_ix) + from.offset_in_item - delta.y,
                                        Pixels(0.0f), max);
    if (s->alignment == ListAlignment::Bottom && next == max)
      s->logical_scroll_top.reset();
    else
      s->logical_scroll_top = s->offset_at(next);
    // The visible range describes `from`, the position before this scroll, while is_scrolled tells
    // the state after it. The end is exclusive: with items 50 tall, a start of 120 and a viewport
    // of 200, the bottom at 320 lies in item 6, giving 2 to 7.
    if (s->scroll_handler) {
      const Pixels from_px = s->items.height_before(from.item_ix) + from.offset_in_item;
      event.visible_start = from.item_ix;
      event.visible_end = s->items.item_at_height(from_px + viewport_height).first + 1;
      event.count = s->items.count();
      event.is_scrolled = s->logical_scroll_top.has_value();
      handler = s->scroll_handler;
    }
  }
  // The handler runs outside the borrow: it may read the state.
  if (handler && window && app) handler(event, *window, *app);
  return true;
}

std::shared_ptr<ScrollSource> ListState::as_source() const { return std::make_shared<ListStateSource>(*this); }

}  // namespace zazi
