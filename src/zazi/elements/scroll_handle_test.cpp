/*
 * Tests the scroll handle without an element or window by writing viewport, overflow and child
 * bounds straight into its state, as a prepaint would. Requests are then applied and the resulting
 * offset is compared with exact values. Separate tests cover sharing between copies, the limit and
 * clamp functions, and debug logging. Borrows of the state are kept in short scopes, because the
 * handle's own methods borrow it again.
 */
#include "zazi/elements/scroll_handle.h"

#include <gtest/gtest.h>

#include <string>

#include "xlog/log.h"
#include "xlog/test_capture.h"

namespace zazi {
namespace {

using geometry::px;

Bounds<Pixels> rect(float x, float y, float w, float h) { return {{px(x), px(y)}, {px(w), px(h)}}; }

TEST(ScrollHandleTest, NewHandleIsEmpty) {
  ScrollHandle h = new_scroll_handle();
  EXPECT_EQ(h.offset(), (Point<Pixels>{}));
  EXPECT_EQ(h.bounds(), rect(0, 0, 0, 0));
  EXPECT_EQ(h.max_offset(), (Size<Pixels>{}));
  EXPECT_EQ(h.as_source()->content_size(), (Size<Pixels>{}));
}

// Checks both ways in: a write through one copy of the handle, and a write straight to the offset
// cell, are seen by the other copy.
TEST(ScrollHandleTest, CopiesShareOneOffsetCell) {
  ScrollHandle a;
  ScrollHandle b = a;
  b.set_offset({px(0), px(-10000)});
  EXPECT_EQ(a.offset().y, px(-10000)) << "set_offset does not clamp";
  OffsetCell element_cell = a.offset_cell();
  *element_cell->borrow_mut() = {px(-3), px(-4)};
  EXPECT_EQ(b.offset(), (Point<Pixels>{px(-3), px(-4)}));
}

// One handle state with a 100 px tall viewport at y = 0 and children of 40 px stacked from y = 0.
struct ScrollToItemFixture {
  ScrollHandle handle;
  explicit ScrollToItemFixture(Point<Overflow> overflow, std::size_t children = 6) {
    // The borrow ends with the constructor, leaving the state free for the calls a test makes
    // next.
    auto s = handle.state().borrow_mut();
    s->bounds = rect(0, 0, 100, 100);
    s->overflow = overflow;
    for (std::size_t i = 0; i < children; ++i) s->child_bounds.push_back(rect(0, 40.0f * i, 100, 40));
  }
};

// One request: the offset before it, the child asked for, and the vertical offset expected after
// it is applied.
struct ScrollToItemCase {
  const char* name;
  Point<Overflow> overflow;
  float start_y;
  std::size_t index;
  ScrollStrategy strategy;
  float expected_y;
};

TEST(ScrollHandleTest, ScrollToItemTable) {
  const Point<Overflow> scroll_y{Overflow::Visible, Overflow::Scroll};
  const Point<Overflow> visible{Overflow::Visible, Overflow::Visible};
  // Child i spans 40i to 40i + 40 before scrolling. Child 3 ends at 160, so showing it in 100 px
  // takes -60. Child 1 under an offset of -120 starts at -80, so its top is aligned at -40. Child
  // 2 under -20 ends at exactly 100, which counts as inside.
  const ScrollToItemCase cases[] = {
      {"first-visible below the viewport aligns the bottom", scroll_y, 0, 3, ScrollStrategy::FirstVisible, -60},
      {"first-visible above the viewport aligns the top", scroll_y, -120, 1, ScrollStrategy::FirstVisible, -40},
      {"first-visible already inside does not move", scroll_y, -40, 2, ScrollStrategy::FirstVisible, -40},
      {"touching the bottom edge exactly does not move", scroll_y, -20, 2, ScrollStrategy::FirstVisible, -20},
      {"first-visible needs overflow scroll", visible, 0, 4, ScrollStrategy::FirstVisible, 0},
      {"top moves even with visible overflow", visible, 0, 4, ScrollStrategy::Top, -160},
      {"top on a scrolling axis", scroll_y, -10, 0, ScrollStrategy::Top, 0},
  };
  for (const auto& c : cases) {
    // A fresh handle per row keeps one row's offset or request from leaking into the next.
    ScrollToItemFixture f(c.overflow);
    f.handle.set_offset({px(0), px(c.start_y)});
    f.handle.scroll_to_item(c.index, c.strategy);
    f.handle.apply_scroll_to_item();
    EXPECT_EQ(f.handle.offset().y, px(c.expected_y)) << c.name;
    // The request must be gone in the rows where the offset stayed the same too.
    EXPECT_FALSE(f.handle.state().borrow()->active_item.has_value()) << c.name;
  }
}

TEST(ScrollHandleTest, TallChildIsAlignedByItsBottom) {
  ScrollHandle h;
  {
    // The inner block releases the mutable borrow before scroll_to_item takes its own.
    auto s = h.state().borrow_mut();
    s->bounds = rect(0, 0, 100, 100);
    s->overflow = {Overflow::Visible, Overflow::Scroll};
    s->child_bounds = {rect(0, 50, 100, 300)};
  }
  h.scroll_to_item(0, ScrollStrategy::FirstVisible);
  h.apply_scroll_to_item();
  // The child spans 50 to 350. Its top is already inside the view, so only the bottom check
  // applies: 100 - 350 = -250, which leaves the top out of sight.
  EXPECT_EQ(h.offset().y, px(-250));
}

TEST(ScrollHandleTest, HorizontalAxisOnlyWithScrollOverflow) {
  for (Overflow ox : {Overflow::Visible, Overflow::Scroll}) {
    ScrollHandle h;
    {
      auto s = h.state().borrow_mut();
      s->bounds = rect(0, 0, 100, 100);
      s->overflow = {ox, Overflow::Visible};
      s->child_bounds = {rect(150, 0, 50, 10)};
    }
    // Top is used on purpose: it governs the vertical axis only, so the horizontal result depends
    // on the overflow alone.
    h.scroll_to_item(0, ScrollStrategy::Top);
    h.apply_scroll_to_item();
    // The child's right edge is at 200 in a view 100 wide, hence 100 - 200 = -100.
    EXPECT_EQ(h.offset().x, ox == Overflow::Scroll ? px(-100) : px(0));
  }
}

TEST(ScrollHandleTest, OutOfRangeRequestWaitsForChildren) {
  // Three children have indices 0 to 2, so a request for index 5 cannot be met yet.
  ScrollToItemFixture f({Overflow::Visible, Overflow::Scroll}, 3);
  f.handle.scroll_to_item(5, ScrollStrategy::Top);
  f.handle.apply_scroll_to_item();
  // The request survives and the offset is untouched, so a later call can try again.
  EXPECT_TRUE(f.handle.state().borrow()->active_item.has_value());
  EXPECT_EQ(f.handle.offset().y, px(0));
  // Each statement takes and drops its own borrow, so none is held when the request is applied
  // below.
  f.handle.state().borrow_mut()->child_bounds.push_back(rect(0, 120, 100, 40));
  f.handle.state().borrow_mut()->child_bounds.push_back(rect(0, 160, 100, 40));
  f.handle.state().borrow_mut()->child_bounds.push_back(rect(0, 200, 100, 40));
  // Index 5 now exists with its top at 200, so the same request goes through without being made
  // again.
  f.handle.apply_scroll_to_item();
  EXPECT_FALSE(f.handle.state().borrow()->active_item.has_value());
  EXPECT_EQ(f.handle.offset().y, px(-200));
}

// A new handle has an empty viewport and visible overflow. FirstVisible needs scroll overflow to
// act, while Top works from the child's position alone: 0 - 30 = -30.
TEST(ScrollHandleTest, FirstFrameRequestOnlyMovesWithTop) {
  for (ScrollStrategy s : {ScrollStrategy::FirstVisible, ScrollStrategy::Top}) {
    ScrollHandle h;
    h.state().borrow_mut()->child_bounds = {rect(0, 30, 10, 10)};
    h.scroll_to_item(0, s);
    h.apply_scroll_to_item();
    EXPECT_EQ(h.offset().y, s == ScrollStrategy::Top ? px(-30) : px(0));
  }
}

struct MaxOffsetCase {
  const char* name;
  float content_h, bounds_h, border_top, border_bottom;
  float expected;
};

TEST(ScrollMathTest, MaxOffsetTable) {
  // The result is borders plus content minus box: 1 + 1 + 500 - 200 = 302. A shorter content gives
  // -100, which becomes 0.
  const MaxOffsetCase cases[] = {
      {"content taller than the box", 500, 200, 0, 0, 300},
      {"content shorter than the box", 100, 200, 0, 0, 0},
      {"0.004 rounds to 0", 200.004f, 200, 0, 0, 0},
      {"0.006 rounds to 0.01", 200.006f, 200, 0, 0, 0.01f},
      {"borders add to the maximum", 500, 200, 1, 1, 302},
      {"NaN counts as 0", NAN, 200, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Edges are listed top, right, bottom, left. Content and box share a width of 10, so the
    // horizontal limit stays 0 in each row.
    auto m = max_scroll_offset({px(10), px(c.content_h)}, {px(10), px(c.bounds_h)},
                               {px(c.border_top), px(0), px(c.border_bottom), px(0)});
    EXPECT_FLOAT_EQ(m.height.value, c.expected) << c.name;
    // Negative zero equals zero in the comparison above, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(m.height.value)) << c.name;
    EXPECT_EQ(m.width, px(0)) << c.name;
  }
}

TEST(ScrollMathTest, ClampTable) {
  Size<Pixels> max{px(20), px(300)};
  EXPECT_EQ(clamp_offset({px(0), px(-1000)}, max, false).y, px(-300));
  EXPECT_EQ(clamp_offset({px(0), px(50)}, max, false).y, px(0));
  EXPECT_EQ(clamp_offset({px(-7), px(-120)}, max, false), (Point<Pixels>{px(-7), px(-120)}));
  // The vertical offset of -10 is within range but still goes to the end at -300, while -70 is
  // merely clamped to -20.
  EXPECT_EQ(clamp_offset({px(-70), px(-10)}, max, true), (Point<Pixels>{px(-20), px(-300)}));
  // With nothing to scroll the range shrinks to zero, and any offset ends there.
  EXPECT_EQ(clamp_offset({px(-5), px(-5)}, {}, false).y.value, 0.0f);
}

TEST(ScrollHandleTest, SetOffsetLogsOnlyAtDebug) {
  ScrollHandle h;
  {
    // This capture must end before the next one starts, hence the block around it.
    xlog::testing::LogCapture capture("error");
    h.set_offset({px(1), px(2)});
    EXPECT_TRUE(capture.lines().empty());
  }
  // The filter names the handle's own log target, so the test also pins that string.
  xlog::testing::LogCapture debug("zazi::components::scroll::scroll_handle=debug");
  h.set_offset({px(1), px(2)});
  EXPECT_EQ(debug.messages("DEBUG"), std::vector<std::string>{"set_offset, position=Point { x: 1 px, y: 2 px }"});
}

}  // namespace
}  // namespace zazi
