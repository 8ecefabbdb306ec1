/*
 * Checks the row arithmetic with plain numbers, without a window. Each table gives the inputs and
 * the expected range or offset, and a failure prints the case's name. Most of the cases sit on
 * edges: a boundary hit exactly, an empty range, or an offset clamped at either end.
 */
#include "zazi/elements/uniform_list_layout.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

using geometry::px;

// At offset -30, floor(30 / 20) is 1 and ceil((50 + 30) / 20) is 4. At -160 the end works out as
// 11 and is cut to the count of 10. The deep case stays exact because a float holds whole numbers
// of that size without rounding.
TEST(UniformListLayoutTest, VisibleRowsTable) {
  struct Case {
    const char* name;
    float y, row_h, pad_top, padded_h;
    std::size_t count;
    RowRange expected;
  } cases[] = {
      {"unscrolled", 0, 20, 0, 50, 10, {0, 3}},
      {"scrolled by one and a half rows", -30, 20, 0, 50, 10, {1, 4}},
      {"the end stops at the count", -160, 20, 0, 50, 10, {8, 10}},
      {"no rows", 0, 20, 0, 50, 0, {0, 0}},
      {"top padding keeps an earlier row in view", -30, 20, 10, 50, 10, {1, 4}},
      {"100,000 rows deep in the list", -1'000'000, 20, 0, 600, 100'000, {50'000, 50'030}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(uniform_visible_rows(px(c.y), px(c.row_h), px(c.pad_top), px(c.padded_h), c.count), c.expected) << c.name;
}

// Shows that the band is half-open. With its bottom at 40, ceil(40 / 20) is 2 and row 2 is left
// out; with its top at 40, floor(40 / 20) is 2 and row 1, which ends there, is dropped. Padding of
// 10 shifts the sum: (45 - 10) / 20 rounds down to 1.
TEST(UniformListLayoutTest, RowsInTheClipBandTable) {
  // Rows of 20 px; the band is the clip's extent measured from the padded area's top.
  struct Case {
    const char* name;
    RowRange visible;
    float y, pad_top, band_top, band_bottom;
    RowRange expected;
  } cases[] = {
      {"the band covers the list", {0, 3}, 0, 0, -100, 100, {0, 3}},
      {"clipped below: the last row out of sight goes", {0, 3}, 0, 0, 0, 30, {0, 2}},
      {"a row ending at the band's bottom edge stays, the next goes", {0, 5}, 0, 0, 0, 40, {0, 2}},
      {"clipped above: rows scrolled past the top go", {0, 5}, 0, 0, 45, 100, {2, 5}},
      {"a row ending at the band's top edge goes", {0, 5}, 0, 0, 40, 100, {2, 5}},
      {"scrolled by one and a half rows", {1, 4}, -30, 0, 0, 30, {1, 3}},
      {"top padding moves every row down", {0, 5}, 0, 10, 45, 100, {1, 5}},
      {"the band is empty: no row", {0, 5}, 0, 0, 50, 50, {2, 2}},
      {"the band lies past the list", {0, 5}, 0, 0, 500, 600, {5, 5}},
      {"the band lies above the list", {0, 5}, 0, 0, -60, -10, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uniform_rows_in_band(c.visible, px(c.y), px(20), px(c.pad_top), px(c.band_top), px(c.band_bottom)),
              c.expected)
        << c.name;
  }
  // Without a row height there is nothing to divide by, so the range comes back as given.
  EXPECT_EQ(uniform_rows_in_band({0, 3}, px(0), px(0), px(0), px(0), px(10)), (RowRange{0, 3})) << "no row height";
}

// The ends swap roles: the new start is the count minus the old end, so 0 to 3 of 10 gives 7 to
// 10.
TEST(UniformListLayoutTest, FlippedRowsReadFromTheEnd) {
  EXPECT_EQ(uniform_flipped_rows({0, 3}, 10), (RowRange{7, 10}));
  EXPECT_EQ(uniform_flipped_rows({8, 10}, 10), (RowRange{0, 2}));
  EXPECT_EQ(uniform_flipped_rows({0, 12}, 10), (RowRange{0, 10})) << "saturates at 0";
}

TEST(UniformListLayoutTest, ScrollToRowTable) {
  // 100 rows of 20 px in a 100 px tall area without padding: 2000 px of content, 1900 to scroll.
  struct Case {
    const char* name;
    // Its fields are index, rows kept before it, strategy and strict. Strict applies the strategy
    // even to a row in view; otherwise the row must first be out of view.
    UniformListScrollRequest request;
    bool flipped;
    float y;
    // Row 40 starts at 800, and two rows kept above it leave 760. Centered, row 50 gives 1000 + 10
    // - 50 = 960. Row 1 with three rows above would need -40, which clamps to 0.
    float expected;
  } cases[] = {
      {"strict top with two rows before the target", {40, 2, UniformScrollStrategy::Top, true}, false, 0, -760},
      {"strict top clamps at the end", {99, 0, UniformScrollStrategy::Top, true}, false, 0, -1900},
      {"strict top clamps at the start", {1, 3, UniformScrollStrategy::Top, true}, false, -500, 0},
      {"a visible row does not move the list", {2, 0, UniformScrollStrategy::Top, false}, false, 0, 0},
      {"a row below comes in at the bottom", {10, 0, UniformScrollStrategy::Bottom, false}, false, 0, -120},
      {"a moved row outside the band takes the strategy", {10, 0, UniformScrollStrategy::Top, false}, false, 0, -200},
      {"a row above comes in at the top", {3, 0, UniformScrollStrategy::Top, false}, false, -200, -60},
      {"far away with center: the strategy applies", {50, 0, UniformScrollStrategy::Center, false}, false, 0, -960},
      {"strict bottom", {50, 0, UniformScrollStrategy::Bottom, true}, false, 0, -920},
      {"flipped: request 0 is the last row", {0, 0, UniformScrollStrategy::Top, true}, true, 0, -1900},
  };
  for (const auto& c : cases) {
    Pixels y = uniform_scroll_to_row(c.request, c.flipped, 100, px(c.y), px(20), px(0), px(0), px(100), px(2000));
    EXPECT_FLOAT_EQ(y.value, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zazi
