#include "zazi/input/tab_stop_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace zazi {
namespace {

class TabStopMapTest : public ::testing::Test {
 protected:
  FocusHandle stop(std::int64_t tab_index, bool tab_stop = true) {
    FocusHandle h = focus->new_handle();
    h.set_tab_index(tab_index).set_tab_stop(tab_stop);
    handles.push_back(h);
    return h;
  }
  // Walks `next` (or `prev`) from `start` n times and names each handle by its position in
  // `handles`.
  std::vector<int> walk(std::optional<FocusId> start, int n, bool forward = true) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      auto h = forward ? map.next(start) : map.prev(start);
      if (!h) {
        out.push_back(-1);
        break;
      }
      out.push_back(index_of(h->id()));
      start = h->id();
    }
    return out;
  }
  int index_of(FocusId id) {
    for (std::size_t i = 0; i < handles.size(); ++i) {
      if (handles[i].id() == id) return static_cast<int>(i);
    }
    return -2;
  }

  std::shared_ptr<FocusMap> focus = std::make_shared<FocusMap>();
  std::vector<FocusHandle> handles;
  TabStopMap map;
};

TEST_F(TabStopMapTest, TabIndexThenPaintOrderAndWrapping) {
  map.insert(stop(0));
  map.insert(stop(10));
  map.insert(stop(0));
  EXPECT_EQ(walk(std::nullopt, 4), (std::vector<int>{0, 2, 1, 0}));
  EXPECT_EQ(walk(std::nullopt, 4, false), (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(TabStopMapTest, NonTabStopsAreSkippedButTraversalCanStartFromThem) {
  map.insert(stop(0));
  map.insert(stop(1, false));
  map.insert(stop(2));
  EXPECT_EQ(walk(std::nullopt, 3), (std::vector<int>{0, 2, 0}));
  EXPECT_EQ(walk(handles[1].id(), 1), (std::vector<int>{2}));
  EXPECT_EQ(walk(handles[1].id(), 1, false), (std::vector<int>{0}));
}

TEST_F(TabStopMapTest, AnUnfocusableFirstOrLastEntryIsSteppedOver) {
  map.insert(stop(-5, false));
  map.insert(stop(0));
  map.insert(stop(9, false));
  EXPECT_EQ(walk(std::nullopt, 1), (std::vector<int>{1}));
  EXPECT_EQ(walk(std::nullopt, 1, false), (std::vector<int>{1}));
  TabStopMap none;
  none.insert(stop(0, false));
  EXPECT_FALSE(none.next(std::nullopt).has_value());
  EXPECT_FALSE(none.prev(std::nullopt).has_value());
}

TEST_F(TabStopMapTest, GroupsKeepTheirMembersTogetherAtTheGroupsIndex) {
  map.insert(stop(6));          // path [6]
  map.insert(stop(5));          // path [5]: the element that opens the group lies outside it
  map.begin_group(5);
  map.insert(stop(1));          // [5, 1]
  map.insert(stop(0));          // [5, 0]
  map.end_group();
  map.insert(stop(-1));         // [-1]: a negative index sorts first
  EXPECT_EQ(map.entry_for(handles[2].id())->group_path.size(), 2u);
  EXPECT_EQ(walk(std::nullopt, 6), (std::vector<int>{4, 1, 3, 2, 0, 4}));
}

TEST_F(TabStopMapTest, TheOnlyTabStopIsItsOwnNextAndPrev) {
  map.insert(stop(0));
  EXPECT_EQ(walk(handles[0].id(), 1), (std::vector<int>{0}));
  EXPECT_EQ(walk(handles[0].id(), 1, false), (std::vector<int>{0}));
}

TEST_F(TabStopMapTest, AFocusNotInTheMapStartsFromTheEnds) {
  map.insert(stop(0));
  map.insert(stop(1));
  FocusHandle elsewhere = focus->new_handle();
  EXPECT_EQ(walk(elsewhere.id(), 1), (std::vector<int>{0}));
  EXPECT_EQ(walk(elsewhere.id(), 1, false), (std::vector<int>{1}));
  TabStopMap empty;
  EXPECT_FALSE(empty.next(elsewhere.id()).has_value());
}

TEST_F(TabStopMapTest, AHandleInsertedTwiceKeepsBothEntries) {
  FocusHandle twice = stop(0);
  map.insert(twice);
  map.insert(stop(1));
  map.insert(twice);
  EXPECT_EQ(map.entry_for(twice.id())->insertion_index, 2u);
  // Order: twice (record 0), twice (record 2), the other (index 1). The id's entry is its latest.
  EXPECT_EQ(walk(twice.id(), 2), (std::vector<int>{1, 0}));
  EXPECT_EQ(walk(handles[1].id(), 1, false), (std::vector<int>{0}));
}

TEST_F(TabStopMapTest, EndingAGroupWithNoneOpenOnlyRecordsIt) {
  map.end_group();
  EXPECT_TRUE(map.group_path().empty());
  EXPECT_EQ(map.history().size(), 1u);
}

TEST_F(TabStopMapTest, ReplayReproducesASpanWithItsGroupsAndHoldsItsOwnHandles) {
  TabStopMap rendered;
  rendered.insert(stop(3));
  rendered.begin_group(2);
  rendered.insert(stop(1));
  rendered.end_group();
  rendered.insert(stop(0));
  map.insert(stop(7));
  map.replay(rendered, 1, 4);  // the group and its member only
  EXPECT_EQ(map.history().size(), 4u);
  ASSERT_NE(map.entry_for(handles[1].id()), nullptr);
  EXPECT_EQ(map.entry_for(handles[1].id())->group_path.size(), 2u);
  EXPECT_EQ(map.entry_for(handles[0].id()), nullptr);
  EXPECT_TRUE(map.group_path().empty());
  EXPECT_EQ(focus->ref_count(handles[1].id()), 3u);  // ours, the rendered map's, the replayed one
  rendered.clear();
  EXPECT_EQ(focus->ref_count(handles[1].id()), 2u);
  EXPECT_EQ(walk(std::nullopt, 2), (std::vector<int>{1, 3}));
  EXPECT_DEATH(map.replay(rendered, 0, 1), "tab stop replay range outside the source history");
}

TEST_F(TabStopMapTest, ClearReleasesEveryHandle) {
  map.insert(stop(0));
  map.begin_group(1);
  map.clear();
  EXPECT_EQ(focus->ref_count(handles[0].id()), 1u);
  EXPECT_TRUE(map.history().empty());
  EXPECT_TRUE(map.group_path().empty());
  EXPECT_FALSE(map.next(std::nullopt).has_value());
}

}  // namespace
}  // namespace zazi
