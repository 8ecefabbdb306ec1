/*
 * Runs a tooltip cell against a headless window: a mouse move starts the delay, the test clock
 * carries it to the end, and the resulting content is then registered with the window.
 */
#include "zazi/window/tooltip_window.h"

#include <gtest/gtest.h>

#include "zazi/window/headless/window_test_support.h"

namespace zazi {
namespace {

using namespace std::chrono_literals;

TEST(WindowTooltip, ShowsThroughTheWindowAfterTheDelayAndIsRequestedEachFrame) {
  WindowTestApp t;
  AnyWindowHandle handle = t.open([](Window&, App&) {
    TestBox box;
    box.style = sized_style(100, 50);
    return AnyElement::make(std::move(box));
  });
  WindowTooltip cell = make_active_tooltip<AnyView>();
  std::optional<TooltipEnv<AnyView>> env;
  t.update_window(handle, [&](Window& w, App& app) {
    env = window_tooltip_env(
        w, [&](Window&, App&) { return std::optional(std::pair{AnyView::from(*t.view), false}); },
        [](Window&) { return true; }, [](Window&) { return true; });
    tooltip_on_mouse_move(cell, *env, DispatchPhase::Bubble, w, app);
  });
  // 499 ms is one short of the delay, so nothing may show yet; the next single millisecond
  // completes 500.
  t.t.advance_clock(499ms);
  EXPECT_FALSE(tooltip_content(cell).has_value());
  t.t.advance_clock(1ms);
  ASSERT_TRUE(tooltip_content(cell).has_value());
  t.update_window(handle, [&](Window& w, App&) {
    EXPECT_TRUE(w.dirty());  // the show task refreshed the window
    auto first = register_tooltip(cell, w);
    auto second = register_tooltip(cell, w);
    ASSERT_TRUE(first && second);
    // Registering the same cell twice must still give two ids, because an id belongs to the
    // request and not to the cell.
    EXPECT_NE(*first, *second);
    EXPECT_FALSE(tooltip_contains_mouse(*first, w));  // nothing painted yet
  });
}

}  // namespace
}  // namespace zazi
