#pragma once
// Listeners that a view hands to its elements or its window hold the view weakly: each call
// upgrades the handle and runs the handler inside an update of the view, and does nothing once the
// view was released.
//
//   div().on_action<Save>(weak_listener<Editor, Save>(cx.weak_entity(), &Editor::save));
#include <functional>
#include <utility>

#include "zazi/app/app.h"

namespace zazi {

class Window;

// handler(view, event, window, cx); the result says whether the view was still there.
template <class V, class E, class H>
std::function<bool(const E&, Window&, App&)> weak_entity_listener(WeakEntity<V> view, H handler) {
  return [view = std::move(view), handler = std::move(handler)](const E& event, Window& window, App& app) {
    std::optional<Entity<V>> strong = view.upgrade();
    if (!strong) return false;
    app.update_entity(*strong, [&](V& v, Context<V>& cx) { handler(v, event, window, cx); });
    return true;
  };
}

// The element-listener form: the result is dropped (propagation is the dispatch's business).
template <class V, class E, class H>
std::function<void(const E&, Window&, App&)> weak_listener(WeakEntity<V> view, H handler) {
  return [f = weak_entity_listener<V, E>(std::move(view), std::move(handler))](const E& e, Window& w, App& app) {
    (void)f(e, w, app);
  };
}

}  // namespace zazi
