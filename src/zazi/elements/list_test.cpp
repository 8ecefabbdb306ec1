/*
 * Tests the list element at two levels. The layout tests call layout_items on the borrowed state
 * and check which items come back, how many got a stored size and where the position ends. The
 * element tests draw a list in a test window, send it wheel events or autoscroll requests, and
 * check the painted quads, the hitboxes and the state. The list state outlives each draw, so a
 * second draw starts from the sizes and position the first one left. A final table checks how
 * successive wheel deltas merge, which explains the results of wheel events that arrive between
 * two paints.
 */
#include "zazi/elements/list.h"

#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "zazi/elements/list_test_support.h"
#include "zazi/elements/test_events.h"
#include "zazi/elements/test_window.h"

namespace zazi {
namespace {

using geometry::px;
using test::TestItems;

// Keeps the order of the response, so comparing the result checks the order of the items as well
// as which ones are there.
std::vector<std::size_t> indices(const LayoutItemsResponse& r) {
  std::vector<std::size_t> out;
  for (const auto& item : r.item_layouts) out.push_back(item.index);
  return out;
}

using ListLayoutTest = test::ElementTest;

// layout_items straight on the state: what is rendered, what is only measured, where the position ends.
TEST_F(ListLayoutTest, LayoutItemsTable) {
  // The viewport is 120 px tall and items are 50, so three items cover it. A position too near the
  // end is pulled back until the content's bottom meets the viewport's: items 7 to 9 take 150 px,
  // and 150 - 120 = 30 px into item 7, or 40 with 10 px of bottom padding. A short bottom list
  // ends at 100 - 120 = -20, a negative offset that pushes its items down.
  struct Case {
    const char* name;
    std::size_t count;
    ListAlignment alignment;
    float overdraw;
    std::optional<ListOffset> top;
    float padding_bottom;
    std::vector<std::size_t> laid_out;
    ListOffset scroll_top;
    // A non-empty list that starts with no position still has none after layout, even though the
    // response reports a concrete scroll_top; this keeps a bottom list following its end. The
    // empty list is the one case that goes from absent to stored.
    bool logical_present;
    // Overdraw widens what is measured on both sides. From item 5 with 100 px of overdraw, 120 +
    // 100 px downward takes items 5 to 9 and 100 px upward takes 3 and 4, seven in all.
    std::size_t measured;  // items with a stored size afterwards
  } cases[] = {
      {"empty", 0, ListAlignment::Top, 0, std::nullopt, 0, {}, {0, px(0)}, true, 0},
      {"top of a long list", 10, ListAlignment::Top, 0, std::nullopt, 0, {0, 1, 2}, {0, px(0)}, false, 3},
      {"overdraw below is measured, not laid out", 10, ListAlignment::Top, 100, std::nullopt, 0, {0, 1, 2}, {0, px(0)},
       false, 5},
      {"mid-list position", 10, ListAlignment::Top, 0, ListOffset{4, px(30)}, 0, {4, 5, 6}, {4, px(30)}, true, 3},
      {"leading overdraw measures above", 10, ListAlignment::Top, 100, ListOffset{5, px(0)}, 0, {5, 6, 7},
       {5, px(0)}, true, 7},
      {"scrolled past the end is pulled back", 10, ListAlignment::Top, 0, ListOffset{9, px(0)}, 0, {7, 8, 9},
       {7, px(30)}, true, 3},
      {"pulled back so the bottom padding ends at the bottom", 10, ListAlignment::Top, 0, ListOffset{9, px(0)}, 10,
       {7, 8, 9}, {7, px(40)}, true, 3},
      {"short top list stays at its start", 2, ListAlignment::Top, 0, ListOffset{1, px(10)}, 0, {0, 1}, {0, px(0)},
       true, 2},
      {"bottom list follows its end", 10, ListAlignment::Bottom, 0, std::nullopt, 0, {7, 8, 9}, {7, px(30)}, false, 3},
      {"short bottom list sits at the bottom", 2, ListAlignment::Bottom, 0, std::nullopt, 0, {0, 1}, {0, px(-20)},
       false, 2},
  };
  with_app([&](App& app) {
    test::ElementTestWindow tw;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      auto items = TestItems::of_heights(std::vector<float>(c.count, 50));
      ListState state = new_list_state(c.count, c.alignment, px(c.overdraw));
      state.set_logical_scroll_top(c.top);
      LayoutItemsResponse r;
      {
        // The inner block ends the mutable borrow before the checks below read the state again.
        auto s = state.inner().borrow_mut();
        r = s->layout_items(px(100), px(120), {px(0), px(0), px(c.padding_bottom), px(0)}, items->render(), tw.window,
                            app);
      }
      EXPECT_EQ(indices(r), c.laid_out);
      EXPECT_EQ(r.scroll_top, c.scroll_top) << debug_string(r.scroll_top);
      EXPECT_EQ(state.logical_scroll_top().has_value(), c.logical_present);
      EXPECT_EQ(state.inner().borrow()->items.measured_count(), c.measured);
      EXPECT_EQ(r.max_item_width, c.count ? px(100) : px(0));
    }
    // Runs after the loop, when every response r has already been destroyed. These tests lay out
    // without tw.draw, so they clear the arena themselves.
    element_arena_clear();
  });
}

TEST_F(ListLayoutTest, MeasuredOverdrawIsNotRenderedAgain) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    auto items = TestItems::of_heights(std::vector<float>(20, 50));
    ListState state = new_list_state(20, ListAlignment::Top, px(100));
    auto layout = [&] {
      auto s = state.inner().borrow_mut();
      return s->layout_items(px(100), px(120), {}, items->render(), tw.window, app);
    };
    layout();
    // 120 px of viewport plus 100 px of overdraw is 220 px, which takes five 50 px items.
    EXPECT_EQ(items->total_renders(), 5);
    layout();
    EXPECT_EQ(items->total_renders(), 8) << "the three items in view render again, the two below do not";
    EXPECT_EQ(items->renders[3], 1);
    EXPECT_EQ(items->renders[4], 1);
    element_arena_clear();
  });
}

