#pragma once
// A view used as an element: an entity whose type renders an element tree. A cached view (one with
// a cached style) is laid out as one leaf with that style and, while nothing it read changed and its
// bounds, content mask and text style are the same, copies its previous frame's prepaint and paint
// work instead of rendering again.
//
//   struct Counter { AnyElement render(Window& window, Context<Counter>& cx); };
//   AnyView view = AnyView::from(counter_entity);
//   AnyView cached = AnyView::cached(counter_entity, style_refinement_default());
#include <memory>
#include <utility>

#include "zazi/app/app.h"
#include "zazi/style/style.h"
#include "zazi/window/element.h"

namespace zazi {

class Window;

class AnyView {
 public:
  using RenderFn = AnyElement (*)(const AnyEntity& entity, Window& window, App& app);

  AnyView() = default;
  AnyView(AnyEntity entity, RenderFn render, std::shared_ptr<const StyleRefinement> cached_style = nullptr)
      : entity_(std::move(entity)), render_(render), cached_style_(std::move(cached_style)) {}

  // V: AnyElement render(Window&, Context<V>&).
  template <class V>
  static AnyView from(Entity<V> entity) {
    return AnyView(std::move(entity), &render_entity<V>);
  }
  template <class V>
  static AnyView cached(Entity<V> entity, StyleRefinement style) {
    return AnyView(std::move(entity), &render_entity<V>, std::make_shared<const StyleRefinement>(std::move(style)));
  }

  const AnyEntity& entity() const noexcept { return entity_; }
  EntityId entity_id() const noexcept { return entity_.entity_id(); }
  bool is_cached() const noexcept { return cached_style_ != nullptr; }
  const std::shared_ptr<const StyleRefinement>& cached_style() const noexcept { return cached_style_; }
  explicit operator bool() const noexcept { return render_ != nullptr; }

  // Renders the view's element tree (inside an update of the view's entity).
  AnyElement render(Window& window, App& app) const { return render_(entity_, window, app); }
  // The view as an element of its parent's tree, placed in the arena.
  AnyElement into_element() const;

 private:
  template <class V>
  static AnyElement render_entity(const AnyEntity& entity, Window& window, App& app) {
    std::optional<Entity<V>> typed = AnyEntity(entity).template downcast<V>();
    if (!typed) xstd::fatal("view rendered as another type");
    return app.update_entity(*typed, [&](V& view, Context<V>& cx) -> AnyElement { return view.render(window, cx); });
  }

  AnyEntity entity_;
  RenderFn render_ = nullptr;
  std::shared_ptr<const StyleRefinement> cached_style_;
};

}  // namespace zazi
