/*
 * Drives a tooltip through its phases with a clock the test advances by hand. A mouse move over
 * the element schedules the tooltip, 500 ms later the builder is asked for its content, and each
 * simulated draw then decides whether it stays. The fixture's fields stand for the outside world:
 * tests change them between steps, and the callbacks in `env` read them when called. Results are
 * read back as the phase in the cell and as counts of builds and refreshes.
 */
#include "zazi/input/tooltip.h"

#include <gtest/gtest.h>

#include <string>

#include "zazi/app/test_app.h"
#include "zazi/window/window.h"

namespace zazi {
namespace {

using namespace std::chrono_literals;
using geometry::Pixels;
using Tooltip = ActiveTooltip<std::string>;

// One element under test with a tooltip cell; the "window" is a bare record reached through
// `update` while `open` holds.
class TooltipTest : public ::testing::Test {
 protected:
  // The callbacks capture `this` and read the fields at call time, so a test can change the hover,
  // mouse or text after set-up and the next call sees it.
  void SetUp() override {
    env.build = [this](Window&, App&) -> std::optional<std::pair<std::string, bool>> {
      // Counted before the text is looked at, so a builder that yields no tooltip still counts as
      // asked.
      ++builds;
      if (!tooltip_text) return std::nullopt;
      return std::pair{*tooltip_text, hoverable};
    };
    env.hover_test = [this](Window&) { return over_element; };
    env.prepaint_hover_test = [this](Window&) { return over_element; };
    env.mouse_position = [this](Window&) { return mouse; };
    env.refresh = [this](Window&) { ++refreshes; };
    // A closed window reports an error and never runs the function, so whatever was to happen in
    // the window is skipped.
    env.update = [this](AsyncApp& cx, UniqueFunction<void(Window&, App&)> f) -> tl::expected<void, Error> {
      if (!open) return tl::unexpected(Error("window is released"));
      return cx.update([&](App& app) { f(window, app); });
    };
  }
  void move(DispatchPhase phase = DispatchPhase::Bubble) {
    t.update([&](App& app) { tooltip_on_mouse_move(cell, env, phase, window, app); });
  }
  // The window's drawing step: asks the shown tooltip whether it stays at these bounds.
  bool draw(TooltipBounds bounds = {{Pixels(100.0f), Pixels(100.0f)}, {Pixels(50.0f), Pixels(20.0f)}}) {
    auto content = tooltip_content(cell);
    if (!content) return false;
    // The check does more than answer: it may clear the cell or move it to another phase, so tests
    // look at phase() after draw().
    return t.update([&](App& app) { return (*content->check_visible)(bounds, window, app); });
  }
  // nullopt means that the cell holds no state at all: nothing is pending and nothing is shown.
  std::optional<TooltipPhase> phase() {
    auto s = cell->borrow();
    return *s ? std::optional((*s)->phase) : std::nullopt;
  }

