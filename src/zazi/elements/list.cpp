#include "zazi/elements/list.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "zazi/text/line_box_state_cache.h"

namespace zazi {
namespace {

using AS = geometry::AvailableSpace;

constexpr float kListLineHeight = 20.0f;  // pixels per wheel line, whatever the text size

// What a failed prepaint pass added to the frame, so that it can be taken back.
struct FrameMark {
  std::size_t hitboxes = 0;
  std::size_t tooltip_requests = 0;
  std::size_t deferred_draws = 0;
  std::size_t dispatch_nodes = 0;
  std::optional<FocusId> focus;
};

FrameMark mark_frame(Window& window) {
  Frame& f = window.next_frame();
  return {f.hitboxes.size(), f.tooltip_requests.size(), f.deferred_draws.size(), f.input.dispatch_tree.node_count(),
          f.input.focus};
}

template <class V>
void truncate(V& v, std::size_t n) {
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(n), v.end());
}

void roll_back(Window& window, const FrameMark& mark) {
  Frame& f = window.next_frame();
  truncate(f.hitboxes, mark.hitboxes);
  truncate(f.tooltip_requests, mark.tooltip_requests);
  truncate(f.deferred_draws, mark.deferred_draws);
  f.input.dispatch_tree.truncate(mark.dispatch_nodes);
  f.input.focus = mark.focus;
}

geometry::Edges<Pixels> resolve_padding(const Style& style, Size<Pixels> base, Pixels rem) {
  const geometry::Size<geometry::FixedLength> size{geometry::FixedLength(base.width), geometry::FixedLength(base.height)};
  return geometry::resolve_edges(style.padding, size, rem);
}

// The size of an inferred list: its widest item across, its content down.
class InferredListMeasure final : public MeasureContext {
 public:
  InferredListMeasure(ListState state, Pixels max_item_width) : state_(std::move(state)), width_(max_item_width) {}
  Size<Pixels> measure(Size<std::optional<Pixels>> known, Size<AvailableSpace> available, Window*, App*) override {
    const Pixels width = known.width                                   ? *known.width
                         : available.width.kind == AS::Kind::Definite ? available.width.value
                                                                       : width_;
    Pixels height = state_.inner().borrow()->items.total_height();
    if (available.height.kind == AS::Kind::Definite) height = geometry::min(height, available.height.value);
    return {width, height};
  }

