// gtest first: the Xlib headers define None.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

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

// A rest looks at the heap only after resident memory grew by the step since the last look (or its
// lowest since), after the period, or when resident memory is unknown: a scroll or a blink at rest
// does not walk the heap at every rest.
TEST(X11FramePacing, ARestLooksAtTheHeapOnlyAfterResidentMemoryGrewOrAPeriodPassed) {
  using std::chrono::seconds;
  constexpr std::size_t kMiB = 1u << 20;
  struct Rest {
    int at_s;
    std::optional<std::size_t> resident_mib;
    bool looks;
    std::optional<std::size_t> after_mib;  // resident after the look (a trim gives some back)
  };
  const Rest rests[] = {
      {0, 100, true, 100},   // the first rest
      {1, 100, false, {}},   // unchanged
      {2, 103, false, {}},   // grew by less than the step
      {3, 104, true, 96},    // by the step since the last look; the trim gave memory back
      {4, 99, false, {}},    // above what the trim left, by less than the step
      {5, 95, false, {}},    // its lowest since
      {6, 99, true, 99},     // the step over that lowest
      {7, std::nullopt, true, std::nullopt},  // unknown
      {8, 99, false, {}},
      {16, 99, false, {}},
      {17, 99, true, 99},    // the period after the last look
  };
  HeapTrimLooks looks;
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  for (const Rest& rest : rests) {
    const auto now = start + seconds(rest.at_s);
    const std::optional<std::size_t> resident =
        rest.resident_mib ? std::optional(*rest.resident_mib * kMiB) : std::nullopt;
    EXPECT_EQ(looks.due(now, resident), rest.looks) << "at " << rest.at_s << " s";
    if (rest.looks) looks.looked(now, rest.after_mib ? std::optional(*rest.after_mib * kMiB) : std::nullopt);
  }
}

// A look that trimmed makes the next rest a second later look again, however little resident
// memory grew, as long as each look trims; one that does not goes back to the step and the period.
TEST(X11FramePacing, ARestLooksAgainSoonAfterALookThatTrimmed) {
  using std::chrono::milliseconds;
  constexpr std::size_t kMiB = 1u << 20;
  struct Rest {
    int at_ms;
    bool looks;
    bool trims;  // when it looks
  };
  const Rest rests[] = {
      {0, true, true},       // the first rest, which trims
      {500, false, false},   // within the second after it
      {1000, true, true},    // a second after a trim; it trims again
      {2000, true, false},   // and again, without a trim
      {3000, false, false},  // back to the period
      {11000, false, false},
      {12000, true, false},  // the period after the last look
  };
  HeapTrimLooks looks;
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  for (const Rest& rest : rests) {
    const auto now = start + milliseconds(rest.at_ms);
    EXPECT_EQ(looks.due(now, 100 * kMiB), rest.looks) << "at " << rest.at_ms << " ms";
    if (rest.looks) looks.looked(now, 100 * kMiB, rest.trims);
  }
}

// The look after a trim that was asked for (a long reply's last conversion landed) trims for far
// fewer freed bytes than the step, once: a trim that was not asked for, or no trim, goes back to it.
TEST(X11FramePacing, TheLookAfterAnAskedTrimTrimsForLessFreedMemoryOnce) {
  struct Look {
    const char* name;
    bool trimmed, asked;
    std::size_t next_step;
  };
  const Look looks_in_turn[] = {
      {"a trim at rest", true, false, HeapTrimLooks::kFreedStep},
      {"an asked trim", true, true, HeapTrimLooks::kFreedAfterAsked},
      {"the trim after it", true, false, HeapTrimLooks::kFreedStep},
      {"an asked trim again", true, true, HeapTrimLooks::kFreedAfterAsked},
      {"a look after it that did not trim", false, false, HeapTrimLooks::kFreedStep},
  };
  HeapTrimLooks looks;
  EXPECT_EQ(looks.freed_step(), HeapTrimLooks::kFreedStep) << "before any look";
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  int at_s = 0;
  for (const Look& l : looks_in_turn) {
    looks.looked(start + std::chrono::seconds(at_s++), std::size_t{100} << 20, l.trimmed, l.asked);
    EXPECT_EQ(looks.freed_step(), l.next_step) << l.name;
  }
  static_assert(HeapTrimLooks::kFreedAfterAsked * 8 <= HeapTrimLooks::kFreedStep);
}

TEST(X11FramePacing, ResidentMemoryIsReadAndFollowsWhatTheProcessTouches) {
  const std::optional<std::size_t> before = resident_bytes();
  ASSERT_TRUE(before.has_value());
  std::vector<char> touched(64u << 20, 1);
  const std::optional<std::size_t> after = resident_bytes();
  ASSERT_TRUE(after.has_value());
  EXPECT_GE(*after, *before + (48u << 20)) << "64 MiB touched";
  EXPECT_EQ(touched[touched.size() / 2], 1);
}

}  // namespace
}  // namespace zazi
