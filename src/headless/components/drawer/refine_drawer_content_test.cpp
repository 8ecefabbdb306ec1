/*
 * Runs the drawer sizing through each table step and one past it, on a side and a top placement,
 * and checks that an unrelated style field survives.
 */
#include "headless/components/drawer/refine_drawer_content.h"

#include <gtest/gtest.h>

namespace headless {
namespace {

using geometry::DefiniteLength;
using geometry::Length;
using geometry::Pixels;
using geometry::Rems;

TEST(RefineDrawerContent, ExtentByStepAndPlacement) {
  const std::pair<DefiniteLength, DefiniteLength> padding{Pixels(4), Pixels(12)};
  const geometry::Size<Pixels> viewport{Pixels(1000), Pixels(700)};
  // The sixth entry is for step 5, past the table: it takes step 0's 20 rem but the second
  // padding, as the first goes to step 0 itself.
  const float extents[] = {20.0f, 23.75f, 27.5f, 38.75f, 48.75f, 20.0f};
  for (std::uint8_t size = 0; size < 6; ++size) {
    SCOPED_TRACE(int(size));
    zazi::StyleRefinement side = refine_drawer_content({}, DrawerPlacement::Right, size, viewport, padding);
    EXPECT_EQ(side.size.width, Length(Rems(extents[size])));
    EXPECT_EQ(side.max_size.width, geometry::fraction_length(0.8f));
    EXPECT_EQ(side.size.height, Length(Pixels(700)));
    EXPECT_EQ(side.padding.left, size == 0 ? padding.first : padding.second);
    zazi::StyleRefinement top = refine_drawer_content({}, DrawerPlacement::Top, size, viewport, padding);
    EXPECT_EQ(top.size.height, Length(Rems(extents[size])));
    EXPECT_EQ(top.max_size.height, geometry::fraction_length(0.8f));
    EXPECT_EQ(top.size.width, Length(Pixels(1000)));
    // An unset max_size converts to false: a top drawer is capped in height and not in width.
    EXPECT_FALSE(top.max_size.width);
  }
  zazi::StyleRefinement kept;
  kept.opacity = 0.5f;
  EXPECT_EQ(refine_drawer_content(kept, DrawerPlacement::Left, 1, viewport, padding).opacity, 0.5f);
}

}  // namespace
}  // namespace headless
