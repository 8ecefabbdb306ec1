/*
 * Adds up row summaries one at a time and checks the counts, the height and the focus flag, then
 * the handle count of a copied row.
 */
#include "zazi/input/list_row.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

using geometry::Pixels;

TEST(ListRowSummary, CountsHeightsAndFocusAddUp) {
  auto focus = std::make_shared<FocusMap>();
  ListRow sized{geometry::Size<Pixels>{Pixels(100.0f), Pixels(20.0f)}, std::nullopt};
  ListRow unsized{std::nullopt, std::nullopt};
  ListRow focused{std::nullopt, focus->new_handle()};
  ListRowSummary s = ListRowSummary::of(sized);
  s += ListRowSummary::of(unsized);
  s += ListRowSummary::of(unsized);
  EXPECT_EQ(s.row_count, 3u);
  EXPECT_EQ(s.sized_count, 1u);
  EXPECT_EQ(s.unsized_count, 2u);
  // Unmeasured rows raise the counts but add no height.
  EXPECT_EQ(s.sized_height, Pixels(20.0f));
  EXPECT_FALSE(s.holds_focus_handle);
  // One row with a handle is enough to set the flag for the whole sum.
  s += ListRowSummary::of(focused);
  EXPECT_TRUE(s.holds_focus_handle);
  // A copied row counts one more handle of the same id.
  ListRow copy = focused;
  EXPECT_EQ(focus->ref_count(focused.focus_handle->id()), 2u);
}

}  // namespace
}  // namespace zazi
