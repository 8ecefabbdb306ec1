// The typography list: numbers from its start, bullets by depth, and the markers they show.
#include <gmock/gmock.h>

#include "headless/typography/list/list.h"

namespace headless {
namespace {

// Takes the path from list to marker text without rendering, so no window is needed. The child can
// be a default element, since list_entry only stores it.
std::string marker_of(const List& list, std::size_t position) {
  return std::string(list_item_marker_text(list_entry(list, position, zazi::AnyElement())).view());
}

TEST(TypographyList, NumbersItsItemsFromItsStart) {
  List ordered;
  ordered.start = 3;
  ordered.marker_kind = kNumberedMarker;
  EXPECT_EQ(marker_of(ordered, 0), "3.");
  EXPECT_EQ(marker_of(ordered, 1), "4.");
  EXPECT_EQ(marker_of(ordered, 2), "5.");
  List from_zero;
  from_zero.marker_kind = kNumberedMarker;
  EXPECT_EQ(list_entry(from_zero, 2, {}).number, 2u) << "no start counts from 0";
  EXPECT_EQ(marker_of(from_zero, 0), "0.");
  EXPECT_EQ(marker_of(from_zero, 12), "12.");
}

TEST(TypographyList, BulletsFollowTheDepthAndHideTheNumbers) {
  // Depths 5 to 7 expect the first bullet. Depths 6 and 7 tell this fallback from wrapping around,
  // which would give the second and third bullets.
  const char* expected[] = {"▪", "•", "◦", "‣", "⁃", "▪", "▪", "▪"};
  for (std::uint64_t depth = 0; depth < 8; ++depth) {
    List bullets;
    bullets.depth = depth;
    // With this start the entry at position 1 has number 8, so a number that got into the marker
    // would fail the comparison.
    bullets.start = 7;
    EXPECT_EQ(marker_of(bullets, 1), expected[depth]) << "depth " << depth;
    EXPECT_EQ(list_entry(bullets, 1, {}).depth, depth);
  }
  List odd;
  odd.marker_kind = 1;  // anything but the bullet kind numbers
  EXPECT_EQ(marker_of(odd, 4), "4.");
}

TEST(TypographyList, ItemsSpanTheListsWidth) {
  ListItem item = list_entry(List{}, 0, {});
  EXPECT_EQ(item.style.size.width, geometry::fraction_length(1.0f));
  EXPECT_EQ(item.children.size(), 1u);
}

}  // namespace
}  // namespace headless