// A list 100 wide and 120 tall in a window of that size.
struct ListFixture {
  // The callback from items->render() holds a plain pointer to this table, so the table must
  // outlive the elements built from it.
  std::shared_ptr<TestItems> items;
  ListState state;
  float width = 100;
  float height = 120;
  float padding = 0;

  // The wheel scrolls only as far as measured content reaches: the overdraw measures ahead.
  ListFixture(std::vector<float> heights, ListAlignment alignment = ListAlignment::Top, float overdraw = 200)
      : items(TestItems::of_heights(heights)), state(new_list_state(heights.size(), alignment, px(overdraw))) {}

  // Builds a new element from the current fields on each call, so a test can change width, height
  // or padding between draws while state carries sizes and position over.
  AnyElement operator()() {
    const float w = width, h = height, p = padding;
    return into_element(list(state, items->render()).with_style([w, h, p](StyleRefinement& s) {
      s.size.width = geometry::Length(px(w));
      s.size.height = geometry::Length(px(h));
      s.padding.top = geometry::DefiniteLength(px(p));
      s.padding.bottom = geometry::DefiniteLength(px(p));
    }));
  }
};

// Negative lines scroll down, and one line moves the list 20 px. The default point lies inside the
// fixture's 100 by 120 px list.
ScrollWheelEvent wheel_lines(float lines, Point<Pixels> at = {px(50), px(50)}) {
  return test::wheel_lines(at.x.value, at.y.value, lines);
}

using ListElementTest = test::ElementTest;

TEST_F(ListElementTest, PaintsOnlyTheItemsInViewAndScrollsByWheel) {
  with_app([](App& app) {
    test::ElementTestWindow tw({px(100), px(120)});
    ListFixture list(std::vector<float>(1000, 50));
    tw.draw(app, std::ref(list));
    ASSERT_EQ(tw.quads().size(), 3u);
    EXPECT_FLOAT_EQ(tw.quads()[2].bounds.origin.y.value, 100.0f);
    tw.dispatch(app, wheel_lines(-4));  // 80 px down
    tw.draw(app, std::ref(list));
    // 80 px from the start is item 1 plus 30, so the three quads now begin at -30, 20 and 70.
    EXPECT_EQ(list.state.logical_scroll_top(), (ListOffset{1, px(30)}));
    ASSERT_EQ(tw.quads().size(), 3u);
    EXPECT_FLOAT_EQ(tw.quads()[0].bounds.origin.y.value, -30.0f);
    // The map has one entry per index, so its size counts distinct items, not render calls.
    EXPECT_LE(list.items->renders.size(), 10u) << "only items in view or in the overdraw were ever rendered";
  });
}

