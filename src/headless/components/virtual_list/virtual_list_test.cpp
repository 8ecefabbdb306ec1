// The virtual list: which items a scroll offset asks for, the offsets it keeps between frames, and
// where a frame places what its callback returns.
#include "headless/components/virtual_list/virtual_list.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "xlog/test_capture.h"
#include "zazi/elements/div.h"
#include "zazi/elements/test_window.h"

namespace headless {
namespace {

using geometry::px;
using ::testing::ElementsAre;
using ::testing::Pair;

// The length along the list is stored as the height, so these sizes suit a vertical list.
ItemSizes uniform_sizes(std::size_t n, float along, float across = 10.0f) {
  return std::make_shared<const std::vector<Size<Pixels>>>(n, Size<Pixels>{px(across), px(along)});
}

TEST(VirtualListRange, FindsTheItemsInViewAndOneMore) {
  struct Case {
    const char* name;
    std::size_t count;
    float main, start_padding, viewport;
    ItemRange expected;
  };
  // 20 px items in a 100 px viewport.
  const Case cases[] = {
      {"at the top: item 5 crosses the far edge, one more", 1000, 0, 0, 100, {0, 7}},
      {"scrolled 30 px: item 1 ends beyond 30 px, item 6 beyond 130 px", 1000, -30, 0, 100, {1, 8}},
      {"an item ending exactly at the near edge is out of view", 1000, -40, 0, 100, {2, 9}},
      {"the start padding widens the near edge", 1000, -40, 15, 100, {1, 9}},
      {"at the end: the count bounds the range", 1000, -19900, 0, 100, {995, 1000}},
      {"fewer items than the viewport holds", 3, 0, 0, 100, {0, 3}},
      {"scrolled past every item: from the first", 3, -500, 0, 100, {0, 3}},
      {"no items", 0, 0, 0, 100, {0, 0}},
  };
  for (const Case& c : cases) {
    // Passing no previous metrics makes each row compute its own. In the padding row the near edge
    // is 40 - 15 = 25, so item 1, ending at 40, is back in view. In the row at the end the far
    // edge is 20000, exactly where the last item ends, so no item crosses it and the count closes
    // the range.
    auto metrics = virtual_list_metrics(nullptr, uniform_sizes(c.count, 20), Axis::Vertical, px(0));
    EXPECT_EQ(virtual_list_range(*metrics, px(c.main), px(c.start_padding), px(c.viewport)), c.expected) << c.name;
  }
}

TEST(VirtualListMetrics, GapsSitBetweenItemsAndUnchangedSizesAreKept) {
  auto sizes = std::make_shared<const std::vector<Size<Pixels>>>(
      std::vector<Size<Pixels>>{{px(30), px(5)}, {px(50), px(5)}, {px(20), px(5)}});
  auto metrics = virtual_list_metrics(nullptr, sizes, Axis::Horizontal, px(4));
  // The gap of 4 is added to the first two widths but not to the last, and the offsets are the
  // running sums: 34, 34 + 54 = 88, 88 + 20 = 108.
  EXPECT_THAT(metrics->extents, ElementsAre(px(34), px(54), px(20)));
  EXPECT_THAT(metrics->offsets, ElementsAre(px(0), px(34), px(88), px(108)));
  EXPECT_EQ(metrics->content_length(), px(108));
  EXPECT_EQ(metrics->across, px(5)) << "the tallest item of a horizontal list";

  // The copy lives at another address, so the sizes are compared one by one. The expectations
  // compare pointers: equal means reused, different means recomputed.
  auto equal_copy = std::make_shared<const std::vector<Size<Pixels>>>(*sizes);
  EXPECT_EQ(virtual_list_metrics(metrics, equal_copy, Axis::Horizontal, px(4)), metrics) << "equal sizes";
  EXPECT_NE(virtual_list_metrics(metrics, sizes, Axis::Horizontal, px(0)), metrics) << "another gap";
  EXPECT_NE(virtual_list_metrics(metrics, sizes, Axis::Vertical, px(4)), metrics) << "another axis";
  // One pixel more on the middle item is enough to prevent reuse, and the total grows from 108 to
  // 109.
  auto wider = std::make_shared<const std::vector<Size<Pixels>>>(
      std::vector<Size<Pixels>>{{px(30), px(5)}, {px(51), px(5)}, {px(20), px(5)}});
  EXPECT_EQ(virtual_list_metrics(metrics, wider, Axis::Horizontal, px(4))->content_length(), px(109));
}

// A list in a bare window; each item reports where its frame placed it.
class VirtualListWindow : public zazi::test::ElementTest {
 protected:
  // extra: how many elements the callback returns beyond (or, negative, short of) the range.
  zazi::AnyElement list(ItemSizes sizes, Axis axis, float width, float height, int extra = 0,
                        std::function<void(zazi::StyleRefinement&)> style = nullptr) {
    // The render callback outlives this call, so it captures the fixture and extra, but none of
    // the other parameters. The style callback runs at once and may refer to them.
    VirtualList l = virtual_list(7, axis, std::move(sizes),
                                 [this, extra](std::size_t start, std::size_t end, zazi::Window&, zazi::App&) {
                                   asked.emplace_back(start, end);
                                   ListItems items;
                                   // The difference is made signed before extra is added, so a
                                   // negative extra cannot wrap around. A range of 7 with extra -4
                                   // gives 3 elements, and a sum below zero gives none.
                                   const std::size_t n = static_cast<std::size_t>(
                                       std::max(0L, static_cast<long>(end - start) + extra));
                                   for (std::size_t i = 0; i < n; ++i) {
                                     zazi::Div item = zazi::div()
                                                          .style([](zazi::StyleRefinement& s) {
                                                            s.size.width = geometry::fraction_length(1.0f);
                                                            s.size.height = geometry::fraction_length(1.0f);
                                                          })
                                                          .child(zazi::div().style([](zazi::StyleRefinement& s) {
                                                            s.size.width = geometry::fraction_length(1.0f);
                                                            s.size.height = geometry::fraction_length(1.0f);
                                                          }));
                                     // The hook reports the bounds of the item's children. The
                                     // single child fills the item, so its origin is where the
                                     // item itself was placed.
                                     item.children_prepainted = [this](const std::vector<zazi::Bounds<Pixels>>& b,
                                                                       zazi::Window&, zazi::App&) {
                                       placed.emplace_back(b[0].origin.x.value, b[0].origin.y.value);
                                     };
                                     items.push_back(zazi::into_element(std::move(item)));
                                   }
                                   return items;
                                 })
                        .track_scroll(handle)
                        .style([&](zazi::StyleRefinement& s) {
                          // The fixed size replaces the 100 % that virtual_list sets, and the
                          // test's own style runs last so that it can override either.
                          s.size.width = geometry::Length(px(width));
                          s.size.height = geometry::Length(px(height));
                          if (style) style(s);
                        });
    // The hook stays unset unless a test asks for it, so the other tests go through prepaint
    // without the pass over all the bounds.
    if (report_items)
      l.items_prepainted = [this](const std::vector<zazi::Bounds<Pixels>>& b, zazi::Window&, zazi::App&) {
        reported.push_back(b);
      };
    return zazi::into_element(std::move(l));
  }
  // Where this frame placed each item, in order.
  template <class Build>
  std::vector<std::pair<float, float>> draw(zazi::App& app, Build build) {
    // Just the placements are cleared. The asked ranges pile up over several draws, which is why
    // tests either clear them or look at the last one.
    placed.clear();
    tw.draw(app, build);
    return placed;
  }

