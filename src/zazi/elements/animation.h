#pragma once
// An animation's length and shape, and the progress it has at a given elapsed time.
#include <chrono>
#include <optional>

#include "zazi/elements/easing.h"

namespace zazi {

struct Animation {
  std::optional<std::chrono::nanoseconds> duration;
  Easing easing = linear;
  bool repeat = false;
  bool ping_pong = false;  // read only when repeating

  Animation&& with_repeat() && {
    repeat = true;
    return std::move(*this);
  }
  Animation&& with_ping_pong() && {
    ping_pong = true;
    return std::move(*this);
  }
  Animation&& with_duration_ms(std::uint64_t ms) && {
    duration = std::chrono::milliseconds(ms);
    return std::move(*this);
  }
  Animation&& with_easing(Easing e) && {
    easing = std::move(e);
    return std::move(*this);
  }
};

inline Animation animation_new() { return Animation{}; }

struct AnimationProgress {
  float t = 0.0f;      // before easing
  float eased = 0.0f;  // after easing
  bool done = false;
};

// Progress after `elapsed`, as seconds in f32 on both sides. A non-repeating animation is done only
// once strictly past its duration (at exactly the duration it shows t = 1 and is still running).
// Requires a duration.
AnimationProgress animation_progress(const Animation& animation, std::chrono::nanoseconds elapsed);

// f32 seconds of a duration: whole seconds plus nanoseconds / 1e9.
float duration_seconds_f32(std::chrono::nanoseconds d) noexcept;

}  // namespace zazi