 private:
  ListState state_;
  Pixels width_;
};

// The top and bottom of the part of [top, top + height) inside [clip_top, clip_bottom).
std::pair<float, float> shown_span(float top, float height, float clip_top, float clip_bottom) {
  return {std::max(top, clip_top), std::min(top + height, clip_bottom)};
}

// How far past the list's clip an item is drawn, above and below, when its work is recorded.
Pixels widening(const ContentMask& mask) { return Pixels(mask.bounds.size.height.value); }

ContentMask widened(const ContentMask& mask) {
  ContentMask wide = mask;
  const ScaledPixels by(widening(mask).value);
  wide.bounds.origin.y = wide.bounds.origin.y - by;
  wide.bounds.size.height = wide.bounds.size.height + by + by;
  return wide;
}

// The answer of the last hover test the item made of `id`, if it made one.
std::optional<bool> last_answer(const ListItemRecord& r, HitboxId id) {
  for (auto it = r.hover_tested.rbegin(); it != r.hover_tested.rend(); ++it) {
    if (it->first == id) return it->second;
  }
  return std::nullopt;
}

bool is_own_hitbox(const ListItemRecord& r, HitboxId id) {
  return std::any_of(r.hitboxes.begin(), r.hitboxes.end(), [id](const Hitbox& h) { return h.id == id; });
}

// Whether the item's recorded work, moved from where it was drawn to `origin`, shows what drawing
// it there would: the same clip, a whole number of device pixels down or up and not across, only
// what was drawn then comes into view, and the pointer over each of its tested hitboxes that was
// hovered then and over none of the others. Over one is not yet hovered (what is drawn later may
// cover it): the list's paint checks those against the frame's hit test.
bool can_move(const ListItemRecord& r, Point<Pixels> origin, Size<Pixels> size, const Window& window) {
  const ContentMask mask = window.content_mask();
  if (!r.has_painted || !(r.mask == mask) || origin.x.value != r.drawn_at.x.value) return false;
  const float dy = origin.y.value - r.drawn_at.y.value;
  const float device = dy * window.scale_factor();
  if (std::abs(device - std::round(device)) > 1e-3f) return false;
  const float clip_top = mask.bounds.origin.y.value, clip_bottom = clip_top + mask.bounds.size.height.value;
  const auto [top, bottom] = shown_span(origin.y.value, size.height.value, clip_top, clip_bottom);
  if (top < bottom && (top < r.drawn_top + dy - 1e-3f || bottom > r.drawn_bottom + dy + 1e-3f)) return false;
  if (r.hover_tested.empty()) return true;
  const Point<Pixels> pointer = window.mouse_position();
  // Edges included, as the window's hit test takes them.
  auto inside = [&](float x, float y, float w, float h) {
    return pointer.x.value >= x && pointer.x.value <= x + w && pointer.y.value >= y + dy && pointer.y.value <= y + dy + h;
  };
  for (const Hitbox& h : r.hitboxes) {
    const std::optional<bool> was = last_answer(r, h.id);
    if (!was) continue;
    const Bounds<Pixels>& b = h.bounds;
    const ScaledBounds& m = h.content_mask.bounds;
    const bool over = inside(b.origin.x.value, b.origin.y.value, b.size.width.value, b.size.height.value) &&
                      inside(m.origin.x.value, m.origin.y.value, m.size.width.value, m.size.height.value);
    if (over != *was) return false;
  }
  return true;
}

// Whether every hitbox of the moved item that was hovered when it was drawn is hovered in the
// frame's hit test.
bool still_hovered(const ListItemRecord& r, const Window& window) {
  const MouseHitTest& test = window.mouse_hit_test();
  for (const Hitbox& h : r.hitboxes) {
    if (last_answer(r, h.id) == std::optional<bool>(true) && !test.is_hovered(h.id)) return false;
  }
  return true;
}

// One pass over the items in view; fails with the position to scroll to when autoscroll is on and
// an item asked to be shown outside the viewport. Items are moved from the last frame only in the
// first pass: a pass taken back must leave no record behind.
tl::expected<LayoutItemsResponse, ListOffset> prepaint_items(const ListState& state, Bounds<Pixels> bounds,
                                                             const geometry::Edges<Pixels>& padding, bool autoscroll,
                                                             bool reuse, const ListRenderItem& render, Window& window,
                                                             App& app) {
  LayoutItemsResponse response;
  {
    auto s = state.inner().borrow_mut();
    s->reuse_items = reuse && autoscroll;
    s->measure_all_items(bounds.size.width, render, window, app);
    response = s->layout_items(bounds.size.width, bounds.size.height, padding, render, window, app);
  }
  (void)window.take_autoscroll_request();  // only requests of the list's own items count
  if (!(bounds.size.height > padding.top + padding.bottom)) {
    response.item_layouts.clear();
    return response;
  }
  Point<Pixels> origin{bounds.origin.x, bounds.origin.y + padding.top - response.scroll_top.offset_in_item};
  const ContentMask mask{bounds};
  for (ItemLayout& item : response.item_layouts) {
    window.with_content_mask(mask, [&](Window& w) {
      if (item.moved && !can_move(*item.moved, origin, item.size, w)) {
        w.line_box_cache().restore(item.moved->lines);
        ItemLayout fresh = render_list_item_layout(true, item.index, bounds.size.width, render, w, app);
        fresh.size = item.size;
        item = std::move(fresh);
      }
      if (item.moved) {
        const ListItemRecord& r = *item.moved;
        item.offset = origin - r.bounds.origin;
        item.prepaint_range.start = w.prepaint_mark();
        w.reuse_prepaint_moved(r.prepaint, item.offset, r.hitboxes, origin - r.drawn_at);
        item.prepaint_range.end = w.prepaint_mark();
        app.extend_accessed_entities(r.accessed);
        return;
      }
      if (!item.recording) {
        item.element.prepaint_at(origin, w, app);
        return;
      }
      ListItemRecord& r = *item.recording;
      r.bounds = {origin, item.size};
      r.drawn_at = origin;
      r.mask = w.content_mask();
      const ContentMask wide = item.widen ? widened(r.mask) : r.mask;
      std::tie(r.drawn_top, r.drawn_bottom) =
          shown_span(origin.y.value, item.size.height.value, wide.bounds.origin.y.value,
                     wide.bounds.origin.y.value + wide.bounds.size.height.value);
      EntityIdSet outer = app.take_accessed_entities();
      r.prepaint.start = w.prepaint_mark();
      w.with_replaced_content_mask(wide, [&](Window& ww) {
        list_item_record_phase(item, ww, [&] { item.element.prepaint_at(origin, ww, app); });
      });
      r.hitboxes = w.take_hitboxes(r.prepaint.start.hitboxes);
      w.insert_recorded(std::span<const Hitbox>(r.hitboxes), Point<Pixels>{});
      r.prepaint.end = w.prepaint_mark();
      EntityIdSet read = app.take_accessed_entities();
      app.restore_accessed_entities(std::move(outer));
      app.extend_accessed_entities(read);
      r.accessed.insert(read.begin(), read.end());
    });
    if (std::optional<Bounds<Pixels>> request = window.take_autoscroll_request(); request && autoscroll) {
      auto s = state.inner().borrow_mut();
      if (auto target =
              list_autoscroll_target(*s, item.index, origin.y, *request, bounds, padding, render, window, app))
        return tl::unexpected(*target);
    }
    origin.y += item.size.height;
  }
  return response;
}

}  // namespace

