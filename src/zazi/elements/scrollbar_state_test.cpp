/*
 * Checks the thumb geometry and the pointer reactions against a fake source, without a window or
 * an app. The table tests cover both conversions, from offset to thumb and from pointer to offset,
 * including their limits. The interaction tests share a fixture whose rectangles are computed once
 * at offset zero and then stay put, as they do for listeners between two paints, so a thumb that
 * has scrolled away is still hit at its old place.
 */
#include "zazi/elements/scrollbar_state.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

using geometry::px;

Bounds<Pixels> rect(float x, float y, float w, float h) { return {{px(x), px(y)}, {px(w), px(h)}}; }

// A vertical source with a viewport of `viewport` px and `max` px to scroll, counting drag calls.
class FakeSource final : public ScrollSource {
 public:
  FakeSource(float viewport, float max, float offset = 0) : viewport_(viewport), max_(max), offset_{px(0), px(offset)} {}
  Size<Pixels> max_offset() const override { return {px(0), px(max_)}; }
  // The offset is stored as given, with no clamping, so a test sees exactly what the code under
  // test computed.
  void set_offset(Point<Pixels> p) override { offset_ = p; }
  Point<Pixels> offset() const override { return offset_; }
  Bounds<Pixels> viewport() const override { return rect(0, 0, 50, viewport_); }
  void drag_started() override { ++started; }
  void drag_ended() override { ++ended; }
  std::string debug_string() const override { return "FakeSource"; }
  int started = 0;
  int ended = 0;

 private:
  float viewport_, max_;
  Point<Pixels> offset_;
};

struct ThumbCase {
  const char* name;
  float viewport, max, offset;
  // Empty means that no thumb may be produced.
  std::optional<Thumb> expected;
};

