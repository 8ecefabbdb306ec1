/*
 * Checks the height bookkeeping of ListItems and the scroll position kept by ListState, with no
 * window and no real layout pass. measured_list takes the place of a layout by writing item sizes
 * and viewport bounds straight into the inner state; the tests then move the position by splice,
 * by wheel through scroll, or through the scrollbar source from as_source. Wheel and scrollbar
 * both end in one logical position, an item index plus pixels into that item, which can also be
 * absent. The scrollbar source speaks in negative distances from the start of the content.
 */
#include "zazi/elements/list_state.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

using geometry::px;

// `count` items of 50 px each, measured, in a list last laid out 200 px tall.
ListState measured_list(std::size_t count, ListAlignment alignment, float item_h = 50) {
  ListState state = new_list_state(count, alignment, px(0));
  auto s = state.inner().borrow_mut();
  for (std::size_t i = 0; i < count; ++i) s->items.set_size(i, {px(100), px(item_h)});
  // The 200 px viewport gives ten 50 px items a scroll range of 500 - 200 = 300 px.
  // SetOffsetBeforeAnyLayoutDoesNothing covers a state that has no such bounds.
  s->last_layout_bounds = Bounds<Pixels>{{px(0), px(0)}, {px(100), px(200)}};
  return state;
}

TEST(ListItemsTest, HeightQueries) {
  ListItems items(5);
  EXPECT_EQ(items.total_height(), px(0));
  for (std::size_t i = 0; i < 5; ++i) items.set_size(i, {px(10), px(10.0f * (i + 1))});  // 10 20 30 40 50
  EXPECT_EQ(items.total_height(), px(150));
  EXPECT_EQ(items.measured_count(), 5u);
  EXPECT_EQ(items.height_before(3), px(60));
  // The item tops are at 0, 10, 30, 60 and 100. A height exactly on a boundary belongs to the item
  // that starts there, so 60 gives item 3. A height at or past the total gives the item count, 5,
  // which is not a valid index, with the full 150 before it.
  struct Case {
    float h;
    std::size_t index;
    float before;
  } cases[] = {{0, 0, 0}, {9.5f, 0, 0}, {10, 1, 10}, {59.9f, 2, 30}, {60, 3, 60}, {149, 4, 100}, {150, 5, 150},
               {999, 5, 150}};
  for (const auto& c : cases) {
    auto [index, before] = items.item_at_height(px(c.h));
    EXPECT_EQ(index, c.index) << c.h;
    EXPECT_EQ(before, px(c.before)) << c.h;
  }
  // Measuring an item again replaces its old height: 150 - 20 + 5 = 135.
  items.set_size(1, {px(10), px(5)});
  EXPECT_EQ(items.total_height(), px(135));
  // The range is half-open: items 1 and 2 go and four unmeasured ones come in, so the count is 5 -
  // 2 + 4 = 7.
  items.splice(1, 3, 4);
  EXPECT_EQ(items.count(), 7u);
  EXPECT_EQ(items.total_height(), px(100)) << "10 + four unmeasured + 40 + 50";
  EXPECT_EQ(items.measured_count(), 3u);
  EXPECT_FALSE(items[2].measured());
  items.mark_all_unmeasured();
  EXPECT_EQ(items.total_height(), px(0));
}

TEST(ListStateTest, NewStateIsEmptyAtItsNaturalPosition) {
  ListState state = new_list_state(0, ListAlignment::Top, px(0));
  EXPECT_EQ(state.item_count(), 0u);
  EXPECT_FALSE(state.logical_scroll_top().has_value());
  auto source = state.as_source();
  EXPECT_EQ(source->offset(), (Point<Pixels>{px(0), px(-0.0f)}));
  EXPECT_EQ(source->viewport(), Bounds<Pixels>{});
  EXPECT_EQ(source->debug_string(), "ListState");
}

TEST(ListStateTest, SpliceMovesTheScrollPosition) {
  // The position starts at item 10 plus 5 px. A splice wholly before it shifts the index by
  // inserted minus removed items (10 - 2 + 5 = 13) and keeps the 5 px. A removed range that holds
  // item 10 moves the position to the start of the range and drops the pixels.
  struct Case {
    const char* name;
    std::size_t start, end, count;
    ListOffset expected;
  } cases[] = {
      {"insert before", 0, 0, 3, {13, px(5)}},
      {"remove a range holding the position", 8, 12, 0, {8, px(0)}},
      {"remove before", 2, 4, 0, {8, px(5)}},
      {"insert after", 11, 11, 2, {10, px(5)}},
      {"replace before with more", 0, 2, 5, {13, px(5)}},
  };
  for (const auto& c : cases) {
    ListState state = new_list_state(20, ListAlignment::Top, px(0));
    state.set_logical_scroll_top(ListOffset{10, px(5)});
    state.splice(c.start, c.end, c.count);
    EXPECT_EQ(state.logical_scroll_top(), c.expected) << c.name;
  }
}

