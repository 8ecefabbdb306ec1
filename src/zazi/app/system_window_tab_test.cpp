/*
 * Drives the tab controller through joining, splitting, merging, cycling and stamping, then once
 * through a real App. Most checks reduce the controller to a map from group numbers to window
 * indices and compare that with a literal, which pins both the numbering and the tab order. Within
 * a test the calls build on each other, so each expected shape depends on the steps before it. The
 * last test covers what needs an App: deferred activation, its log line and the tab bar flag.
 */
#include "zazi/app/system_window_tab.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "xlog/test_capture.h"
#include "zazi/app/test_app.h"

namespace zazi {
namespace {

WindowId wid(std::uint32_t index, std::uint32_t version = 1) { return WindowId{index, version}; }

// Equal arguments give tabs with equal fields, which the merge test needs to have copies
// recognised across groups.
WindowTab tab(std::uint32_t index, std::uint32_t version = 1) {
  WindowId id = wid(index, version);
  return WindowTab{xstd::SharedString(std::to_string(index)), Instant{}, id, AnyWindowHandle{id, TypeId{}}};
}

// Group number → the window indices of its tabs, in order.
std::map<std::uint64_t, std::vector<std::uint32_t>> shape(const SystemWindowTabController& c) {
  // Only the index is kept, so tab(2) and tab(2, 3) both show as 2.
  std::map<std::uint64_t, std::vector<std::uint32_t>> out;
  for (const auto& [number, tabs] : c.tab_groups()) {
    for (const WindowTab& t : tabs) out[number].push_back(t.id.index);
  }
  return out;
}

using Shape = std::map<std::uint64_t, std::vector<std::uint32_t>>;

TEST(SystemWindowTabControllerTest, AnOpeningWindowJoinsTheGroupOfExactlyTheOtherTabsItReports) {
  SystemWindowTabController c;
  c.add(wid(9), {tab(1), tab(2)});
  EXPECT_TRUE(c.tab_groups().empty()) << "a report without the window's own tab";

  // Without its own tab the report is {2}, which no group matches, so the whole list becomes group
  // 0.
  c.add(wid(1), {tab(1), tab(2)});
  c.add(wid(5), {tab(5)});
  EXPECT_EQ(shape(c), (Shape{{0, {1, 2}}, {1, {5}}}));
  // The other tabs, in another order: the existing group, whatever the report's order.
  c.add(wid(3), {tab(2), tab(3), tab(1)});
  EXPECT_EQ(shape(c), (Shape{{0, {1, 2, 3}}, {1, {5}}}));
  // Ids sort by their whole value: index 2 of version 3 is not the window of index 2, version 1.
  c.add(wid(4), {tab(4), tab(1), tab(2, 3), tab(3)});
  EXPECT_EQ(shape(c), (Shape{{0, {1, 2, 3}}, {1, {5}}, {2, {4, 1, 2, 3}}}));
}

TEST(SystemWindowTabControllerTest, RemovingMovingAndMergingTabs) {
  SystemWindowTabController c;
  c.add(wid(1), {tab(1), tab(2)});
  c.add(wid(3), {tab(3)});
  EXPECT_FALSE(c.remove(wid(7)).has_value());

  // The only tab of group 1 moves: group 1 goes and comes back as 0 + 1.
  c.move_to_new_group(wid(3));
  EXPECT_EQ(shape(c), (Shape{{0, {1, 2}}, {1, {3}}}));
  // Window 2 leaves a tab behind, so groups 0 and 1 both remain and the new number is 2.
  c.move_to_new_group(wid(2));
  EXPECT_EQ(shape(c), (Shape{{0, {1}}, {1, {3}}, {2, {2}}}));
  c.move_to_new_group(wid(8));  // in no group: nothing
  EXPECT_EQ(shape(c), (Shape{{0, {1}}, {1, {3}}, {2, {2}}}));

  ASSERT_TRUE(c.remove(wid(1)).has_value());
  EXPECT_EQ(shape(c), (Shape{{1, {3}}, {2, {2}}})) << "an emptied group is removed";
  // Taking window 3 out empties group 1 and leaves 2 as the highest number, so it lands in 3
  // although 0 and 1 are free.
  c.move_to_new_group(wid(3));
  EXPECT_EQ(shape(c), (Shape{{2, {2}}, {3, {3}}}));

  // Merging from group 3 of {2, 3}: group 3's tabs first, all in group 0.
  c.merge_all(wid(3));
  EXPECT_EQ(shape(c), (Shape{{0, {3, 2}}}));
  // Window 9 is in no group, so the merge returns before it clears anything.
  c.merge_all(wid(9));
  EXPECT_EQ(shape(c), (Shape{{0, {3, 2}}}));
}

TEST(SystemWindowTabControllerTest, MergingLeavesOutOtherGroupsCopiesOfTheFirstGroupsTabs) {
  SystemWindowTabController c;
  c.add(wid(1), {tab(1), tab(2)});
  c.add(wid(3), {tab(3), tab(2)});  // reports 2 as well, but {2} is not group 0's {1, 2}
  c.add(wid(4), {tab(4)});
  EXPECT_EQ(shape(c), (Shape{{0, {1, 2}}, {1, {3, 2}}, {2, {4}}}));
  // Starting from {4}, the tabs 1, 2, 3, 2 are appended in group order. Neither 2 equals the tab
  // of window 4, so both stay.
  c.merge_all(wid(4));
  EXPECT_EQ(shape(c), (Shape{{0, {4, 1, 2, 3, 2}}})) << "only copies of group 2's tabs are left out";
  // With a single group there is nothing to append, and duplicates inside the first group are
  // kept.
  c.merge_all(wid(1));
  EXPECT_EQ(shape(c), (Shape{{0, {4, 1, 2, 3, 2}}}));
}

TEST(SystemWindowTabControllerTest, NeighboursWrapAroundAndStampsReachEveryTabOfTheWindow) {
  SystemWindowTabController c;
  c.add(wid(1), {tab(1), tab(2), tab(3)});
  struct Case {
    std::uint32_t from;
    bool next;
    std::uint32_t to;
  } cases[] = {{1, true, 2}, {3, true, 1}, {1, false, 3}, {2, false, 1}};
  // Covers a plain step and a wrap in each direction: 3 goes on to 1, and 1 goes back to 3.
  for (const Case& k : cases) {
    auto n = c.neighbour(wid(k.from), k.next);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->id.index, k.to) << k.from << (k.next ? " next" : " previous");
  }
  EXPECT_FALSE(c.neighbour(wid(4), true).has_value());

