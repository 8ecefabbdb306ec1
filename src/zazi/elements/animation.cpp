/*
 * Turns elapsed time into raw progress, which is then held at 1, wrapped or folded back once past
 * the end, and eased last.
 */
#include "zazi/elements/animation.h"

#include <cmath>

namespace zazi {

float duration_seconds_f32(std::chrono::nanoseconds d) noexcept {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
  auto nanos = (d - secs).count();
  return static_cast<float>(secs.count()) + static_cast<float>(nanos) / 1e9f;
}

AnimationProgress animation_progress(const Animation& animation, std::chrono::nanoseconds elapsed) {
  float p = duration_seconds_f32(elapsed) / duration_seconds_f32(*animation.duration);
  AnimationProgress out;
  // Exactly 1 lands here even when repeating, so the first pass shows its end value, whereas p = 2
  // wraps to 0.
  if (p <= 1.0f) {
    out.t = p;
  } else if (!animation.repeat) {
    out.t = 1.0f;
    out.done = true;
  } else if (animation.ping_pong) {
    // The period is two passes: p = 1.25 folds back to 0.75, and p = 2.25 wraps to 0.25.
    out.t = std::fmod(p, 2.0f);
    if (out.t > 1.0f) out.t = 2.0f - out.t;
  } else {
    out.t = std::fmod(p, 1.0f);
  }
  out.eased = animation.easing(out.t);
  return out;
}

}  // namespace zazi