ScrollDelta scroll_delta_coalesce(const ScrollDelta& accumulated, const ScrollDelta& next) {
  auto axis = [](auto a, auto b) { return (a > 0) == (b > 0) && (a < 0) == (b < 0) ? a + b : b; };
  if (const auto* a = std::get_if<Point<Pixels>>(&accumulated.delta)) {
    if (const auto* b = std::get_if<Point<Pixels>>(&next.delta))
      return ScrollDelta{Point<Pixels>{Pixels(axis(a->x.value, b->x.value)), Pixels(axis(a->y.value, b->y.value))}};
    return next;
  }
  const auto& a = std::get<Point<float>>(accumulated.delta);
  if (const auto* b = std::get_if<Point<float>>(&next.delta))
    return ScrollDelta{Point<float>{axis(a.x, b->x), axis(a.y, b->y)}};
  return next;
}

std::optional<ListOffset> list_autoscroll_target(ListStateInner& state, std::size_t item, Pixels origin_y,
                                                 Bounds<Pixels> request, Bounds<Pixels> bounds,
                                                 const geometry::Edges<Pixels>& padding, const ListRenderItem& render,
                                                 Window& window, App& app) {
  if (request.top() < bounds.top()) return ListOffset{item, request.top() - origin_y};
  if (!(request.bottom() > bounds.bottom())) return std::nullopt;
  // Walk back from the item until the room above the request's bottom is filled.
  Pixels room = bounds.size.height - padding.top - padding.bottom - (request.bottom() - origin_y);
  std::size_t ix = item;
  while (room > Pixels(0.0f) && ix > 0) {
    --ix;
    room -= state.item_size(ix, bounds.size.width, render, window, app).height;
  }
  return ListOffset{ix, room < Pixels(0.0f) ? -room : Pixels(0.0f)};
}

namespace {
std::atomic<bool> g_item_reuse{true};
}  // namespace

void set_list_item_reuse(bool on) { g_item_reuse = on; }
bool list_item_reuse_enabled() { return g_item_reuse; }

List list(ListState state, ListRenderItem render) {
  return List{{}, std::move(state), std::make_shared<ListRenderItem>(std::move(render)), ListSizingBehavior::Auto};
}

std::pair<LayoutId, std::monostate> List::request_layout(const std::optional<UniqueElementId>&, Window& window,
                                                         App& app) {
  Style s = style_default();
  if (sizing == ListSizingBehavior::Infer) s.overflow.y = Overflow::Scroll;
  style_refine(s, style);
  const LayoutId id = window.with_text_style(style_text_refinement(s), [&](Window& w) {
    if (sizing == ListSizingBehavior::Auto) return w.request_layout(s, {});
    Pixels max_width{};
    {
      auto inner = state.inner().borrow_mut();
      const std::optional<Bounds<Pixels>> last = inner->last_layout_bounds;
      const Pixels height = last ? last->size.height : inner->overdraw;
      const auto padding = resolve_padding(s, last ? last->size : Size<Pixels>{}, w.rem_size());
      max_width = inner->layout_items(std::nullopt, height, padding, *render, w, app).max_item_width;
    }
    return w.request_measured_layout(s, std::make_unique<InferredListMeasure>(state, max_width));
  });
  return {id, {}};
}

List::Prepainted List::prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&,
                                Window& window, App& app) {
  Style s = style_default();
  style_refine(s, style);
  geometry::Edges<Pixels> padding;
  {
    auto inner = state.inner().borrow_mut();
    inner->reset = false;
    // Widths change wrapping: every cached height is void.
    if (!inner->last_layout_bounds || inner->last_layout_bounds->size.width != bounds.size.width) {
      inner->items.mark_all_unmeasured();
      inner->drop_held_lines();
    }
    padding = resolve_padding(s, bounds.size, window.rem_size());
  }
  Prepainted out;
  out.hitbox = window.insert_hitbox(bounds, HitboxBehavior::Normal);
  const FrameMark mark = mark_frame(window);
  auto response = prepaint_items(state, bounds, padding, true, reuse_items, *render, window, app);
  if (!response) {
    roll_back(window, mark);
    state.set_logical_scroll_top(response.error());
    response = prepaint_items(state, bounds, padding, false, reuse_items, *render, window, app);
  }
  out.response = std::move(*response);
  auto inner = state.inner().borrow_mut();
  inner->last_layout_bounds = bounds;
  inner->last_padding = padding;
  return out;
}