  zazi::test::ElementTestWindow tw;
  // Every list the fixture builds tracks this one handle, so an offset set between two draws
  // carries over to the next list.
  zazi::ScrollHandle handle;
  std::vector<std::pair<std::size_t, std::size_t>> asked;
  std::vector<std::pair<float, float>> placed;
  bool report_items = false;  // collect what items_prepainted hands over in `reported`
  std::vector<std::vector<zazi::Bounds<Pixels>>> reported;
};

TEST_F(VirtualListWindow, AsksOnceForTheRangeInViewAndPlacesItemsAtTheirOffsets) {
  with_app([&](zazi::App& app) {
    auto sizes = uniform_sizes(1000, 20, 50);
    tw.draw(app, [&] { return list(sizes, Axis::Vertical, 50, 100); });
    EXPECT_THAT(asked, ElementsAre(Pair(0u, 7u))) << "one call for the range, no item built to measure";
    asked.clear();
    // At -30 item 1, which starts at 20, lands at -10, and the others follow in steps of 20. The
    // last one, at 110, lies below the 100 px viewport: it is the extra item.
    handle.set_offset({px(0), px(-30)});
    EXPECT_THAT(draw(app, [&] { return list(sizes, Axis::Vertical, 50, 100); }), ElementsAre(Pair(0, -10), Pair(0, 10), Pair(0, 30), Pair(0, 50), Pair(0, 70),
                                            Pair(0, 90), Pair(0, 110)));
    EXPECT_THAT(asked, ElementsAre(Pair(1u, 8u)));
  });
}

TEST_F(VirtualListWindow, HorizontalItemsFollowTheirWidthsAndTheGap) {
  with_app([&](zazi::App& app) {
    auto sizes = std::make_shared<const std::vector<Size<Pixels>>>(
        std::vector<Size<Pixels>>{{px(30), px(20)}, {px(50), px(20)}, {px(40), px(20)}, {px(40), px(20)}});
    handle.set_offset({px(-10), px(0)});
    const auto origins = draw(app, [&] {
      return list(sizes, Axis::Horizontal, 60, 20, 0, [](zazi::StyleRefinement& s) {
        s.gap.width = geometry::DefiniteLength(px(5));
      });
    });
    // Extents 35, 55, 45, 40; item 1 crosses the far edge (70 px), so 0 to 2.
    EXPECT_EQ(asked.back(), std::make_pair(std::size_t{0}, std::size_t{3}));
    // The items start at 0, 35 and 90 in the content, each shifted left by the 10 px scroll.
    EXPECT_THAT(origins, ElementsAre(Pair(-10, 0), Pair(25, 0), Pair(80, 0)));
  });
}

TEST_F(VirtualListWindow, ReportsEveryItemsBoundsAsDrawnBuiltOrNot) {
  with_app([&](zazi::App& app) {
    auto sizes = std::make_shared<const std::vector<Size<Pixels>>>(
        std::vector<Size<Pixels>>{{px(30), px(20)}, {px(50), px(20)}, {px(40), px(20)}, {px(40), px(20)}});
    report_items = true;
    handle.set_offset({px(-10), px(0)});
    draw(app, [&] {
      // The list is 25 px high while the item sizes say 20, which shows that the reported height
      // comes from the content box and not from the sizes.
      return list(sizes, Axis::Horizontal, 60, 25, 0, [](zazi::StyleRefinement& s) {
        s.gap.width = geometry::DefiniteLength(px(5));
      });
    });
    using B = zazi::Bounds<Pixels>;
    // Items 0 to 2 are built and fill their slots, gap included; item 3 is where it would be, at its
    // own width. All span the list's height.
    ASSERT_EQ(reported.size(), 1u);
    // Item 3 starts at 35 + 55 + 45 = 135, less the scroll of 10, and keeps its own 40 px. Item 2
    // was built, so its 45 px include the gap.
    EXPECT_THAT(reported[0], ElementsAre(B{{px(-10), px(0)}, {px(35), px(25)}}, B{{px(25), px(0)}, {px(55), px(25)}},
                                         B{{px(80), px(0)}, {px(45), px(25)}}, B{{px(125), px(0)}, {px(40), px(25)}}));
  });
}

TEST_F(VirtualListWindow, AnEmptyListNeverCallsBack) {
  with_app([&](zazi::App& app) {
    tw.draw(app, [&] { return list(uniform_sizes(0, 20), Axis::Vertical, 50, 100); });
    // The second draw finds the empty metrics of the first in the element state, so the reuse path
    // is covered as well.
    tw.draw(app, [&] { return list(uniform_sizes(0, 20), Axis::Vertical, 50, 100); });
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(placed.empty());
  });
}

TEST_F(VirtualListWindow, ContentThatShrankBelowTheOffsetEndsFlushWithTheFarEdge) {
  with_app([&](zazi::App& app) {
    // The near edge is 19000, where item 949 ends, so the range starts at 950. Item 955 is the
    // first to end beyond 19100, which puts the end at 957.
    handle.set_offset({px(0), px(-19000)});
    tw.draw(app, [&] { return list(uniform_sizes(1000, 20, 50), Axis::Vertical, 50, 100); });
    EXPECT_EQ(asked.back(), std::make_pair(std::size_t{950}, std::size_t{957}));
    // Ten items now, placed after a top padding.
    const auto origins = draw(app, [&] {
      return list(uniform_sizes(10, 20, 50), Axis::Vertical, 50, 100, 0,
                  [](zazi::StyleRefinement& s) { s.padding.top = geometry::DefiniteLength(px(10)); });
    });
    // The offset is held at -110. Less the padding, the near edge is 100, where item 4 ends, so
    // items 5 to 9 are asked for. The last one lies at 10 + 180 - 110 = 80.
    EXPECT_EQ(asked.back(), std::make_pair(std::size_t{5}, std::size_t{10}));
    ASSERT_EQ(origins.size(), 5u);
    EXPECT_EQ(origins.back(), std::make_pair(0.0f, 80.0f)) << "the last item ends at the bottom edge";
  });
}

TEST_F(VirtualListWindow, PlacesOnlyTheElementsOfTheRange) {
  with_app([&](zazi::App& app) {
    // The range is {0, 7}, so the callback returns ten elements here and three in the next draw.
    EXPECT_EQ(draw(app, [&] { return list(uniform_sizes(1000, 20, 50), Axis::Vertical, 50, 100, 3); }).size(), 7u)
        << "surplus elements are dropped";
    EXPECT_EQ(draw(app, [&] { return list(uniform_sizes(1000, 20, 50), Axis::Vertical, 50, 100, -4); }).size(), 3u)
        << "fewer elements: only those are placed";
  });
}

TEST_F(VirtualListWindow, ItsPhasesNameTheIdPathOnlyWhenDebugRecordsAreOn) {
  with_app([&](zazi::App& app) {
    {
      // The filter names a parent of the target that the list logs under, which is enough to
      // switch its debug records on. The inner block ends this capture before the next one starts.
      xlog::testing::LogCapture log("zazi::components::interactive=debug");
      tw.draw(app, [&] { return list(uniform_sizes(3, 20, 50), Axis::Vertical, 50, 100); });
      // The 7 is the id that the fixture gives its lists. One draw logs each phase once.
      EXPECT_EQ(log.count("- prepaint, unique_element_id=Some(UniqueElementId([Integer(7)]))"), 1u);
      EXPECT_EQ(log.count("- paint, unique_element_id=Some(UniqueElementId([Integer(7)]))"), 1u);
    }
    // At this level the list returns before it formats the id, so the same draw leaves no lines at
    // all.
    xlog::testing::LogCapture quiet("error");
    tw.draw(app, [&] { return list(uniform_sizes(3, 20, 50), Axis::Vertical, 50, 100); });
    EXPECT_TRUE(quiet.lines().empty());
  });
}

}  // namespace
}  // namespace headless
