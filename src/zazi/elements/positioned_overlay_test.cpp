/*
 * Draws positioned overlays through a test window and inspects the painted quads, so layout,
 * prepaint and paint are exercised together. Filled boxes stand in for content, and their quads
 * are read in paint order. The cases cover flipping, snapping with a client inset, and an overlay
 * without children.
 */
#include "zazi/elements/positioned_overlay.h"

#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "zazi/elements/test_window.h"

namespace zazi {
namespace {

using geometry::px;
using PositionedOverlayTest = test::ElementTest;

// The fill matters: a box is visible to the tests only through the quad its background paints.
Div box(float w, float h) {
  return div().style([w, h](StyleRefinement& s) {
    s.size.width = geometry::Length(px(w));
    s.size.height = geometry::Length(px(h));
    s.background = Fill(Hsla{0, 1, 0.5f, 1});
  });
}

TEST_F(PositionedOverlayTest, FlipsToTheCornerThatFitsAndTakesNoRoom) {
  with_app([](App& app) {
    test::ElementTestWindow tw({px(800), px(600)});
    tw.draw(app, [] {
      return into_element(div()
                              .style([](StyleRefinement& s) { s.flex_direction = FlexDirection::Column; })
                              .child(positioned_overlay().position({px(700), px(50)}).child(box(200, 100)))
                              .child(box(10, 10)));
    });
    // The containing div has no fill and adds no quad; the overlay's box comes first because it is
    // the earlier child. Had it taken room in the column, the second box would start at y = 100.
    ASSERT_EQ(tw.quads().size(), 2u);
    EXPECT_FLOAT_EQ(tw.quads()[0].bounds.origin.x.value, 500.0f) << "flipped to its top-right corner";
    EXPECT_FLOAT_EQ(tw.quads()[0].bounds.origin.y.value, 50.0f);
    EXPECT_FLOAT_EQ(tw.quads()[1].bounds.origin.y.value, 0.0f) << "the overlay takes no room in its parent";
  });
}

// Snapped into the window, the box keeps the window's client inset clear.
TEST_F(PositionedOverlayTest, SnappingKeepsTheWindowsClientInsetClear) {
  struct Case {
    std::optional<float> inset;
    float x;
  } cases[] = {{std::nullopt, 600.0f}, {10.0f, 590.0f}};
  for (const Case& c : cases) {
    with_app([&](App& app) {
      test::ElementTestWindow tw({px(800), px(600)});
      // Set before drawing, because prepaint reads the inset when it places the children; left
      // unset, it counts as 0.
      if (c.inset) tw.window.client_inset_ = px(*c.inset);
      tw.draw(app, [] { return into_element(positioned_overlay().position({px(605), px(50)}).snap_to_window().child(box(200, 100))); });
      ASSERT_EQ(tw.quads().size(), 1u);
      EXPECT_FLOAT_EQ(tw.quads()[0].bounds.origin.x.value, c.x) << "right edge at 805, moved left by 5 + inset";
    });
  }
}

// Prepaint returns before measuring, since with no children the search for the smallest corner
// would keep its huge starting value.
TEST_F(PositionedOverlayTest, WithoutChildrenNothingIsPainted) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    tw.draw(app, [] { return into_element(positioned_overlay()); });
    EXPECT_TRUE(tw.quads().empty());
  });
}

}  // namespace
}  // namespace zazi
