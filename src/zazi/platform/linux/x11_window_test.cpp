// Click counting, apart from the X server: presses with their times and places.
#include <gtest/gtest.h>

// After gtest: Xlib's None macro would rename one of its names.
#include "zazi/platform/linux/x11_window.h"

namespace zazi {
namespace {

using namespace std::chrono_literals;

// Presses in order, each with its button, its offset from the first press and its time after the
// previous press; the click count each one gets.
TEST(ClickTracker, CountsRepeatsOfOneButtonCloseInTimeAndPlace) {
  struct Press {
    MouseButton button;
    std::int32_t dx, dy;
    std::chrono::milliseconds after;
    std::uint32_t count;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
  };
  constexpr auto L = MouseButton::Left;
  constexpr auto R = MouseButton::Right;
  const Case cases[] = {
      {"double click", {{L, 0, 0, 1000ms, 1}, {L, 2, 0, 100ms, 2}}},
      {"triple click", {{L, 0, 0, 1000ms, 1}, {L, 0, 0, 100ms, 2}, {L, 1, 1, 100ms, 3}}},
      {"too slow", {{L, 0, 0, 1000ms, 1}, {L, 0, 0, 500ms, 1}}},
      {"just in time", {{L, 0, 0, 1000ms, 1}, {L, 0, 0, 499ms, 2}}},
      {"too far on x", {{L, 0, 0, 1000ms, 1}, {L, 5, 0, 100ms, 1}}},
      {"too far on y", {{L, 0, 0, 1000ms, 1}, {L, 0, -5, 100ms, 1}}},
      {"at the tolerance", {{L, 0, 0, 1000ms, 1}, {L, 4, -4, 100ms, 2}}},
      {"another button starts again", {{L, 0, 0, 1000ms, 1}, {L, 0, 0, 100ms, 2}, {R, 0, 0, 100ms, 1}}},
      {"back and forward count apart",
       {{MouseButton::Back, 0, 0, 1000ms, 1}, {MouseButton::Back, 0, 0, 100ms, 2}, {MouseButton::Forward, 0, 0, 100ms, 1}}},
      {"the window's first press", {{L, 0, 0, 0ms, 1}}},
      // Each press is measured from the one before, so a slow run of clicks restarts.
      {"count restarts after a pause", {{L, 0, 0, 1000ms, 1}, {L, 0, 0, 100ms, 2}, {L, 0, 0, 600ms, 1}, {L, 0, 0, 100ms, 2}}},
  };
  for (const Case& c : cases) {
    ClickTracker tracker;
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    tracker.last_click = now;  // as a new window does
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      const Press& p = c.presses[i];
      now += p.after;
      EXPECT_EQ(tracker.update(p.button, {100 + p.dx, 50 + p.dy}, now), p.count) << c.name << ", press " << i;
      EXPECT_EQ(tracker.current_count, p.count) << c.name;
    }
  }
}

}  // namespace
}  // namespace zazi
