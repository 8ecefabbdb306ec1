/*
 * Checks the placement arithmetic as plain functions, with no window opened. A table of cases
 * builds an overlay placement from a press point or a trigger's bounds plus a slide, lets the
 * overlay's own offset function place content of a given size, and compares the resulting top-left
 * corner exactly. The other tests cover how a centred width is clamped and what the anchor
 * constructors and the debug text produce.
 */
#include "headless/components/popper/popper_anchor.h"

#include <gtest/gtest.h>

namespace headless {
namespace {

using geometry::Bounds;
using geometry::Point;
using geometry::Size;

// Serves as the base rem for slides and as the current rem for widths. A slide at rem 16 is 5 × 16
// ÷ 16 = 5 px, and at rem 32 it is 10 px.
const Pixels kRem(16.0f);

Point<Pixels> pt(float x, float y) { return {Pixels(x), Pixels(y)}; }

// Where the content's top-left lands in a window of `viewport`, as the overlay places it.
Point<Pixels> placed(const zazi::OverlayPlacement& placement, Size<Pixels> content, Size<Pixels> viewport) {
  return zazi::overlay_children_offset(placement, Bounds<Pixels>{}, content, viewport, Pixels(0.0f));
}

struct PlacementCase {
  const char* name;
  zazi::OverlayPlacement placement;
  Size<Pixels> content;
  Size<Pixels> viewport;
  Point<Pixels> origin;
};

TEST(PopperAnchor, Placements) {
  const Size<Pixels> small{Pixels(40), Pixels(20)};
  const Size<Pixels> window{Pixels(400), Pixels(300)};
  // Spans x 10 to 60 and y 10 to 30. For a right-aligned drop-down the content's top-right corner
  // hangs from (60, 30): 60 − 40 gives x 20, and 30 + 5 gives y 35.
  const Bounds<Pixels> trigger{pt(10, 10), {Pixels(50), Pixels(20)}};
  auto slide = [](Corner c, float rem) { return popper_slide_offset(c, Pixels(rem), kRem); };
  // A bottom corner's slide points up, so trigger placement has to reverse it for a drop-down to
  // land below, while a press uses it as it is: 50 − 5 − 20 = 25. For oversized content the
  // top-left margin wins, since fitting the right edge would put x at 400 − 8 − 500 = −108.
  const PlacementCase cases[] = {
      {"right press, top-left corner 5 px below",
       popper_position_placement(pt(100, 50), Corner::TopLeft, slide(Corner::TopLeft, 16)), small, window, pt(100, 55)},
      {"right press, bottom-right corner 5 px above",
       popper_position_placement(pt(100, 50), Corner::BottomRight, slide(Corner::BottomRight, 16)), small, window,
       pt(60, 25)},
      {"drop-down 5 px under the trigger",
       popper_trigger_placement(trigger, Corner::BottomLeft, slide(Corner::BottomLeft, 16)), small, window, pt(10, 35)},
      {"drop-down at twice the rem: 10 px",
       popper_trigger_placement(trigger, Corner::BottomLeft, slide(Corner::BottomLeft, 32)), small, window, pt(10, 40)},
      {"right-aligned drop-down",
       popper_trigger_placement(trigger, Corner::BottomRight, slide(Corner::BottomRight, 16)), small, window,
       pt(20, 35)},
      {"above the trigger", popper_trigger_placement(trigger, Corner::TopLeft, slide(Corner::TopLeft, 16)),
       {Pixels(40), Pixels(4)}, window, pt(10, 1)},  // bottom edge 5 px above the trigger
      {"near the bottom-right corner: shifted 8 px inside, never flipped",
       popper_position_placement(pt(390, 290), Corner::TopLeft, slide(Corner::TopLeft, 16)), small, window,
       pt(400 - 8 - 40, 300 - 8 - 20)},
      {"larger than the window: pinned at the margin",
       popper_position_placement(pt(100, 100), Corner::TopLeft, slide(Corner::TopLeft, 16)),
       {Pixels(500), Pixels(400)}, window, pt(8, 8)},
  };
  for (const PlacementCase& c : cases) {
    EXPECT_EQ(placed(c.placement, c.content, c.viewport), c.origin) << c.name;
  }
  // The wanted corner is the trigger's own corner mirrored: a drop-down hangs by its top.
  EXPECT_EQ(popper_trigger_placement(trigger, Corner::BottomLeft, {}).anchor_corner, Corner::TopLeft);
  // A press point has no edges to hang from, so its corner is kept as given instead of being
  // mirrored.
  EXPECT_EQ(popper_position_placement(pt(0, 0), Corner::BottomRight, {}).anchor_corner, Corner::BottomRight);
}

TEST(PopperAnchor, CenterWidth) {
  struct Case {
    geometry::DefiniteLength width;
    std::optional<Pixels> center_px;
    float viewport;
    float expected;
  };
  // 40 rem is 640 px. In a 500 px window the limit 500 − 2 × 24 = 452 wins, in a 1200 px one the
  // limit is 1152 and 640 stands. The last case gives 40 − 48 = −8, which is raised to 0.
  const Case cases[] = {
      {geometry::Rems(40), Pixels(24), 500, 452},
      {geometry::Rems(40), Pixels(24), 1200, 640},
      {geometry::DefiniteLength::fraction(0.5f), std::nullopt, 800, 400},
      {geometry::Rems(40), std::nullopt, 300, 300},  // no margin: as wide as the window
      {Pixels(200), Pixels(24), 40, 0},              // narrower than both margins: nothing, not negative
  };
  for (const Case& c : cases) {
    EXPECT_EQ(popper_center_width(c.width, c.center_px, kRem, Pixels(c.viewport)).value, c.expected)
        << debug_string(c.width) << " in " << c.viewport;
  }
}

TEST(PopperAnchor, ConstructorsAndDebugForm) {
  EXPECT_EQ(drawer_popper_anchor().type_, PopperAnchorType::Drawer);
  EXPECT_EQ(center_popper_anchor().type_, PopperAnchorType::Center);
  EXPECT_EQ(trigger_popper_anchor().type_, PopperAnchorType::Trigger);
  PopperAnchor a = position_popper_anchor();
  EXPECT_EQ(a.type_, PopperAnchorType::Position);
  EXPECT_EQ(a.drawer_placement, DrawerPlacement::Right);
  PopperAnchor plain;
  plain.type_ = PopperAnchorType::Position;
  // The defaulted comparison covers every field, so this shows that the constructor changes
  // nothing but the type.
  EXPECT_EQ(a, plain);
  const std::string text = debug_string(a);
  // Searching backwards from position 0 can match nowhere but at the start, which makes this a
  // prefix check.
  EXPECT_EQ(text.rfind("PopperAnchor { type_: Position, drawer_placement: Right", 0), 0u) << text;
  EXPECT_NE(text.find("center_px: None"), std::string::npos) << text;
  EXPECT_NE(text.find("position_corner: TopLeft }"), std::string::npos) << text;
}

}  // namespace
}  // namespace headless
