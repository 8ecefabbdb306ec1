// gtest first: the Xlib headers define None.
#include <gtest/gtest.h>

#include "zazi/platform/linux/x11_frame_pacing.h"

namespace zazi {
namespace {

TEST(X11FramePacing, TheRefreshPeriodComesFromTheDisplaysModeOrSixtyHertz) {
  struct Case {
    double hz;
    std::int64_t period_us;
  };
  const Case cases[] = {
      {60.0, 16'666}, {59.94, 16'683}, {144.0, 6'944}, {240.0, 4'166},
      {0.0, 16'666},   // a mode without a dot clock
      {-1.0, 16'666},  // never a negative period
  };
  for (const Case& c : cases) {
    X11Display display(DisplayId{0}, "screen", {{0, 0}, {800, 600}}, {{0, 0}, {800, 600}}, 1.0f, c.hz, true);
    auto timing = X11FramePacer::timing_of(&display);
    EXPECT_EQ(timing.has_value(), c.hz > 0.0) << c.hz;
    EXPECT_EQ(refresh_interval(timing.value_or(DisplayTiming{})), std::chrono::microseconds(c.period_us)) << c.hz;
  }
  EXPECT_FALSE(X11FramePacer::timing_of(nullptr).has_value());
}

}  // namespace
}  // namespace zazi
