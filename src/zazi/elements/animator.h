#pragma once
// Animator: a small state machine that animates one element through named steps. It lives in an
// entity, so the current step and each step's start survive from frame to frame; the owner hands
// it a fresh element every frame and gets it back changed by the current step's scene. A finished
// scene's "complete" callable runs once per visit of its step.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "xlog/log.h"

#include "zazi/app/app.h"
#include "zazi/elements/easing.h"
#include "zazi/elements/element.h"

namespace zazi {

namespace detail {
// A step's debug form: its own debug_string, else its number.
template <class T>
std::string animator_debug(const T& value) {
  if constexpr (requires { debug_string(value); }) {
    return debug_string(value);
  } else if constexpr (std::is_enum_v<T>) {
    return std::to_string(static_cast<long long>(value));
  } else {
    return std::to_string(value);
  }
}
inline std::string animator_debug(const std::optional<Instant>& t) {
  if (!t) return "None";
  return "Some(" + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(t->time_since_epoch()).count()) +
         "ns)";
}
}  // namespace detail

template <class E>
struct AnimatorScene {
  std::optional<Instant> start_time;
  std::optional<std::chrono::nanoseconds> duration;  // absent or zero: finishes at once
  Easing easing = linear;
  std::function<void(E&, float, Window&, App&)> animate;
  std::function<void(E&, Window&, App&)> complete;
  bool completed = false;
  bool complete_ran = false;

  // Unlike AnimableElement, reaching the duration exactly completes the scene.
  void tick(E& element, Instant now, Window& window, App& app) {
    constexpr const char* kTarget = "zazi::animation::animator::animator_scene";
    if (xlog::enabled(xlog::Level::Debug, kTarget)) XLOG_DEBUG(kTarget, "start_time=" + detail::animator_debug(start_time));
    if (!start_time) start_time = now;
    float p = 1.0f;
    if (!duration || duration->count() == 0) {
      completed = true;
    } else if (!completed) {
      p = std::chrono::duration<float>(now - *start_time).count() / std::chrono::duration<float>(*duration).count();
      if (p >= 1.0f) {
        completed = true;
        p = 1.0f;
      }
    }
    const float eased = easing(p);
    if (animate) animate(element, eased, window, app);
    if (completed && complete && !complete_ran) {
      complete_ran = true;
      complete(element, window, app);
    }
  }
  void reset() {
    completed = false;
    complete_ran = false;
    start_time.reset();
  }
};

template <class Step, class E>
struct Animator {
  std::optional<E> element;
  std::unordered_map<Step, AnimatorScene<E>> scenes;
  std::function<std::optional<Step>(const Step&, App&)> next_step;
  bool auto_advance = false;
  std::optional<Step> current_step;

  void set_element(E e) { element = std::move(e); }

  // The element of this frame with the current scene applied; asks for the next frame while the
  // scene runs.
  AnyElement render(Window& window, App& app) {
    if (!element) return into_element(Empty{});
    E e = std::move(*element);
    element.reset();
    if (!current_step) return into_element(std::move(e));
    auto it = scenes.find(*current_step);
    if (it == scenes.end()) return into_element(std::move(e));
    it->second.tick(e, app.background_executor().now(), window, app);
    if (!it->second.completed)
      window.notify_view_next_frame();
    else if (auto_advance)
      advance(app);
    return into_element(std::move(e));
  }

  // Moves to the successor of the current step once its scene has completed.
  void advance(App& app) {
    if (!current_step || !next_step) return;
    std::optional<Step> next = next_step(*current_step, app);
    if (!next) return;
    constexpr const char* kTarget = "zazi::animation::animator::animator";
    if (xlog::enabled(xlog::Level::Debug, kTarget)) {
      XLOG_DEBUG(kTarget, "animator_step=" + detail::animator_debug(*current_step) +
                              ", next_animator_step=" + detail::animator_debug(*next));
    }
    if (auto it = scenes.find(*current_step); it != scenes.end()) {
      if (!it->second.completed) return;
      it->second.reset();
    }
    if (auto it = scenes.find(*next); it != scenes.end()) it->second.start_time = app.background_executor().now();
    current_step = next;
  }
};

}  // namespace zazi
