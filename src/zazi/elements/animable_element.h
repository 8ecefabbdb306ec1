#pragma once
// AnimableElement: wraps one styled element and changes it every frame for the length of an
// Animation — by blending two style refinements or through an "animate" callable — asking for the
// next frame while it runs. The start instant lives in the window's element state under the
// wrapper's id, so progress survives the per-frame rebuilding of the tree. The "complete" callable
// runs once, on the first frame that sees the end.
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "xlog/log.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"
#include "zazi/elements/animation.h"
#include "zazi/elements/div.h"

namespace zazi {

struct AnimationState {
  Instant start;
  bool completed = false;
};

// The style refinement an animation blends into.
inline StyleRefinement& element_style(Div& div) { return div.interactivity.base_style; }

template <class E>
struct AnimableElement {
  using RequestLayoutState = AnyElement;
  using PrepaintState = std::monostate;

  std::optional<E> element;
  std::optional<std::pair<StyleRefinement, StyleRefinement>> style_transition;
  Animation animation;
  std::optional<ElementId> element_id;
  std::function<E(E, float, Window&, App&)> animate;
  std::function<void(E&, Window&, App&)> complete;

  std::optional<ElementId> id() const { return element_id; }

  std::pair<LayoutId, AnyElement> request_layout(const std::optional<UniqueElementId>& unique, Window& window,
                                                 App& app) {
    if (!unique) xstd::fatal("element id should be set for animation element");
    return window.with_element_state<AnimationState>(
        window.element_id_stack(), [&](std::optional<AnimationState> stored, Window& w) {
          const Instant now = app.background_executor().now();
          AnimationState state = stored.value_or(AnimationState{now, false});
          if (!element) xstd::fatal("take, backtrace=" + xstd::capture_backtrace());
          E taken = std::move(*element);
          element.reset();
          if (animation.duration) {
            const AnimationProgress p = animation_progress(animation, now - state.start);
            if (animate) {
              log_debug("animate");
              taken = animate(std::move(taken), p.eased, w, app);
            } else if (style_transition) {
              refine_style(element_style(taken),
                           interpolate_style(style_transition->first, style_transition->second, p.eased));
            }
            if (p.done) {
              if (complete && !state.completed) {
                log_debug("complete");
                complete(taken, w, app);
              }
              state.completed = true;
            } else {
              w.notify_view_next_frame();
            }
          }
          AnyElement child = into_element(std::move(taken));
          LayoutId id = child.request_layout(w, app);
          return std::pair<std::pair<LayoutId, AnyElement>, AnimationState>({id, std::move(child)}, state);
        });
  }
  std::monostate prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels>, AnyElement& child, Window& window,
                          App& app) {
    child.prepaint(window, app);
    return {};
  }
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, AnyElement& child, std::monostate&,
             Window& window, App& app) {
    child.paint(window, app);
  }

 private:
  static void log_debug(const char* what) {
    constexpr std::string_view target = "zazi::animation::animable_element::animable_element";
    if (xlog::enabled(xlog::Level::Debug, target)) XLOG_DEBUG(target, what);
  }
};

template <class E>
AnimableElement<E> with_animation(E element, ElementId id, Animation animation,
                                  std::type_identity_t<std::function<E(E, float, Window&, App&)>> animate) {
  AnimableElement<E> out;
  out.element = std::move(element);
  out.element_id = std::move(id);
  out.animation = std::move(animation);
  out.animate = std::move(animate);
  return out;
}

}  // namespace zazi

XSTD_TYPE_NAME(zazi::AnimationState, "zazi::animation::animable_element::animation_state::AnimationState");
