/*
 * Checks the focus map alone first, then the gained and lost rules, then the sweep as reached
 * through the App. Counts are read straight from the map with ref_count, where 0 means released
 * but not yet swept and nullopt means the slot is gone.
 */
#include "zazi/input/focus.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "zazi/app/app.h"
#include "zazi/platform/test/test_platform.h"

namespace zazi {
namespace {

class FocusMapTest : public ::testing::Test {
 protected:
  std::shared_ptr<FocusMap> map = std::make_shared<FocusMap>();
};

TEST_F(FocusMapTest, HandlesCountTheirIdAndTheSweepFreesOnlyDroppedOnes) {
  FocusHandle a = map->new_handle();
  // Held in an optional so that reset can drop it in the middle of the test.
  std::optional<FocusHandle> b = map->new_handle();
  FocusId b_id = b->id();
  EXPECT_NE(a.id(), b_id);
  EXPECT_NE(a.id().version, 0u);
  {
    FocusHandle a2 = a;
    EXPECT_EQ(map->ref_count(a.id()), 2u);
  }
  EXPECT_EQ(map->ref_count(a.id()), 1u);
  b.reset();
  // Released, but the record stays until the sweep.
  EXPECT_EQ(map->ref_count(b_id), 0u);
  // The slot still exists, yet a count of zero is refused, so a lookup cannot revive it.
  EXPECT_FALSE(map->handle_for_id(b_id).has_value());
  std::vector<FocusId> freed;
  map->release_dropped([&](FocusId id) { freed.push_back(id); });
  EXPECT_EQ(freed, std::vector<FocusId>{b_id});
  EXPECT_EQ(map->ref_count(b_id), std::nullopt);
  EXPECT_EQ(map->size(), 1u);
  // A reused slot has another version, so the old id names nothing.
  FocusHandle c = map->new_handle();
  EXPECT_EQ(c.id().index, b_id.index);
  EXPECT_NE(c.id(), b_id);
  EXPECT_FALSE(map->handle_for_id(b_id).has_value());
  ASSERT_TRUE(map->handle_for_id(c.id()).has_value());
}

TEST_F(FocusMapTest, TabDataSetThroughOneHandleIsSeenByLaterClonesAndLookups) {
  FocusHandle a = map->new_handle();
  FocusHandle other = a;
  other.set_tab_index(10).set_tab_stop(true);
  EXPECT_EQ(a.tab_index(), 0);  // the handle keeps its own copy
  FocusHandle clone = a;
  EXPECT_EQ(clone.tab_index(), 10);
  EXPECT_TRUE(clone.tab_stop());
  auto looked_up = map->handle_for_id(a.id());
  EXPECT_EQ(looked_up->tab_index(), 10);
}

TEST_F(FocusMapTest, AMovedHandleCountsOnce) {
  FocusHandle a = map->new_handle();
  FocusId id = a.id();
  FocusHandle moved = std::move(a);
  EXPECT_EQ(map->ref_count(id), 1u);
  // The right side brings its own id with count 1. The first id reads 0 rather than nullopt
  // because no sweep has run.
  moved = map->new_handle();  // assignment releases the old one
  EXPECT_EQ(map->ref_count(id), 0u);
}

TEST_F(FocusMapTest, ClonesAndDropsFromManyThreadsKeepTheCount) {
  FocusHandle a = map->new_handle();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Four threads make 8000 clones and 80 sweeps between them. The handle a outlives them all, so
    // its count stays at 1 or more and no sweep may free its slot.
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        FocusHandle copy = a;
        // An empty callback is allowed: slots are then freed without a report.
        if (i % 100 == 0) map->release_dropped(nullptr);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(map->ref_count(a.id()), 1u);
}

TEST(FocusEvents, GainedAndLostLookAtTheInnermostIds) {
  auto map = std::make_shared<FocusMap>();
  FocusHandle parent = map->new_handle();
  FocusHandle child = map->new_handle();
  FocusId p = parent.id(), c = child.id();
  struct Case {
    FocusPath previous, current;
    bool p_gained, p_lost, c_gained, c_lost;
  };
  // Each row gives the two paths, then gained and lost for p, then for c. In the third row focus
  // climbs from c to p, so p gains although it was already on the previous path.
  const Case cases[] = {
      {{}, {p}, true, false, false, false},
      {{p}, {p, c}, false, true, true, false},  // moving to a descendant loses the parent
      {{p, c}, {p}, true, false, false, true},
      {{p}, {}, false, true, false, false},
      {{p}, {p}, false, false, false, false},
      {{}, {}, false, false, false, false},
  };
  for (const Case& k : cases) {
    WindowFocusEvent e{k.previous, k.current};
    EXPECT_EQ(focus_event_gained(e, p), k.p_gained);
    EXPECT_EQ(focus_event_lost(e, p), k.p_lost);
    EXPECT_EQ(focus_event_gained(e, c), k.c_gained);
    EXPECT_EQ(focus_event_lost(e, c), k.c_lost);
  }
}

TEST(AppFocusMap, TheSweepReportsFreedIdsOnce) {
  auto cell = App::create(std::make_shared<TestPlatform>());
  auto app = cell->borrow_mut();
  std::vector<FocusId> blurred;
  release_dropped_focus_handles(*app, [&](FocusId id) { blurred.push_back(id); });  // no map yet
  FocusId id;
  {
    FocusHandle h = new_focus_handle(*app);
    id = h.id();
    // The looked-up handle is a temporary: the count goes to 2 and is back at 1 after this
    // statement.
    EXPECT_TRUE(focus_handle_for_id(*app, id).has_value());
  }
  release_dropped_focus_handles(*app, [&](FocusId f) { blurred.push_back(f); });
  // The sweep before this one removed the slot, so nothing is added and blurred keeps a single
  // entry.
  release_dropped_focus_handles(*app, [&](FocusId f) { blurred.push_back(f); });
  EXPECT_EQ(blurred, std::vector<FocusId>{id});
}

}  // namespace
}  // namespace zazi