  TestApp t;
  Window window;
  Tooltip cell = make_active_tooltip<std::string>();
  TooltipEnv<std::string> env;
  std::optional<std::string> tooltip_text = "Copy";
  bool hoverable = false;
  bool over_element = true;
  bool open = true;
  geometry::Point<Pixels> mouse{Pixels(10.0f), Pixels(10.0f)};
  int builds = 0;
  int refreshes = 0;
};

TEST_F(TooltipTest, ShowsAfterTheDelayWithoutRestartingOnFurtherMoves) {
  move();
  EXPECT_EQ(phase(), TooltipPhase::PendingShow);
  t.advance_clock(300ms);
  move();  // moving within the element does not restart the timer
  // 300 + 199 = 499 ms since the first move, one short of the delay. Had the second move restarted
  // the timer, the tooltip would not appear 1 ms later.
  t.advance_clock(199ms);
  EXPECT_EQ(phase(), TooltipPhase::PendingShow);
  t.advance_clock(1ms);
  EXPECT_EQ(phase(), TooltipPhase::Shown);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(refreshes, 1);
  auto content = tooltip_content(cell);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->view, "Copy");
  EXPECT_EQ(content->mouse_position, mouse);
}

TEST_F(TooltipTest, LeavingBeforeTheDelayCancelsIt) {
  move();
  t.advance_clock(400ms);
  over_element = false;
  move();
  EXPECT_EQ(phase(), std::nullopt);
  // Runs far past the 500 ms mark to show that the cancelled timer does not fire later.
  t.advance_clock(1s);
  EXPECT_EQ(builds, 0);
}

TEST_F(TooltipTest, ACaptureMoveAloneSchedulesNothing) {
  move(DispatchPhase::Capture);
  EXPECT_EQ(phase(), std::nullopt);
}

TEST_F(TooltipTest, ABuilderWithoutATooltipLeavesNoStateSoTheNextMoveSchedulesAgain) {
  tooltip_text.reset();
  move();
  t.advance_clock(500ms);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(phase(), std::nullopt);
  // No state was left behind, so this move counts as a first one.
  move();
  EXPECT_EQ(phase(), TooltipPhase::PendingShow);
}

TEST_F(TooltipTest, APlainTooltipGoesInTheFirstFrameItsElementIsNotHovered) {
  move();
  t.advance_clock(500ms);
  EXPECT_TRUE(draw());
  over_element = false;
  // No lingering for a plain tooltip: it is gone within this draw, without passing through
  // PendingHide.
  EXPECT_FALSE(draw());
  EXPECT_EQ(phase(), std::nullopt);
}

TEST_F(TooltipTest, APressHidesAPlainTooltipButNeverAHoverableOne) {
  move();
  t.advance_clock(500ms);
  check_active_tooltip(cell, env, window);
  EXPECT_EQ(phase(), std::nullopt);
  // Read by the builder at the next showing, so the same cell now gets a hoverable tooltip.
  hoverable = true;
  move();
  t.advance_clock(500ms);
  check_active_tooltip(cell, env, window);
  EXPECT_EQ(phase(), TooltipPhase::Shown);
}

TEST_F(TooltipTest, AHoverableTooltipLingersAndStaysWhileTheMouseIsInsideIt) {
  hoverable = true;
  move();
  t.advance_clock(500ms);
  over_element = false;
  mouse = {Pixels(150.0f), Pixels(120.0f)};  // the far corner of the painted tooltip: inside
  EXPECT_TRUE(draw());
  EXPECT_EQ(phase(), TooltipPhase::Shown);
  mouse = {Pixels(151.0f), Pixels(120.0f)};  // just outside
  // Still drawn while the hide is pending; leaving only starts the delay.
  EXPECT_TRUE(draw());
  EXPECT_EQ(phase(), TooltipPhase::PendingHide);
  t.advance_clock(400ms);
  mouse = {Pixels(120.0f), Pixels(110.0f)};  // back inside within the delay: it stays
  EXPECT_TRUE(draw());
  EXPECT_EQ(phase(), TooltipPhase::Shown);
  // Longer than the hide delay, so the timer started earlier must have been dropped when the mouse
  // came back.
  t.advance_clock(1s);
  EXPECT_EQ(phase(), TooltipPhase::Shown);
  mouse = {Pixels(0.0f), Pixels(0.0f)};
  draw();
  t.advance_clock(499ms);
  EXPECT_EQ(phase(), TooltipPhase::PendingHide);
  // Hiding by timer happens outside a draw, so it has to ask for one more refresh to take the
  // tooltip off the screen.
  int before = refreshes;
  t.advance_clock(1ms);
  EXPECT_EQ(phase(), std::nullopt);
  EXPECT_EQ(refreshes, before + 1);
}

// The timer fires, but `update` fails before the builder can run, so nothing moves the cell on
// from PendingShow.
TEST_F(TooltipTest, AClosedWindowKeepsThePendingState) {
  move();
  open = false;
  t.advance_clock(500ms);
  EXPECT_EQ(builds, 0);
  EXPECT_EQ(phase(), TooltipPhase::PendingShow);
}

}  // namespace
}  // namespace zazi
