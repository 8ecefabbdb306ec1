#pragma once
// Listeners that a view hands to its elements or its window hold the view weakly: each call
// upgrades the handle and runs the handler inside an update of the view, and does nothing once the
// view was released.
//
//   div().on_action<Save>(weak_listener<Editor, Save>(cx.weak_entity(), &Editor::save));
#include <functional>
#include <utility>

#include "zazi/app/app.h"
#include "zazi/input/focus.h"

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

// The window-only shape, for window observers (activation): handler(view, window, cx). The result
// is the observer's keep flag: once the view is gone the observer leaves its set.
template <class V, class H>
std::function<bool(Window&, App&)> weak_window_listener(WeakEntity<V> view, H handler) {
  return [view = std::move(view), handler = std::move(handler)](Window& window, App& app) {
    std::optional<Entity<V>> strong = view.upgrade();
    if (!strong) return false;
    app.update_entity(*strong, [&](V& v, Context<V>& cx) { handler(v, window, cx); });
    return true;
  };
}

// The focus-change shapes, for the window's focus observers: handler(view, window, cx) runs when
// the watched id gained (or, for the blur form, lost) the focus; any other change leaves it alone
// but keeps the listener. A released view answers false and the listener leaves its set.
template <class V, class H>
std::function<bool(const WindowFocusEvent&, Window&, App&)> weak_focus_change_listener(WeakEntity<V> view, FocusId id,
                                                                                       bool gained, H handler) {
  return [view = std::move(view), id, gained, handler = std::move(handler)](const WindowFocusEvent& event,
                                                                             Window& window, App& app) {
    std::optional<Entity<V>> strong = view.upgrade();
    if (!strong) return false;
    app.update_entity(*strong, [&](V& v, Context<V>& cx) {
      if (gained ? focus_event_gained(event, id) : focus_event_lost(event, id)) handler(v, window, cx);
    });
    return true;
  };
}
template <class V, class H>
std::function<bool(const WindowFocusEvent&, Window&, App&)> weak_focus_listener(WeakEntity<V> view, FocusId id,
                                                                                H handler) {
  return weak_focus_change_listener(std::move(view), id, true, std::move(handler));
}
template <class V, class H>
std::function<bool(const WindowFocusEvent&, Window&, App&)> weak_blur_listener(WeakEntity<V> view, FocusId id,
                                                                               H handler) {
  return weak_focus_change_listener(std::move(view), id, false, std::move(handler));
}

}  // namespace zazi