TEST_F(ListElementTest, WheelEventsBeforeARepaintAddUp) {
  struct Case {
    const char* name;
    std::vector<float> lines;
    // Both rows measure from the painted 200 px. Deltas of one sign add up: 200 + 80 = 280. A
    // change of sign drops what was gathered before it, so 3 down then 2 up gives 200 - 40 = 160,
    // not 220.
    float expected;  // pixels from the start; the painted position is 200
  } cases[] = {
      {"two 2-line events", {-2, -2}, 280},
      {"3 lines down then 2 up", {-3, 2}, 160},
  };
  with_app([&](App& app) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      test::ElementTestWindow tw({px(100), px(120)});
      ListFixture list(std::vector<float>(100, 50));
      list.state.set_logical_scroll_top(ListOffset{4, px(0)});  // 200 px from the start
      tw.draw(app, std::ref(list));
      for (float l : c.lines) tw.dispatch(app, wheel_lines(l));
      EXPECT_EQ(list.state.inner().borrow()->scroll_top_pixels(), px(c.expected));
    }
  });
}

TEST_F(ListElementTest, ANarrowerListMeasuresAgainATallerOneDoesNot) {
  with_app([](App& app) {
    test::ElementTestWindow tw({px(200), px(400)});
    ListFixture list(std::vector<float>(3, 0));
    // A positive area overrides the height of 0 and ties each item's height to the list's width.
    for (auto& item : list.items->items) item.area = 2000;  // 20 px tall at 100 px wide
    tw.draw(app, std::ref(list));
    EXPECT_EQ(list.state.inner().borrow()->items.total_height(), px(60));
    list.height = 300;
    tw.draw(app, std::ref(list));
    EXPECT_EQ(list.state.inner().borrow()->items.total_height(), px(60));
    list.width = 50;
    list.state.inner().borrow_mut()->items.set_size(0, {px(50), px(999)});  // a stale height must not survive
    tw.draw(app, std::ref(list));
    // At 50 px wide each item is 2000 / 50 = 40 px tall, so 120 is reached only if item 0 was
    // measured again too.
    EXPECT_EQ(list.state.inner().borrow()->items.total_height(), px(120));
  });
}

TEST_F(ListElementTest, AListNoTallerThanItsPaddingPaintsNothingButStillScrolls) {
  with_app([](App& app) {
    test::ElementTestWindow tw({px(100), px(120)});
    ListFixture list(std::vector<float>(10, 50));
    list.height = 20;
    // Padding of 10 px above and below uses up the full 20 px, which leaves no height for items.
    list.padding = 10;
    tw.draw(app, std::ref(list));
    EXPECT_TRUE(tw.quads().empty());
    EXPECT_EQ(tw.window.rendered_frame().hitboxes.size(), 1u);
    tw.dispatch(app, wheel_lines(-1, {px(50), px(10)}));
    EXPECT_TRUE(list.state.logical_scroll_top().has_value()) << "the wheel listener is registered";
  });
}

TEST_F(ListElementTest, WheelOverAnotherElementStackedAboveDoesNotScroll) {
  with_app([](App& app) {
    test::ElementTestWindow tw({px(100), px(120)});
    ListFixture list(std::vector<float>(10, 50));
    tw.draw(app, std::ref(list));
    // x = 150 is past the right edge of the 100 px wide list, so its position must stay absent.
    tw.dispatch(app, wheel_lines(-1, {px(150), px(50)}));  // beside the list
    EXPECT_FALSE(list.state.logical_scroll_top().has_value());
  });
}

