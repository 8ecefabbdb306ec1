/*
 * Checks the progress arithmetic on fixed elapsed times, with no clock or window, then the builder
 * methods and the easing curves. The timing table uses the default linear easing, so raw and eased
 * progress must agree there; the later tests put a curve on top.
 */
#include "zazi/elements/animation.h"

#include <gtest/gtest.h>

#include <chrono>

#include "zazi/elements/easing.h"

namespace zazi {
namespace {

using namespace std::chrono_literals;

// One row of the table: the animation's settings, the time passed, and the expected progress
// before easing.
struct ProgressCase {
  const char* name;
  std::uint64_t duration_ms;
  bool repeat;
  bool ping_pong;
  std::chrono::nanoseconds elapsed;
  float t;
  bool done;
};

TEST(AnimationProgressTest, TimingTable) {
  const ProgressCase cases[] = {
      {"half way", 150, false, false, 75ms, 0.5f, false},
      {"exactly at the end is not done", 150, false, false, 150ms, 1.0f, false},
      {"one millisecond past the end is done", 150, false, false, 151ms, 1.0f, true},
      {"long past the end stays at one", 150, false, false, 10s, 1.0f, true},
      {"start", 150, false, false, 0ms, 0.0f, false},
      {"repeat wraps", 1200, true, false, 1500ms, 0.25f, false},
      {"ping-pong on the way back", 1000, true, true, 1250ms, 0.75f, false},
      {"ping-pong on the next way out", 1000, true, true, 2250ms, 0.25f, false},
      {"ping-pong is ignored without repeat", 1000, false, true, 1250ms, 1.0f, true},
  };
  for (const auto& c : cases) {
    Animation a = animation_new().with_duration_ms(c.duration_ms);
    // Set directly because with_repeat and with_ping_pong can only switch a flag on, while the
    // rows also need false.
    a.repeat = c.repeat;
    a.ping_pong = c.ping_pong;
    AnimationProgress p = animation_progress(a, c.elapsed);
    // A tolerance is needed because the wrap keeps the rounding of the float division: 1500 / 1200
    // is 1.25, which leaves about 0.25.
    EXPECT_NEAR(p.t, c.t, 1e-5f) << c.name;
    EXPECT_EQ(p.done, c.done) << c.name;
    EXPECT_FLOAT_EQ(p.eased, p.t) << c.name << ": linear easing by default";
  }
}

TEST(AnimationProgressTest, EasingRunsAfterTheWrap) {
  Animation a = animation_new().with_duration_ms(1000).with_repeat().with_easing([](float x) { return x * x; });
  // 1500 ms is 1.5 passes, wrapped to 0.5 and squared to 0.25, the same value as 500 ms into the
  // first pass.
  EXPECT_NEAR(animation_progress(a, 1500ms).eased, 0.25f, 1e-5f);
  EXPECT_NEAR(animation_progress(a, 500ms).eased, 0.25f, 1e-5f);
}

TEST(AnimationProgressTest, DurationFromMilliseconds) {
  Animation a = animation_new();
  EXPECT_FALSE(a.duration.has_value());
  EXPECT_FALSE(a.repeat);
  EXPECT_FALSE(a.ping_pong);
  a = std::move(a).with_duration_ms(1250);
  EXPECT_EQ(*a.duration, 1250ms);
  // Split as 1 whole second plus 250,000,000 ns, which adds up to 1.25.
  EXPECT_FLOAT_EQ(duration_seconds_f32(*a.duration), 1.25f);
}

TEST(EasingTest, Curves) {
  EXPECT_FLOAT_EQ(ease_in_sine(0.0f), 0.0f);
  EXPECT_NEAR(ease_in_sine(1.0f), 1.0f, 1e-6f);
  // Half way along a sine ease-in is 1 - cos(pi / 4), about 0.2929.
  EXPECT_NEAR(ease_in_sine(0.5f), 0.2929f, 1e-4f);
  // The toast curve: only the y control points decide the value.
  CubicBezierY toast = cubic_bezier_y(0.4f, 0.0f, 0.2f, 1.0f);
  EXPECT_FLOAT_EQ(toast.x1, 0.4f);
  EXPECT_FLOAT_EQ(toast.x2, 0.2f);
  EXPECT_FLOAT_EQ(toast.y1, 0.0f);
  EXPECT_FLOAT_EQ(toast.y2, 1.0f);
  // With y points 0 and 1 the curve at 0.5 is 3 * 0.5 * 0.25 + 0.125 = 0.5.
  EXPECT_FLOAT_EQ(toast(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(toast(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(toast(1.0f), 1.0f);
  // Only the x points differ from toast. If they counted, the two curves would part at 0.25.
  CubicBezierY other_x = cubic_bezier_y(0.9f, 0.0f, 0.9f, 1.0f);
  EXPECT_FLOAT_EQ(other_x(0.25f), toast(0.25f));
  // As an animation's easing.
  Animation a = animation_new().with_duration_ms(150).with_easing(toast);
  // 75 of 150 ms is 0.5 before easing, and toast maps 0.5 to itself.
  EXPECT_FLOAT_EQ(animation_progress(a, 75ms).eased, 0.5f);
}

}  // namespace
}  // namespace zazi