  Instant later = Instant{} + std::chrono::seconds(5);
  c.stamp(wid(2), later);
  const auto& tabs = c.tab_groups().at(0);
  // Tabs keep their reported order, so window 2 sits at position 1.
  EXPECT_EQ(tabs[1].stamp, later);
  EXPECT_EQ(tabs[0].stamp, Instant{});
}

TEST(SystemWindowTabControllerTest, TheAppStartsWithAnEmptyControllerAndReleasedWindowsAreLogged) {
  xlog::testing::LogCapture capture("error");
  TestApp t;
  // Effects are flushed when update returns, so the deferred activation runs between the check
  // inside the callback and the count after it.
  t.update([&](App& app) {
    const auto& c = app.global<SystemWindowTabController>();
    EXPECT_TRUE(c.tab_groups().empty());
    EXPECT_FALSE(c.platform_tabs_flag().has_value());
    add_window_to_tab_group(app, wid(1), {tab(1), tab(2)});
    EXPECT_EQ(tab_group_of_window(app, wid(2))->size(), 2u);
    // Window 2 is no window of this App: the deferred activation finds nothing.
    select_next_tab(app, wid(1));
    EXPECT_TRUE(capture.lines().empty()) << "deferred";
  });
  EXPECT_EQ(capture.count("window is released"), 1u);
  t.update([](App& app) {
    remove_window_tab(app, wid(1));
    // Takes the last tab, and the group goes with it.
    remove_window_tab(app, wid(2));
    EXPECT_TRUE(app.global<SystemWindowTabController>().tab_groups().empty());
    refresh_tab_flag(app, false);
    // The flag now holds false, which differs from the unset state checked at the start.
    EXPECT_EQ(app.global<SystemWindowTabController>().platform_tabs_flag(), false);
  });
}

}  // namespace
}  // namespace zazi