TEST(ListStateTest, WheelScrollTable) {
  // A positive delta moves toward the start. In the second row 10 + 75 = 85 px is item 1 plus 35;
  // in the last, 100 - 10 = 90 px is item 1 plus 40. Reaching the 300 px maximum stores item 6 on
  // a top list but clears the position on a bottom list.
  struct Case {
    const char* name;
    ListAlignment alignment;
    ListOffset from;
    float delta_y;
    std::optional<ListOffset> expected;
  } cases[] = {
      {"scrolling up past the start clamps to zero", ListAlignment::Top, {0, px(10)}, 30, ListOffset{0, px(0)}},
      {"scrolling down moves into later items", ListAlignment::Top, {0, px(10)}, -75, ListOffset{1, px(35)}},
      {"scrolling past the end stops at the end", ListAlignment::Top, {0, px(0)}, -5000, ListOffset{6, px(0)}},
      {"a bottom list at its end follows the end", ListAlignment::Bottom, {0, px(0)}, -5000, std::nullopt},
      {"a bottom list above its end keeps the position", ListAlignment::Bottom, {2, px(0)}, 10, ListOffset{1, px(40)}},
  };
  for (const auto& c : cases) {
    ListState state = measured_list(10, c.alignment);  // 500 px of content in 200 px: max 300
    // The scroll starts from the position passed in, not from the state's own, which is still
    // absent here.
    EXPECT_TRUE(state.scroll(c.from, px(200), {px(7), px(c.delta_y)}, nullptr, nullptr)) << c.name;
    EXPECT_EQ(state.logical_scroll_top(), c.expected) << c.name;
  }
}

TEST(ListStateTest, ResetIgnoresTheWheel) {
  ListState state = measured_list(10, ListAlignment::Top);
  state.set_logical_scroll_top(ListOffset{2, px(0)});
  state.set_reset(true);
  // Without the reset flag these 40 px would have moved the position to item 2 plus 40.
  EXPECT_FALSE(state.scroll({2, px(0)}, px(200), {px(0), px(-40)}, nullptr, nullptr));
  EXPECT_EQ(state.logical_scroll_top(), (ListOffset{2, px(0)}));
}

TEST(ListStateTest, ScrollbarWritesTheDistanceFromTheStart) {
  ListState state = measured_list(10, ListAlignment::Top);
  auto source = state.as_source();
  EXPECT_EQ(source->max_offset().height, px(300));
  source->set_offset({px(0), px(-120)});
  EXPECT_EQ(state.logical_scroll_top(), (ListOffset{2, px(20)}));
  EXPECT_EQ(source->offset().y, px(-120));
  // A wheel-up at the top (the scrollbar adds a positive delta to offset 0) stays at the top.
  source->set_offset({px(0), px(0)});
  source->set_offset(source->offset() + Point<Pixels>{px(0), px(30)});
  EXPECT_EQ(state.logical_scroll_top(), (ListOffset{0, px(0)}));
  source->set_offset({px(0), px(-9999)});
  EXPECT_EQ(state.logical_scroll_top(), (ListOffset{6, px(0)}));
}

TEST(ListStateTest, ScrollbarOnABottomListAtItsEndFollowsTheEnd) {
  ListState state = measured_list(10, ListAlignment::Bottom);
  auto source = state.as_source();
  EXPECT_EQ(source->offset().y, px(-500)) << "absent position of a bottom list is the content's end";
  // An offset at the 300 px maximum leaves the position absent, so the list goes on following its
  // end; only an offset short of it stores one.
  source->set_offset({px(0), px(-300)});
  EXPECT_FALSE(state.logical_scroll_top().has_value());
  source->set_offset({px(0), px(-100)});
  EXPECT_EQ(state.logical_scroll_top(), (ListOffset{2, px(0)}));
}

TEST(ListStateTest, SetOffsetBeforeAnyLayoutDoesNothing) {
  ListState state = new_list_state(3, ListAlignment::Top, px(0));
  state.as_source()->set_offset({px(0), px(-50)});
  EXPECT_FALSE(state.logical_scroll_top().has_value());
}

TEST(ListStateTest, DragUsesTheContentHeightFromItsStart) {
  ListState state = measured_list(10, ListAlignment::Top);
  auto source = state.as_source();
  source->set_offset({px(0), px(-100)});
  // From here until drag_ended the content height counts as 500 px, so the maximum stays 500 - 200
  // = 300.
  source->drag_started();
  // An item above grows while the drag goes on: neither the offset nor the maximum jumps.
  state.inner().borrow_mut()->items.set_size(0, {px(100), px(150)});
  EXPECT_EQ(source->max_offset().height, px(300));
  EXPECT_EQ(source->offset().y, px(-100));
  source->set_offset({px(0), px(-150)});
  EXPECT_EQ(source->offset().y, px(-150));
  source->drag_ended();
  // With the drag over, the 100 px of growth counts again: 600 - 200 = 400, and 150 + 100 = 250,
  // which is the top of item 3.
  EXPECT_EQ(source->max_offset().height, px(400));
  EXPECT_EQ(source->offset().y, px(-250));
}

TEST(ListStateTest, ScrollHandlerSeesThePaintTimeRange) {
  ListState state = measured_list(10, ListAlignment::Top);
  std::optional<ListScrollEvent> seen;
  state.set_scroll_handler([&](const ListScrollEvent& e, Window&, App&) { seen = e; });
  // Without a window the handler cannot run; the scroll itself still happens.
  state.scroll({1, px(0)}, px(200), {px(0), px(-10)}, nullptr, nullptr);
  EXPECT_FALSE(seen.has_value());
  EXPECT_EQ(state.logical_scroll_top(), (ListOffset{1, px(10)}));
}

}  // namespace
}  // namespace zazi