TEST(ScrollbarThumbTest, Table) {
  // In the rows with 900 px to scroll the proportional length is 100 * 100 / 1000 = 10 px, so the
  // 25 px minimum applies and 75 px of travel remain. With 100 px to scroll it is 50 px, above the
  // minimum. A 20 px viewport cannot hold the 25 px minimum.
  const ThumbCase cases[] = {
      {"minimum length, half way", 100, 900, -450, Thumb{0.375f, 0.625f}},
      {"unscrolled", 100, 900, 0, Thumb{0.0f, 0.25f}},
      {"offset beyond the end draws as the end", 100, 900, -5000, Thumb{0.75f, 1.0f}},
      {"positive offset draws as the start", 100, 900, 40, Thumb{0.0f, 0.25f}},
      {"proportional length", 100, 100, -100, Thumb{0.5f, 1.0f}},
      {"nothing to scroll", 100, 0, 0, std::nullopt},
      {"empty viewport", 0, 100, 0, std::nullopt},
      {"minimum thumb longer than the viewport", 20, 100, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    FakeSource source(c.viewport, c.max, c.offset);
    auto thumb = scrollbar_thumb(source, Axis::Vertical);
    // A fatal assertion is needed here, because the lines below read the expected value whenever a
    // thumb exists.
    ASSERT_EQ(thumb.has_value(), c.expected.has_value()) << c.name;
    if (!thumb) continue;
    EXPECT_FLOAT_EQ(thumb->start, c.expected->start) << c.name;
    EXPECT_FLOAT_EQ(thumb->end, c.expected->end) << c.name;
  }
}

TEST(ScrollbarGeometryTest, TrackAndThumbOfAVerticalBar) {
  Bounds<Pixels> bar = rect(300, 0, 12, 200);
  // Of the 200 px, 5 are taken off in front and 15 behind, which leaves 180 starting at y = 5.
  EXPECT_EQ(scrollbar_track(bar, Axis::Vertical), rect(300, 5, 12, 180));
  // The start is 5 + 180 * 0.5 = 95, the length 180 * 0.25 = 45 and the thickness 12 / 1.5 = 8.
  // The thumb keeps the bar's own x, so the spare 4 px are on its right.
  EXPECT_EQ(scrollbar_thumb_bounds(bar, Axis::Vertical, Thumb{0.5f, 0.75f}), rect(300, 95, 8, 45));
  EXPECT_EQ(scrollbar_track(rect(0, 100, 200, 12), Axis::Horizontal), rect(5, 100, 180, 12));
  EXPECT_EQ(scrollbar_thumb_bounds(rect(0, 100, 200, 12), Axis::Horizontal, Thumb{0.0f, 0.5f}), rect(5, 100, 90, 8));
}

struct DragCase {
  const char* name;
  float pointer_y;
  // Distance from the thumb's leading edge to the pointer; when empty, half the thumb's length is
  // used.
  std::optional<float> grab;
  float track_len;
  float expected;
};

TEST(ScrollbarGeometryTest, ThumbDragOffsetTable) {
  // Track from y = 5, thumb 20 px, 400 px to scroll.
  const DragCase cases[] = {
      {"centred on the pointer", 55, std::nullopt, 180, -100},
      {"grabbed at its top", 45, 0.0f, 180, -100},
      {"past the end stops at the maximum", 1000, 5.0f, 180, -400},
      {"before the start stops at zero", -50, 5.0f, 180, 0},
      {"track no longer than the thumb gives zero", 60, std::nullopt, 20, 0},
  };
  // The first four rows have 180 - 20 = 160 px of room. Grabbed at its top, the thumb starts at 45
  // - 5 = 40, a quarter of the room and so 100 of 400 px. At pointer 1000 the position 990 is cut
  // to 160, the full scroll. In the last row the track equals the thumb, so there is no room to
  // divide by.
  for (const auto& c : cases) {
    Bounds<Pixels> track = rect(0, 5, 12, c.track_len);
    // The pointer's x has no influence on a vertical bar.
    Pixels out = thumb_drag_offset(track, px(20), Axis::Vertical, {px(3), px(c.pointer_y)}, {px(0), px(400)},
                                   c.grab ? std::optional<Pixels>(px(*c.grab)) : std::nullopt);
    EXPECT_FLOAT_EQ(out.value, c.expected) << c.name;
  }
}

// A 200 px bar over a 100 px viewport with 300 px to scroll: the thumb covers the track's first quarter.
struct BarFixture {
  // Must stay declared before state, whose initializer uses it; members are initialized in the
  // order of their declaration.
  std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>(100, 300);
  ScrollbarState state = new_scrollbar_state(source);
  ScrollbarGeometry g;
  BarFixture() {
    g.axis = Axis::Vertical;
    g.bar = rect(100, 0, 12, 200);
    g.track = scrollbar_track(g.bar, g.axis);
    // The thumb can be dereferenced unchecked: view and scroll range are not zero, and the 25 px
    // thumb fits the 100 px viewport.
    g.thumb = scrollbar_thumb_bounds(g.bar, g.axis, *scrollbar_thumb(*source, g.axis));
  }
  ThumbState thumb() const { return *state.thumb_state->borrow(); }
};

TEST(ScrollbarInteractionTest, PressOnTheThumbStartsADragWithoutMoving) {
  BarFixture f;
  // A quarter of the 180 px track is 45 px, so the thumb covers y from 5 to 50.
  EXPECT_EQ(f.g.thumb, rect(100, 5, 8, 45));
  EXPECT_TRUE(scrollbar_press(f.state, f.g, {px(104), px(15)}));
  // The press at y = 15 is 10 px below the thumb's top at 5, and that distance is kept as the
  // grab.
  EXPECT_EQ(f.thumb(), ThumbState(ThumbDragging{px(10)}));
  EXPECT_EQ(f.source->started, 1);
  EXPECT_EQ(f.source->offset().y, px(0));
  // Moving with the left button drags, keeping the grab point under the pointer.
  auto r = scrollbar_move(f.state, f.g, {px(104), px(82.5f)}, true, true);
  EXPECT_TRUE(r.dragged);
  EXPECT_FLOAT_EQ(f.source->offset().y.value, -150.0f);  // p = 82.5 − 5 − 10 = 67.5 of 135
  // Release over the thumb's old rectangle leaves it hovered and ends the drag once.
  EXPECT_TRUE(scrollbar_release(f.state, f.g, {px(104), px(20)}));
  // At the new offset the thumb would be painted from 72.5 on, yet y = 20 counts as hovering
  // because the fixture's rectangle has not been recomputed.
  EXPECT_EQ(f.thumb(), ThumbState(ThumbHovered{}));
  EXPECT_EQ(f.source->ended, 1);
  // The state is Hovered by now, so this second release has no drag to end and the source's count
  // stays at 1.
  EXPECT_FALSE(scrollbar_release(f.state, f.g, {px(104), px(150)}));
  EXPECT_EQ(f.thumb(), ThumbState(ThumbIdle{}));
  EXPECT_EQ(f.source->ended, 1);
}

TEST(ScrollbarInteractionTest, PressOnTheTrackCentresTheThumb) {
  BarFixture f;
  // A sideways offset is set first to show that a press on a vertical bar replaces y and leaves x
  // alone.
  f.source->set_offset({px(-7), px(0)});
  EXPECT_TRUE(scrollbar_press(f.state, f.g, {px(104), px(95)}));
  // p = 95 − 5 − 22.5 = 67.5 of 135 → half of 300.
  EXPECT_EQ(f.source->offset(), (Point<Pixels>{px(-7), px(-150)}));
  // A jump on the track does not start a drag, so the thumb state is untouched.
  EXPECT_EQ(f.thumb(), ThumbState(ThumbIdle{}));
  EXPECT_FALSE(scrollbar_press(f.state, f.g, {px(50), px(95)})) << "outside the bar";
}

TEST(ScrollbarInteractionTest, DragWithoutItsMouseUpEndsOnTheNextButtonlessMove) {
  BarFixture f;
  scrollbar_press(f.state, f.g, {px(104), px(15)});
  // The pointer is far from the thumb, so the abandoned drag ends in Idle and not in Hovered.
  auto r = scrollbar_move(f.state, f.g, {px(400), px(400)}, false, false);
  EXPECT_TRUE(r.drag_ended);
  EXPECT_FALSE(r.dragged);
  EXPECT_EQ(f.thumb(), ThumbState(ThumbIdle{}));
  EXPECT_EQ(f.source->ended, 1);
  // A move with another button held while dragging changes nothing.
  scrollbar_press(f.state, f.g, {px(104), px(15)});
  // The left button is up, which rules out dragging, while the other button rules out the hover
  // update that would end the drag.
  r = scrollbar_move(f.state, f.g, {px(104), px(100)}, false, true);
  EXPECT_FALSE(r.dragged);
  EXPECT_FALSE(r.drag_ended);
  EXPECT_TRUE(f.state.is_dragging());
}

TEST(ScrollbarInteractionTest, HoverFollowsThePointerWithoutButtons) {
  BarFixture f;
  scrollbar_move(f.state, f.g, {px(100), px(5)}, false, false);  // the thumb's corner: inclusive
  EXPECT_EQ(f.thumb(), ThumbState(ThumbHovered{}));
  // One pixel below the thumb's bottom edge at 50.
  scrollbar_move(f.state, f.g, {px(100), px(51)}, false, false);
  EXPECT_EQ(f.thumb(), ThumbState(ThumbIdle{}));
  // Hover changes go through the same setter as drags but must not be reported to the source as a
  // drag's end.
  EXPECT_EQ(f.source->ended, 0);
}

TEST(ScrollbarInteractionTest, WheelScrollsOnlyOverTheBar) {
  BarFixture f;
  // This point is the bar's bottom right corner, which still counts as inside.
  EXPECT_TRUE(scrollbar_wheel(f.state, f.g, {px(112), px(200)}, {px(0), px(-30)}));
  EXPECT_EQ(f.source->offset().y, px(-30));
  // The point lies over the viewport but left of the bar at x = 100, so the wheel is left to the
  // content and the offset keeps its value.
  EXPECT_FALSE(scrollbar_wheel(f.state, f.g, {px(20), px(20)}, {px(0), px(-30)}));
  EXPECT_EQ(f.source->offset().y, px(-30));
}

}  // namespace
}  // namespace zazi
