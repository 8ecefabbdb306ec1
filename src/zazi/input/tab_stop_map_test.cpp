/*
 * Checks the order in which focus moves between tab stops, and how records of handles and groups
 * lead to it. The fixture makes numbered focus handles and turns a walk through the map into a
 * list of those numbers, so most cases compare a short sequence with one worked out by hand.
 * Others look at the recorded history, the open group path or the reference counts kept by the
 * shared focus map. The last large case runs pseudo-random operations on a map and on a simple
 * model side by side, and compares their answers after each step.
 */
#include "zazi/input/tab_stop_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace zazi {
namespace {

class TabStopMapTest : public ::testing::Test {
 protected:
  // The handle's number is its place in `handles`, so expected lists depend on the order of the
  // calls to stop(). The copy kept there also holds one reference, which the reference count
  // checks include.
  FocusHandle stop(std::int64_t tab_index, bool tab_stop = true) {
    FocusHandle h = focus->new_handle();
    h.set_tab_index(tab_index).set_tab_stop(tab_stop);
    handles.push_back(h);
    return h;
  }
  // Walks `next` (or `prev`) from `start` n times and names each handle by its position in
  // `handles`.
  std::vector<int> walk(std::optional<FocusId> start, int n, bool forward = true) {
    // In the result, -1 means the map had no answer and ends the walk, while -2 marks a handle
    // that stop() did not make. Each answer becomes the next start, so wrapping shows up as a
    // repeated number.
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

  // Declared before the handles and the map, so it is destroyed after them.
  std::shared_ptr<FocusMap> focus = std::make_shared<FocusMap>();
  std::vector<FocusHandle> handles;
  TabStopMap map;
};

TEST_F(TabStopMapTest, TabIndexThenPaintOrderAndWrapping) {
  map.insert(stop(0));
  map.insert(stop(10));
  map.insert(stop(0));
  // The sorted paths are [0] from record 0, [0] from record 2 and [10] from record 1, giving 0, 2,
  // 1 and then 0 again.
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
  // The paths -5 and 9 take both ends of the order but are not tab stops, so handle 1 is the
  // answer in either direction.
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
  // The handle's own index is the last element of its path: group 5 and index 1 give [5, 1], of
  // length 2.
  EXPECT_EQ(map.entry_for(handles[2].id())->group_path.size(), 2u);
  // Sorted: [-1], [5], [5, 0], [5, 1], [6], which are handles 4, 1, 3, 2, 0. The opener comes just
  // before its group because a prefix sorts first.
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
  // Starting from the latest entry is what lets focus move on. From record 0 the next stop would
  // be record 2, the same handle, and repeated steps would never reach handle 1.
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
  // The source history is handle 0, open, handle 1, close, handle 2. The end is exclusive, so [1,
  // 4) takes the three records in the middle, and with the stop already in the map that makes
  // four.
  map.replay(rendered, 1, 4);  // the group and its member only
  EXPECT_EQ(map.history().size(), 4u);
  ASSERT_NE(map.entry_for(handles[1].id()), nullptr);
  EXPECT_EQ(map.entry_for(handles[1].id())->group_path.size(), 2u);
  EXPECT_EQ(map.entry_for(handles[0].id()), nullptr);
  EXPECT_TRUE(map.group_path().empty());
  EXPECT_EQ(focus->ref_count(handles[1].id()), 3u);  // ours, the rendered map's, the replayed one
  rendered.clear();
  EXPECT_EQ(focus->ref_count(handles[1].id()), 2u);
  // Handle 1 has path [2, 1] and handle 3 has [7]. The source is already cleared here, so the
  // replayed entry must stand on its own.
  EXPECT_EQ(walk(std::nullopt, 2), (std::vector<int>{1, 3}));
  // The source is empty by now, so even an end of 1 lies past its history.
  EXPECT_DEATH(map.replay(rendered, 0, 1), "tab stop replay range outside the source history");
}

// Traversal, asked between insertions, replays and groups, as a plain model of the order answers
// it: every entry's path and place sorted afresh at each question, an id known by its latest entry.
TEST_F(TabStopMapTest, TraversalAskedBetweenRecordsFollowsEveryRecordSoFar) {
  struct Model {
    std::vector<std::pair<TabStopEntry, FocusHandle>> entries;
    std::vector<std::int64_t> path;
    std::size_t records = 0;
    void add(const FocusHandle& h) {
      TabStopEntry e;
      e.group_path.assign(path.begin(), path.end());
      e.group_path.push_back(h.tab_index());
      // Group records advance this counter too, so the index matches the record's position in the
      // map's history.
      e.insertion_index = records++;
      e.tab_stop = h.tab_stop();
      entries.emplace_back(e, h);
    }
    // The stop after (or before) the id's latest entry, wrapping; from the ends without one.
    std::vector<std::pair<TabStopEntry, FocusHandle>> sorted() const {
      auto out = entries;
      // The model sorts with the header's own comparison, so a change there moves the expected
      // answers as well. The hand-written orders in the tests above are what pin the ordering
      // itself.
      std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return tab_stop_entry_less(a.first, b.first); });
      return out;
    }
    static std::optional<FocusId> step(const std::vector<std::pair<TabStopEntry, FocusHandle>>& sorted,
                                       std::optional<FocusId> from, bool forward) {
      std::optional<std::size_t> at;
      for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (from && sorted[i].second.id() == *from && (!at || sorted[*at].first.insertion_index < sorted[i].first.insertion_index)) at = i;
      }
      // Signed, so that a backward scan can step to -1 and end.
      const auto n = static_cast<std::ptrdiff_t>(sorted.size());
      if (at) {
        for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(*at) + (forward ? 1 : -1); i >= 0 && i < n; i += forward ? 1 : -1) {
          if (sorted[static_cast<std::size_t>(i)].first.tab_stop) return sorted[static_cast<std::size_t>(i)].second.id();
        }
      }
      // Reached when there is no start or no stop lies beyond it. It scans the whole list, so a
      // lone tab stop can be returned as its own neighbour.
      for (std::ptrdiff_t i = forward ? 0 : n - 1; i >= 0 && i < n; i += forward ? 1 : -1) {
        if (sorted[static_cast<std::size_t>(i)].first.tab_stop) return sorted[static_cast<std::size_t>(i)].second.id();
      }
      return std::nullopt;
    }
  };
  for (std::uint32_t seed : {1u, 7u, 42u, 1234u}) {
    SCOPED_TRACE(seed);
    std::uint32_t r = seed;
    auto next_random = [&](std::uint32_t n) {
      // Unsigned arithmetic wraps by definition, and the result comes from the upper half because
      // the low bits of such a generator repeat after short periods.
      r = r * 1103515245u + 12345u;
      return (r >> 16) % n;
    };
    TabStopMap tested, source;
    Model model;
    std::size_t source_records = 0;
    // A span of another map to replay: a group around two stops.
    FocusHandle a = stop(2), b = stop(0, false);
    source.begin_group(1);
    source.insert(a);
    source.insert(b);
    source.end_group();
    source_records = source.history().size();
    for (int op = 0; op < 40; ++op) {
      switch (next_random(6)) {
        // Tab indices run from -1 to 2, a narrow range that makes equal paths common, so paint
        // order often decides.
        case 0:
        case 1: {
          // A new handle, or one inserted before again.
          FocusHandle h = handles.empty() || next_random(3) ? stop(static_cast<std::int64_t>(next_random(4)) - 1, next_random(4) != 0)
                                                            : handles[next_random(static_cast<std::uint32_t>(handles.size()))];
          tested.insert(h);
          model.add(h);
          break;
        }
        case 2:
        {
          const auto index = static_cast<std::int64_t>(next_random(3));
          tested.begin_group(index);
          model.path.push_back(index);
          ++model.records;
        }
          break;
        case 3:
          tested.end_group();
          if (!model.path.empty()) model.path.pop_back();
          ++model.records;
          break;
        case 4: {
          // The replayed group nests in whatever is open: under path [2], handle `a` ends up at
          // [2, 1, 2]. The model repeats the four records by hand.
          tested.replay(source, 0, source_records);
          model.path.push_back(1);
          ++model.records;
          model.add(a);
          model.add(b);
          model.path.pop_back();
          ++model.records;
          break;
        }
        // Adds no record, so the same questions are asked again of an order that has already been
        // built.
        default:
          break;
      }
      ASSERT_EQ(tested.history().size(), model.records);
      // Asked from nothing, from every handle and from one never inserted, both ways.
      std::vector<std::optional<FocusId>> froms{std::nullopt, focus->new_handle().id()};
      // `handles` keeps growing across seeds, so some of these ids were never inserted into the
      // current map and must start from the ends.
      for (const FocusHandle& h : handles) froms.push_back(h.id());
      const auto sorted = model.sorted();
      for (const auto& from : froms) {
        for (bool forward : {true, false}) {
          std::optional<FocusHandle> got = forward ? tested.next(from) : tested.prev(from);
          std::optional<FocusId> want = Model::step(sorted, from, forward);
          // Stops the test on a mismatch, so `want` is known to hold a value when it is
          // dereferenced below.
          ASSERT_EQ(got.has_value(), want.has_value()) << "op " << op;
          if (got) {
            ASSERT_EQ(got->id(), *want) << "op " << op << (forward ? " next" : " prev");
          }
        }
      }
    }
  }
}

TEST_F(TabStopMapTest, ClearReleasesEveryHandle) {
  map.insert(stop(0));
  // Left open on purpose: clear() must also reset the group path, or later handles would still
  // nest under 1.
  map.begin_group(1);
  map.clear();
  EXPECT_EQ(focus->ref_count(handles[0].id()), 1u);
  EXPECT_TRUE(map.history().empty());
  EXPECT_TRUE(map.group_path().empty());
  EXPECT_FALSE(map.next(std::nullopt).has_value());
}

}  // namespace
}  // namespace zazi
