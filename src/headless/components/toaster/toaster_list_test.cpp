/*
 * Checks the newest-five window and the removal by id together on one list, with plain chars as
 * toasts that serve as their own ids.
 */
#include "headless/components/toaster/toaster_list.h"

#include <gtest/gtest.h>

#include <string>

namespace headless {
namespace {

std::string joined(std::span<const char> s) { return std::string(s.begin(), s.end()); }

TEST(ToasterList, NewestFiveShowAndRemovalKeepsOrder) {
  std::vector<char> toasts{'A', 'B', 'C', 'D', 'E', 'F', 'G'};
  EXPECT_EQ(joined(shown_toasts(std::span<const char>(toasts))), "CDEFG");
  auto id = [](char c) { return c; };
  EXPECT_EQ(remove_toasts_with_id(toasts, id, 'E'), 1u);
  // Without E six toasts remain, so the window of five now starts at B, the second of them,
  // instead of C.
  EXPECT_EQ(joined(shown_toasts(std::span<const char>(toasts))), "BCDFG");
  std::vector<char> few{'A', 'B'};
  EXPECT_EQ(joined(shown_toasts(std::span<const char>(few))), "AB");
  EXPECT_TRUE(shown_toasts(std::span<const char>()).empty());
  // Every toast carrying the id goes.
  std::vector<char> twins{'X', 'A', 'X'};
  EXPECT_EQ(remove_toasts_with_id(twins, id, 'X'), 2u);
  EXPECT_EQ(joined(twins), "A");
}

}  // namespace
}  // namespace headless
