/*
 * Checks the overlay placement arithmetic on plain numbers, with no window or element tree. A
 * table covers flipping, snapping, margins, insets and rounding from an origin of (0, 0). A second
 * test moves the overlay's origin away from zero, since only then do window and local anchors give
 * different results.
 */
#include "zazi/elements/overlay_placement.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

using geometry::px;

TEST(OverlayPlacementTest, Table) {
  struct Case {
    const char* name;
    OverlayPlacement placement;
    Size<Pixels> children;
    Size<Pixels> viewport;
    float inset;
    Point<Pixels> expected;  // the overlay's origin is (0, 0), so this is the box's origin
  };
  // The defaults give a flipping top-left placement, so a row names a corner or fit only where it
  // differs.
  auto at = [](float x, float y, Corner c = Corner::TopLeft, OverlayFitKind k = OverlayFitKind::SwitchAnchor) {
    OverlayPlacement p;
    p.anchor_position = Point<Pixels>{px(x), px(y)};
    p.anchor_corner = c;
    p.fit.kind = k;
    return p;
  };
  OverlayPlacement with_margin = at(790, 10, Corner::TopLeft, OverlayFitKind::SnapToWindowWithMargin);
  with_margin.fit.margins = {px(4), px(8), px(4), px(8)};
  // Both coordinates land on a half: 10.5 becomes 11, and 50 - 3.5 = 46.5 becomes 47.
  OverlayPlacement rounded = at(10.5f, 50, Corner::TopLeft, OverlayFitKind::SnapToWindow);
  rounded.offset = Point<Pixels>{px(0), px(-3.5f)};
  // In the first row the box would span 700 to 900, past 800; hung by its top-right corner it
  // spans 500 to 700 and fits. In the second, 150 to 350 and -50 to 150 both leave the 300 px
  // window, so the box moves to 300 - 200 = 100. With margins, the right edge may reach 800 - 8 =
  // 792, which puts the left at 692.
  const Case cases[] = {
      {"flips to the top-right corner when that fits", at(700, 50), {px(200), px(100)}, {px(800), px(600)}, 0,
       {px(500), px(50)}},
      {"no flip when neither side fits; the snap moves it", at(150, 50), {px(200), px(100)}, {px(300), px(600)}, 0,
       {px(100), px(50)}},
      {"snap keeps the client inset", at(605, 0, Corner::TopLeft, OverlayFitKind::SnapToWindow), {px(200), px(100)},
       {px(800), px(600)}, 10, {px(590), px(0)}},
      {"bottom-left flips to top-left", at(10, 30, Corner::BottomLeft), {px(50), px(100)}, {px(800), px(600)}, 0,
       {px(10), px(30)}},
      {"bottom-left snaps its top to the inset", at(10, 30, Corner::BottomLeft, OverlayFitKind::SnapToWindow),
       {px(50), px(100)}, {px(800), px(600)}, 6, {px(10), px(6)}},
      {"margins on the right", with_margin, {px(100), px(50)}, {px(800), px(600)}, 0, {px(692), px(10)}},
      {"offsets are rounded half away from zero", rounded, {px(10), px(10)}, {px(800), px(600)}, 0,
       {px(11), px(47)}},
  };
  for (const auto& c : cases) {
    Point<Pixels> got = overlay_children_offset(c.placement, {{px(0), px(0)}, {px(0), px(0)}}, c.children,
                                                c.viewport, px(c.inset));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(OverlayPlacementTest, ModesMeasureTheAnchorFromDifferentOrigins) {
  Bounds<Pixels> bounds{{px(100), px(200)}, {px(0), px(0)}};
  OverlayPlacement p;  // no anchor: the overlay's own origin in window mode, (0, 0) of it in local mode
  EXPECT_EQ(overlay_children_offset(p, bounds, {px(10), px(10)}, {px(800), px(600)}, px(0)), (Point<Pixels>{}));
  p.position_mode = OverlayPositionMode::Local;
  p.anchor_position = Point<Pixels>{px(5), px(6)};
  EXPECT_EQ(overlay_children_offset(p, bounds, {px(10), px(10)}, {px(800), px(600)}, px(0)),
            (Point<Pixels>{px(5), px(6)}));
  // The same anchor now counts from the window's origin, so the overlay's own origin is
  // subtracted: 5 - 100 = -95 and 6 - 200 = -194.
  p.position_mode = OverlayPositionMode::Window;
  EXPECT_EQ(overlay_children_offset(p, bounds, {px(10), px(10)}, {px(800), px(600)}, px(0)),
            (Point<Pixels>{px(-95), px(-194)}));
  // The differences are 95.5 - 100 = -4.5 and 196.5 - 200 = -3.5, so rounding halves upward would
  // give -4 and -3 instead.
  p.anchor_position = Point<Pixels>{px(95.5f), px(196.5f)};
  EXPECT_EQ(overlay_children_offset(p, bounds, {px(10), px(10)}, {px(800), px(600)}, px(0)),
            (Point<Pixels>{px(-5), px(-4)}))
      << "halves go away from zero";
}

}  // namespace
}  // namespace zazi
