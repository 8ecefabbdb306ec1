/*
 * Draws real lists in a test window and checks which ranges the render callback was asked for and
 * where the rows' quads landed. ListFixture acts as the root that is drawn each frame: it builds a
 * new list every time but keeps the log of ranges and the optional scroll handle. Wheel events
 * sent between two draws move the offset, and the next draw shows the effect.
 */
#include "zazi/elements/uniform_list.h"

#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "zazi/elements/test_window.h"

namespace zazi {
namespace {

using geometry::px;

// A list of `count` rows of 20 px in a 100 × 50 box (or 600 px tall for the long list); each
// rendered row is recorded.
struct ListFixture {
  explicit ListFixture(std::size_t n, float h = 50) : count(n), height(h) {}
  std::size_t count;
  float height;
  // Every callback call is logged, the measuring ones included, so tests look at back() for the
  // range that was drawn.
  std::vector<std::pair<std::size_t, std::size_t>> asked;
  std::optional<UniformListScrollHandle> handle;

  // The callback captures this, so the fixture must outlive the elements it builds. Tests pass it
  // with std::ref, which makes every draw log into the same object rather than a copy.
  AnyElement operator()() {
    UniformList list = uniform_list(ElementId("rows"), count, [this](std::size_t start, std::size_t end, Window&, App&) {
      asked.emplace_back(start, end);
      std::vector<AnyElement> rows;
      for (std::size_t i = start; i < end; ++i)
        rows.push_back(into_element(div().style([i](StyleRefinement& s) {
          s.size.width = geometry::Length(px(100));
          s.size.height = geometry::Length(px(20));
          s.background = Fill(Hsla{static_cast<float>(i % 360) / 360.0f, 1, 0.5f, 1});
        })));
      return rows;
    });
    float h = height;
    list = std::move(list).style([h](StyleRefinement& s) {
      s.size.width = geometry::Length(px(100));
      s.size.height = geometry::Length(px(h));
    });
    // The list is rebuilt on each draw, so a request or offset has to live in the handle to reach
    // the next one.
    if (handle) list = std::move(list).track_scroll(*handle);
    return into_element(std::move(list));
  }
};

// The pointer sits at (50, 10), inside the list even in the 30 px window, so the list receives the
// event. A negative dy moves towards later rows.
ScrollWheelEvent wheel(float dy) {
  ScrollWheelEvent e;
  e.position = {px(50), px(10)};
  e.delta = ScrollDelta{Point<Pixels>{px(0), px(dy)}};
  return e;
}

using UniformListTest = test::ElementTest;

TEST_F(UniformListTest, OnlyTheVisibleRowsAreRendered) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    ListFixture list(10);
    tw.draw(app, std::ref(list));
    // One row measured at prepaint, then the visible range.
    EXPECT_EQ(list.asked.back(), (std::pair<std::size_t, std::size_t>{0, 3}));
    ASSERT_EQ(tw.quads().size(), 3u);
    EXPECT_FLOAT_EQ(tw.quads()[1].bounds.origin.y.value, 20.0f);
    tw.dispatch(app, wheel(-30));
    tw.draw(app, std::ref(list));
    EXPECT_EQ(list.asked.back(), (std::pair<std::size_t, std::size_t>{1, 4}));
    EXPECT_FLOAT_EQ(tw.quads()[0].bounds.origin.y.value, -10.0f) << "row 1 starts 10 px above the list";
    // Ten rows make 200 px in a 50 px box, so the offset stops at -150, where rows 7 to 10 fill
    // the view.
    tw.dispatch(app, wheel(-1000));
    tw.draw(app, std::ref(list));
    EXPECT_EQ(list.asked.back(), (std::pair<std::size_t, std::size_t>{7, 10})) << "the range stops at the count";
  });
}

TEST_F(UniformListTest, RowsTheWindowClipsAwayAreNotRendered) {
  with_app([](App& app) {
    // The 50 px list in a 30 px tall window: the third row lies below the window.
    test::ElementTestWindow tw({Pixels(100), Pixels(30)});
    ListFixture list(10);
    tw.draw(app, std::ref(list));
    EXPECT_EQ(list.asked.front(), (std::pair<std::size_t, std::size_t>{0, 1})) << "the measured row";
    EXPECT_EQ(list.asked.back(), (std::pair<std::size_t, std::size_t>{0, 2}));
    ASSERT_EQ(tw.quads().size(), 2u);
    tw.dispatch(app, wheel(-30));
    tw.draw(app, std::ref(list));
    // The scroll alone gives rows 1 to 4; the window's lower edge at 30 cuts that to ceil((30 +
    // 30) / 20) = 3.
    EXPECT_EQ(list.asked.back(), (std::pair<std::size_t, std::size_t>{1, 3}));
    ASSERT_EQ(tw.quads().size(), 2u);
    EXPECT_FLOAT_EQ(tw.quads()[0].bounds.origin.y.value, -10.0f) << "row 1 keeps its place";
    EXPECT_FLOAT_EQ(tw.quads()[1].bounds.origin.y.value, 10.0f);
  });
}

TEST_F(UniformListTest, AHundredThousandRowsCostTheVisibleOnes) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    ListFixture list(100'000, 600);
    tw.draw(app, std::ref(list));
    for (int i = 0; i < 50; ++i) {
      tw.dispatch(app, wheel(-2000));
      tw.draw(app, std::ref(list));
      const auto [start, end] = list.asked.back();
      // 600 px holds 30 rows of 20 px, plus one more when the offset falls inside a row.
      EXPECT_LE(end - start, 31u);
    }
    // Fifty steps of -2000 reach -100,000, which is row 5000 at 20 px each.
    EXPECT_EQ(list.asked.back(), (std::pair<std::size_t, std::size_t>{5000, 5030}));
  });
}

// Both the measuring and the drawing path return before they call the callback.
TEST_F(UniformListTest, AnEmptyListRendersNothing) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    ListFixture list(0);
    tw.draw(app, std::ref(list));
    EXPECT_TRUE(list.asked.empty());
    EXPECT_TRUE(tw.quads().empty());
  });
}

TEST_F(UniformListTest, AStrictRequestScrollsToItsRow) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    ListFixture list(100);
    list.handle = new_uniform_list_scroll_handle();
    tw.draw(app, std::ref(list));
    (*list.handle)->borrow_mut()->pending_request = UniformListScrollRequest{40, 1, UniformScrollStrategy::Top, true};
    tw.draw(app, std::ref(list));
    // Row 40 starts at 800, and one row kept above it gives 780. Reading it through the handle
    // shows that prepaint wrote the new offset back.
    EXPECT_EQ((*list.handle)->borrow()->base_handle.offset().y, px(-780));
    // From -780 the view covers 39 to ceil((50 + 780) / 20) = 42.
    EXPECT_EQ(list.asked.back(), (std::pair<std::size_t, std::size_t>{39, 42}));
    // The draw took the request out, so it will not scroll the list a second time.
    EXPECT_FALSE((*list.handle)->borrow()->pending_request.has_value());
  });
}

}  // namespace
}  // namespace zazi
