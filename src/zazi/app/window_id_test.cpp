/*
 * Checks how ids are numbered, freed and reissued, and that a window stored under an id cannot be
 * reached through another version of it.
 */
#include "zazi/app/window_id.h"

#include <gtest/gtest.h>

#include <string>

namespace zazi {
namespace {

TEST(WindowIdTableTest, FirstIdIsIndexOneVersionOne) {
  WindowIdTable table;
  EXPECT_EQ(table.reserve(), (WindowId{1, 1}));
  EXPECT_EQ(table.reserve(), (WindowId{2, 1}));
  EXPECT_EQ(table.live_count(), 2u);
}

TEST(WindowIdTableTest, FailedOpenFreesTheIdAndTheNextWindowReusesIt) {
  WindowIdTable table;
  table.reserve();
  WindowId failed = table.reserve();
  ASSERT_TRUE(table.release(failed));
  EXPECT_EQ(table.free_head(), failed.index);
  EXPECT_FALSE(table.contains(failed));
  WindowId next = table.reserve();
  EXPECT_EQ(next.index, failed.index);
  // Freeing and reissuing each advance the version by one, so index 2 goes from version 1 to 3.
  EXPECT_EQ(next.version, failed.version + 2);
  EXPECT_FALSE(table.release(failed)) << "a stale id changes nothing";
  EXPECT_TRUE(table.contains(next));
}

TEST(WindowIdTableTest, ReleaseAllFreesInIndexOrder) {
  WindowIdTable table;
  for (int i = 0; i < 3; ++i) table.reserve();
  auto freed = table.release_all();
  ASSERT_EQ(freed.size(), 3u);
  EXPECT_EQ(freed[0].index, 1u);
  EXPECT_EQ(table.live_count(), 0u);
  // Indices 1, 2 and 3 are freed in that order and each becomes the new head, so 3 ends up first
  // and comes back as version 3.
  EXPECT_EQ(table.free_head(), 3u) << "the highest freed index heads the free list";
  EXPECT_EQ(table.reserve(), (WindowId{3, 3}));
}

TEST(WindowSlotsTest, StaleHandleFindsNoWindowAfterReuse) {
  WindowIdTable ids;
  WindowSlots<std::string> windows;
  WindowId a = ids.reserve();
  windows.insert(a, "first");
  // Releasing the id does not touch the stored window, which has to be removed separately.
  ids.release(a);
  EXPECT_EQ(windows.remove(a).value(), "first");
  WindowId b = ids.reserve();
  windows.insert(b, "second");
  EXPECT_EQ(windows.get(a), nullptr);
  ASSERT_NE(windows.get(b), nullptr);
  EXPECT_EQ(*windows.get(b), "second");
  EXPECT_EQ(windows.take_all().size(), 1u);
  EXPECT_EQ(windows.len(), 0u);
}

}  // namespace
}  // namespace zazi