void List::paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&, Prepainted& prepainted,
                 Window& window, App& app) {
  std::vector<std::pair<std::size_t, std::shared_ptr<ListItemRecord>>> records;
  std::vector<std::size_t> stale;
  window.with_content_mask(ContentMask{bounds}, [&](Window& w) {
    for (ItemLayout& item : prepainted.response.item_layouts) {
      if (item.moved) {
        ListItemRecord& r = *item.moved;
        // What is drawn after the list covers the pointer (or the pointer left the window): the
        // item would show a hover it no longer has. The frame is drawn again, the item afresh.
        if (!still_hovered(r, w)) {
          stale.push_back(item.index);
          w.draw_again();
        }
        const PaintMark start = w.paint_mark();
        w.reuse_paint_moved(r.paint, item.offset, r.painted, r.bounds.origin + item.offset - r.drawn_at);
        r.paint = {start, w.paint_mark()};
        r.prepaint = item.prepaint_range;
        r.bounds.origin = r.bounds.origin + item.offset;
        r.frame = w.frame_index();
        continue;
      }
      if (!item.recording) {
        item.element.paint(w, app);
        continue;
      }
      ListItemRecord& r = *item.recording;
      r.paint.start = w.paint_mark();
      if (w.can_take_painted()) {
        w.with_replaced_content_mask(item.widen ? widened(r.mask) : r.mask, [&](Window& ww) {
          list_item_record_phase(item, ww, [&] { item.element.paint(ww, app); });
        });
        r.painted = w.take_painted(r.paint.start.scene_operations);
        w.insert_recorded(r.painted, Point<Pixels>{});
        r.has_painted = true;
      } else {
        list_item_record_phase(item, w, [&] { item.element.paint(w, app); });
      }
      r.paint.end = w.paint_mark();
      r.frame = w.frame_index();
      // Work that depends on the pointer or the next frame, or holds what cannot be moved, is
      // drawn again next time.
      const bool movable = !item.pinned && r.prepaint.start.deferred_draws == r.prepaint.end.deferred_draws &&
                           r.paint.start.input_handlers == r.paint.end.input_handlers &&
                           std::none_of(r.hover_tested.begin(), r.hover_tested.end(), [&r](const auto& test) {
                             return test.second && !is_own_hitbox(r, test.first);
                           });
      records.emplace_back(item.index, movable ? item.recording : nullptr);
    }
  });
  if (!records.empty() || !state.inner().borrow()->recorded.empty()) {
    auto inner = state.inner().borrow_mut();
    for (auto& [index, record] : records) {
      if (index < inner->items.count()) inner->items.set_record(index, std::move(record));
    }
    for (std::size_t index : stale) {
      if (index < inner->items.count()) inner->items.set_record(index, nullptr);
    }
    std::vector<std::size_t> drawn;
    for (const ItemLayout& item : prepainted.response.item_layouts) {
      if (item.index < inner->items.count() && inner->items[item.index].record) drawn.push_back(item.index);
    }
    for (std::size_t ix : inner->recorded) {
      if (ix < inner->items.count() && std::find(drawn.begin(), drawn.end(), ix) == drawn.end()) inner->items.set_record(ix, nullptr);
    }
    inner->recorded = std::move(drawn);
  }
  const std::optional<EntityId> view =
      window.rendered_view_stack_.empty() ? std::nullopt : std::optional(window.current_view());
  auto accumulated = std::make_shared<ScrollDelta>(ScrollDelta{Point<float>{}});
  window.on_mouse_event<ScrollWheelEvent>([scroll_top = prepainted.response.scroll_top, hitbox = prepainted.hitbox.id,
                                           view, state = state, height = bounds.size.height,
                                           accumulated](const ScrollWheelEvent& e, DispatchPhase p, Window& w,
                                                        App& app) {
    if (p != DispatchPhase::Bubble) return;
    const auto& ids = w.mouse_hit_test().ids;
    if (std::find(ids.begin(), ids.end(), hitbox) == ids.end()) return;
    *accumulated = scroll_delta_coalesce(*accumulated, e.delta);
    Point<Pixels> delta;
    if (const auto* pixels = std::get_if<Point<Pixels>>(&accumulated->delta))
      delta = *pixels;
    else {
      const auto& lines = std::get<Point<float>>(accumulated->delta);
      delta = {Pixels(lines.x * kListLineHeight), Pixels(lines.y * kListLineHeight)};
    }
    if (!state.scroll(scroll_top, height, delta, &w, &app)) return;
    if (view)
      app.notify(*view);
    else
      w.refresh();
  });
}

}  // namespace zazi