// An item that asks to be shown is brought into view in the frame that asked.
TEST_F(ListElementTest, AutoscrollRequestsMoveTheListInTheSameFrame) {
  // In the first row item 2 spans 100 to 150 px in a 120 px viewport, so the list moves by 30 and
  // the item is painted at 70. In the second it starts 20 px above the top, and the move removes
  // just those 20 px.
  struct Case {
    const char* name;
    std::optional<ListOffset> start;
    std::size_t asking;
    ListOffset expected;
    float asking_top;  // where the asking item is painted
  } cases[] = {
      {"below the bottom: its bottom meets the viewport's", std::nullopt, 2, {0, px(30)}, 70},
      {"above the top: its top meets the viewport's", ListOffset{3, px(20)}, 3, {3, px(0)}, 0},
      {"inside: nothing moves", ListOffset{3, px(0)}, 4, {3, px(0)}, 50},
  };
  with_app([&](App& app) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      test::ElementTestWindow tw({px(100), px(120)});
      ListFixture list(std::vector<float>(10, 50));
      list.items->items[c.asking].autoscroll = true;
      list.state.set_logical_scroll_top(c.start);
      tw.draw(app, std::ref(list));
      EXPECT_EQ(list.state.logical_scroll_top().value_or(ListOffset{}), c.expected);
      // Hues repeat only after twelve items and this list has ten, so the colour identifies a
      // single item.
      const Hsla asking_color = list.items->items[c.asking].color;
      int found = 0;
      for (const Quad& q : tw.quads())
        if (q.fill.color == asking_color) {
          EXPECT_FLOAT_EQ(q.bounds.origin.y.value, c.asking_top);
          ++found;
        }
      // One match shows that the position check in the loop ran, and that the pass before the move
      // left no second quad.
      EXPECT_EQ(found, 1);
      EXPECT_EQ(tw.window.rendered_frame().hitboxes.size(), 1u) << "the failed pass left nothing behind";
    }
  });
}

// An inferred list takes its height from its items, no more than the room it is given.
TEST_F(ListElementTest, AnInferredListIsAsTallAsItsItems) {
  // Three items need 3 * 50 = 150 px. A hundred would need 5000 px and are held to the column's
  // 600.
  struct Case {
    std::size_t count;
    float height;
  } cases[] = {{3, 150}, {100, 600}};
  with_app([&](App& app) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.count);
      test::ElementTestWindow tw({px(800), px(600)});
      auto items = TestItems::of_heights(std::vector<float>(c.count, 50));
      ListState state = new_list_state(c.count, ListAlignment::Top, px(1000));
      auto build = [&] {
        return into_element(div()
                                .style([](StyleRefinement& s) {
                                  s.display = Display::Flex;
                                  s.flex_direction = FlexDirection::Column;
                                  s.size.height = geometry::Length(px(600));
                                  s.align_items = AlignItems::FlexStart;
                                })
                                .child(list(state, items->render()).with_sizing_behavior(ListSizingBehavior::Infer)));
      };
      tw.draw(app, build);
      tw.draw(app, build);
      // Copies the bounds out, so no borrow of the state is held during the checks.
      const auto bounds = state.inner().borrow()->last_layout_bounds;
      ASSERT_TRUE(bounds.has_value());
      EXPECT_EQ(bounds->size.height, px(c.height));
    }
  });
}

TEST(ScrollDeltaTest, CoalesceTable) {
  using P = Point<Pixels>;
  using L = Point<float>;
  // For line deltas each axis is merged by itself: in the second row x keeps its sign and adds to
  // 2, while y turns from 3 to -2 and keeps only the new value.
  struct Case {
    const char* name;
    ScrollDelta a, b, expected;
  } cases[] = {
      {"lines of one sign add", {L{0, 2}}, {L{0, 2}}, {L{0, 4}}},
      {"a changed sign replaces its axis", {L{1, 3}}, {L{1, -2}}, {L{2, -2}}},
      {"pixels add", {P{px(0), px(-5)}}, {P{px(0), px(-7)}}, {P{px(0), px(-12)}}},
      {"another kind replaces the whole delta", {L{0, 3}}, {P{px(0), px(4)}}, {P{px(0), px(4)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(debug_string(scroll_delta_coalesce(c.a, c.b)), debug_string(c.expected));
  }
}

}  // namespace
}  // namespace zazi
