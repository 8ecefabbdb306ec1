#include "zazi/window/any_view.h"

#include "zazi/window/window.h"

namespace zazi {

namespace {

// What a cached view keeps between frames: the key its work was done under, the entities that work
// read, and where that work lies in the frame that holds the entry.
struct CachedViewState {
  geometry::Bounds<Pixels> bounds;
  ContentMask content_mask;
  TextStyle text_style;
  EntityIdSet accessed_entities;
  MarkRange<PrepaintMark> prepaint_range;
  MarkRange<PaintMark> paint_range;
};

}  // namespace
}  // namespace zazi

XSTD_TYPE_NAME(zazi::CachedViewState, "zazi::components::any_view::xelement_state::ElementState");

namespace zazi {
namespace {

bool same_bounds(const geometry::Bounds<Pixels>& a, const geometry::Bounds<Pixels>& b) {
  return a.origin.x.value == b.origin.x.value && a.origin.y.value == b.origin.y.value &&
         a.size.width.value == b.size.width.value && a.size.height.value == b.size.height.value;
}

// Every phase runs under the view's id, View(entity id), so what the view renders is keyed apart
// from what another view renders with the same inner ids (two overlays of one kind, say). The
// view adds no dispatch node of its own: the element it renders takes its place, so the window
// root's container stays the tree's root, which key input without a focused element reaches.
class ViewElement final : public ElementObject {
 public:
  explicit ViewElement(AnyView view) : view_(std::move(view)) {}

  // f(window) with the view's id pushed and the view on the rendered-view stack.
  template <class F>
  decltype(auto) in_scope(Window& window, F&& f) {
    return window.with_element_id(ElementId(view_.entity_id()), [&](const GlobalElementId&, Window& w) -> decltype(auto) {
      return w.with_rendered_view(view_.entity_id(), f);
    });
  }


  LayoutId request_layout(Window& window, App& app) override {
    return in_scope(window, [&](Window& w) {
      if (view_.is_cached()) {
        Style style = style_default();
        style_refine(style, *view_.cached_style());
        layout_id_ = w.request_layout(style, {});
      } else {
        element_ = view_.render(w, app);
        layout_id_ = element_.request_layout(w, app);
      }
      return layout_id_;
    });
  }

  void prepaint(Window& window, App& app) override {
    geometry::Bounds<Pixels> bounds = window.layout_bounds(layout_id_);
    std::optional<EntityId> parent;
    if (!window.rendered_view_stack_.empty()) parent = window.rendered_view_stack_.back();
    window.next_frame_.views.push_back(ViewRecord{view_.entity_id(), parent});
    in_scope(window, [&](Window& w) {
      if (!view_.is_cached()) {
        (void)element_.prepaint(w, app);
        return;
      }
      ++w.cached_views_;
      w.with_element_state<CachedViewState>(w.element_id_stack(), [&](std::optional<CachedViewState> previous, Window& w) {
        return std::pair<int, CachedViewState>(0, prepaint_cached(std::move(previous), bounds, w, app));
      });
    });
  }

  void paint(Window& window, App& app) override {
    in_scope(window, [&](Window& w) {
      if (!view_.is_cached()) {
        element_.paint(w, app);
        return;
      }
      w.with_element_state<CachedViewState>(w.element_id_stack(), [&](std::optional<CachedViewState> entry, Window& w) {
        if (!entry) xstd::fatal("cached view painted without its prepaint entry");
        MarkRange<PaintMark> range{w.paint_mark(), {}};
        if (element_) {
          bool refreshing = std::exchange(w.refreshing_, true);
          element_.paint(w, app);
          w.refreshing_ = refreshing;
        } else {
          w.reuse_paint(entry->paint_range);
        }
        range.end = w.paint_mark();
        entry->paint_range = range;
        return std::pair<int, CachedViewState>(0, std::move(*entry));
      });
    });
  }

 private:
  CachedViewState prepaint_cached(std::optional<CachedViewState> previous, const geometry::Bounds<Pixels>& bounds,
                                  Window& w, App& app) {
    ContentMask mask = w.content_mask();
    TextStyle text_style = w.text_style();
    // Reused unless something its last render read was notified since (views and the entities
    // they read alike are in dirty_views_).
    if (previous && same_bounds(previous->bounds, bounds) && same_bounds(previous->content_mask.bounds, mask.bounds) &&
        previous->text_style == text_style && !w.dirty_views_.contains(view_.entity_id()) && !w.refreshing_ &&
        !entity_sets_meet(previous->accessed_entities, w.dirty_views_)) {
      MarkRange<PrepaintMark> range{w.prepaint_mark(), {}};
      w.reuse_prepaint(previous->prepaint_range);
      app.extend_accessed_entities(previous->accessed_entities);
      range.end = w.prepaint_mark();
      previous->prepaint_range = range;
      return std::move(*previous);
    }
    bool refreshing = std::exchange(w.refreshing_, true);
    MarkRange<PrepaintMark> range{w.prepaint_mark(), {}};
    EntityIdSet outer = app.take_accessed_entities();
    element_ = view_.render(w, app);
    element_.layout_as_root(geometry::available_space_from_size(bounds.size.width, bounds.size.height), w, app);
    (void)element_.prepaint_at(bounds.origin, w, app);
    EntityIdSet collected = app.take_accessed_entities();
    app.restore_accessed_entities(std::move(outer));
    app.extend_accessed_entities(collected);
    range.end = w.prepaint_mark();
    w.refreshing_ = refreshing;
    return CachedViewState{bounds, mask, std::move(text_style), std::move(collected), range, {}};
  }

  AnyView view_;
  AnyElement element_;
  LayoutId layout_id_;
};

}  // namespace

AnyElement AnyView::into_element() const { return AnyElement::make(ViewElement(*this)); }

}  // namespace zazi
