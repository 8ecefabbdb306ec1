#include "zazi/elements/list.h"

#include <cmath>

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

// One pass over the items in view; fails with the position to scroll to when autoscroll is on and
// an item asked to be shown outside the viewport.
tl::expected<LayoutItemsResponse, ListOffset> prepaint_items(const ListState& state, Bounds<Pixels> bounds,
                                                             const geometry::Edges<Pixels>& padding, bool autoscroll,
                                                             const ListRenderItem& render, Window& window, App& app) {
  LayoutItemsResponse response;
  {
    auto s = state.inner().borrow_mut();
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
    window.with_content_mask(mask, [&](Window& w) { item.element.prepaint_at(origin, w, app); });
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
    if (!inner->last_layout_bounds || inner->last_layout_bounds->size.width != bounds.size.width)
      inner->items.mark_all_unmeasured();
    padding = resolve_padding(s, bounds.size, window.rem_size());
  }
  Prepainted out;
  out.hitbox = window.insert_hitbox(bounds, HitboxBehavior::Normal);
  const FrameMark mark = mark_frame(window);
  auto response = prepaint_items(state, bounds, padding, true, *render, window, app);
  if (!response) {
    roll_back(window, mark);
    state.set_logical_scroll_top(response.error());
    response = prepaint_items(state, bounds, padding, false, *render, window, app);
  }
  out.response = std::move(*response);
  auto inner = state.inner().borrow_mut();
  inner->last_layout_bounds = bounds;
  inner->last_padding = padding;
  return out;
}

void List::paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&, Prepainted& prepainted,
                 Window& window, App& app) {
  window.with_content_mask(ContentMask{bounds}, [&](Window& w) {
    for (ItemLayout& item : prepainted.response.item_layouts) item.element.paint(w, app);
  });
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
