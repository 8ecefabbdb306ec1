#pragma once
// CallbackElement: a leaf drawn by two callbacks. Its style lays it out (one node, no children)
// and is painted around what the paint callback draws: background, shadows, the callback, then
// border and outline. The prepaint callback runs once with the bounds and answers a value the
// paint callback gets; without a prepaint callback, or without a paint callback, nothing at all
// is painted, not even the background.
//
//   callback_element(style_refinement_default(),
//       [](Bounds<Pixels> b, Window& w, App&) { return w.insert_hitbox(b); },
//       [](Bounds<Pixels> b, Hitbox& hitbox, Window& w, App&) { ... });
#include <optional>
#include <type_traits>
#include <utility>

#include "zazi/app/unique_function.h"
#include "zazi/elements/element.h"
#include "zazi/elements/interactivity.h"

namespace zazi {

template <class T>
struct CallbackElement {
  using RequestLayoutState = Style;
  using PrepaintState = std::optional<T>;
  using PrepaintCallback = UniqueFunction<T(Bounds<Pixels>, Window&, App&)>;
  using PaintCallback = UniqueFunction<void(Bounds<Pixels>, T&, Window&, App&)>;

  StyleRefinement style;
  PrepaintCallback prepaint_callback;
  PaintCallback paint_callback;

  std::optional<ElementId> id() const { return std::nullopt; }

  std::pair<LayoutId, Style> request_layout(const std::optional<UniqueElementId>&, Window& window, App&) {
    Style resolved = style_default();
    style_refine(resolved, style);
    LayoutId id = window.request_layout(resolved, {});
    return {id, std::move(resolved)};
  }

  std::optional<T> prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, Style&, Window& window,
                            App& app) {
    PrepaintCallback callback = std::exchange(prepaint_callback, nullptr);
    if (!callback) return std::nullopt;
    return std::optional<T>(callback(bounds, window, app));
  }

  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, Style& resolved, std::optional<T>& prepainted,
             Window& window, App& app) {
    PaintCallback callback = std::exchange(paint_callback, nullptr);
    if (!callback || !prepainted) return;
    style_paint(resolved, bounds, window, [&](Window& w) { callback(bounds, *prepainted, w, app); });
  }
};

// T is what the prepaint callback answers.
template <class Prepaint, class Paint>
auto callback_element(StyleRefinement style, Prepaint prepaint, Paint paint) {
  using T = std::invoke_result_t<Prepaint&, Bounds<Pixels>, Window&, App&>;
  return CallbackElement<T>{std::move(style), std::move(prepaint), std::move(paint)};
}

}  // namespace zazi
