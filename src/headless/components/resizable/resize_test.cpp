// The group's arithmetic: the boundary drag on panels of given sizes and limits, the panel records
// it keeps, the sizes the panels report and the end of a drag.
#include <gmock/gmock.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "headless/components/resizable/resizable.h"
#include "xlog/test_capture.h"
#include "zazi/app/test_app.h"

namespace headless {
namespace {

using ::testing::ElementsAreArray;

// The defaults match kPanelMinSize and kPanelMaxSize, so a case that names no limits tests an
// ordinary panel.
struct Limits {
  float min = 120.0f;
  float max = std::numeric_limits<float>::max();
};

// A horizontal group of `length` whose panels are laid out at `sizes` side by side.
ResizableGroup laid_out(std::vector<float> sizes, float length, std::vector<Limits> limits = {}) {
  ResizableGroup g;
  g.axis = Axis::Horizontal;
  g.group_bounds = {{Pixels(0), Pixels(0)}, {Pixels(length), Pixels(50)}};
  ensure_panel_count(g, sizes.size());
  float x = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // A panel without an entry in limits gets the defaults. Each one starts where the one before
    // ends: {300, 500} gives origins 0 and 300.
    const Limits l = i < limits.size() ? limits[i] : Limits{};
    const Bounds<Pixels> b{{Pixels(x), Pixels(0)}, {Pixels(sizes[i]), Pixels(50)}};
    g.panels[i] = PanelState{Pixels(sizes[i]), Pixels(l.min), Pixels(l.max), b};
    g.sizes[i] = Pixels(sizes[i]);
    x += sizes[i];
  }
  return g;
}

std::vector<float> sizes_of(const ResizableGroup& g) {
  std::vector<float> out;
  for (Pixels p : g.sizes) out.push_back(p.value);
  return out;
}

// Runs each case in a group of 800 px with the default limits. The resize works on the group's
// data alone, so no window or app is needed.
TEST(ResizeResizableGroup, MovesOneBoundaryWithinTheLimits) {
  struct Case {
    const char* name;
    std::vector<float> sizes;
    std::size_t ix;
    float requested;  // panel ix's size: the pointer less the panel's origin
    std::vector<float> expected;
  };
  // The second case asks for 100, is raised to 120 and so moves 180 to the next panel. In the
  // fourth, boundary 1 takes panel 1 from 300 to 120, the 180 goes to panel 2, and panel 0 is left
  // out.
  const Case cases[] = {
      {"grow: the next panel gives", {300, 500}, 0, 400, {400, 400}},
      {"shrink: stops at the minimum, the next panel gains it", {300, 500}, 0, 100, {120, 680}},
      {"grow: later panels give down to their minimum, then the cut to the group", {300, 300, 200}, 0, 700,
       {560, 120, 120}},
      {"shrink: earlier panels stay", {300, 300, 200}, 1, 60, {300, 120, 380}},
      {"a fraction below a whole pixel is floored", {300, 500}, 0, 400.9f, {400, 400}},
      {"the last panel has no boundary after it", {300, 500}, 1, 200, {300, 500}},
  };
  for (const Case& c : cases) {
    ResizableGroup g = laid_out(c.sizes, 800);
    resize_resizable_group(g, c.ix, Pixels(c.requested));
    EXPECT_THAT(sizes_of(g), ElementsAreArray(c.expected)) << c.name;
    // The record must agree with sizes, because the next render takes the flex basis from it. In
    // the case without a boundary it still holds what laid_out put there.
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(g.panels[i].size, Pixels(c.expected[i])) << c.name << ": the flex basis of panel " << i;
  }
}

TEST(ResizeResizableGroup, ARequestAtTheStoredSizeChangesNothing) {
  ResizableGroup g = laid_out({300, 500}, 800);
  // 300.5 is floored to 300, the size stored, so the difference is 0.
  EXPECT_FALSE(resize_resizable_group(g, 0, Pixels(300.5f)));
  EXPECT_THAT(sizes_of(g), ElementsAreArray({300.0f, 500.0f}));
  // Against its minimum: the pointer asks for less, nothing can give.
  g = laid_out({120, 680}, 800);
  // 40 differs from 120, but the clamp brings it back to 120 and panel 0 gives 0.
  EXPECT_FALSE(resize_resizable_group(g, 0, Pixels(40)));
  EXPECT_THAT(sizes_of(g), ElementsAreArray({120.0f, 680.0f}));
}

TEST(ResizeResizableGroup, AShrinkGivesNoMoreThanTheNextPanelCanTake) {
  ResizableGroup g = laid_out({400, 300}, 700, {{}, {120, 350}});
  // Panel 0 could give 200, but its neighbour has room for just 50. The rest stays with panel 0,
  // so the total remains 700.
  EXPECT_TRUE(resize_resizable_group(g, 0, Pixels(200)));
  EXPECT_THAT(sizes_of(g), ElementsAreArray({350.0f, 350.0f}));
}

// Drags in random directions over groups of two to five panels with random limits: a shrink keeps
// the total, no panel goes below its minimum or above its maximum, and the panels never hold more
// than the group.
TEST(ResizeResizableGroup, ASweepOfDragsKeepsEveryPanelWithinItsLimitsAndTheGroup) {
  // A fixed seed makes each run draw the same drags, so a failure can be repeated.
  std::mt19937 random(43);
  for (std::size_t count = 2; count <= 5; ++count) {
    for (int trial = 0; trial < 40; ++trial) {
      std::vector<Limits> limits(count);
      std::vector<float> sizes(count);
      float length = 0;
      for (std::size_t i = 0; i < count; ++i) {
        // Minimums run from 40 to 139. About one panel in three also gets a maximum, up to 299
        // above its minimum.
        limits[i].min = static_cast<float>(40 + random() % 100);
        limits[i].max = random() % 3 == 0 ? limits[i].min + static_cast<float>(random() % 300) : Limits{}.max;
        const float span = std::min(200.0f, limits[i].max - limits[i].min);
        // Adding 1 keeps the divisor above 0 when the maximum equals the minimum, and lets the
        // size reach the end of the span.
        sizes[i] = limits[i].min + static_cast<float>(random() % (static_cast<unsigned>(span) + 1));
        length += sizes[i];
      }
      ResizableGroup g = laid_out(sizes, length, limits);
      for (int drag = 0; drag < 25; ++drag) {
        // The last panel is left out, since it has no boundary after it.
        const std::size_t ix = random() % (count - 1);
        const float before = std::accumulate(g.sizes.begin(), g.sizes.end(), 0.0f,
                                             [](float a, Pixels p) { return a + p.value; });
        // Requests run from -100 to length + 99, so some lie below the panel's minimum and some
        // beyond the group.
        const float requested = static_cast<float>(random() % static_cast<unsigned>(length + 200)) - 100.0f;
        // Decided before the resize changes the sizes, with the same floor that the resize
        // applies.
        const bool shrink = std::floor(requested) < g.sizes[ix].value;
        resize_resizable_group(g, ix, Pixels(requested));
        float total = 0;
        for (std::size_t i = 0; i < count; ++i) {
          const float s = g.sizes[i].value;
          total += s;
          EXPECT_GE(s, limits[i].min) << "panel " << i << " of " << count;
          EXPECT_LE(s, limits[i].max) << "panel " << i << " of " << count;
        }
        // The sizes are small whole numbers, which float adds without rounding, so the totals can
        // be compared for equality.
        if (shrink) {
          EXPECT_EQ(total, before) << "a shrink keeps the total";
        }
        EXPECT_LE(total, length) << "the panels never hold more than the group";
        // The next frame lays the panels out at their new sizes, one after the other.
        g = laid_out(sizes_of(g), length, limits);
      }
    }
  }
}

TEST(EnsurePanelCount, FollowsThePanelCountGrowingWithPanelsOfOneHundredAndTwentyPixels) {
  ResizableGroup g;
  ensure_panel_count(g, 2);
  EXPECT_THAT(sizes_of(g), ElementsAreArray({120.0f, 120.0f}));
  ASSERT_EQ(g.panels.size(), 2u);
  EXPECT_EQ(g.panels[0].size, std::nullopt);
  // A size other than 120 shows that growing keeps the records already there.
  g.sizes[0] = Pixels(300);
  ensure_panel_count(g, 3);
  EXPECT_THAT(sizes_of(g), ElementsAreArray({300.0f, 120.0f, 120.0f}));
  // Boundary 1 lies between panels 1 and 2, so it goes when the count falls to 2. Boundary 0, set
  // further down, still has both its panels.
  g.resizing_ix = 1;
  ensure_panel_count(g, 2);
  EXPECT_THAT(sizes_of(g), ElementsAreArray({300.0f, 120.0f})) << "the records of panels gone go";
  EXPECT_EQ(g.panels.size(), 2u);
  EXPECT_EQ(g.resizing_ix, std::nullopt) << "the boundary dragged went with the last panel";
  g.resizing_ix = 0;
  ensure_panel_count(g, 2);
  EXPECT_EQ(g.resizing_ix, 0u);
}

class GroupEntity : public ::testing::Test {
 protected:
  zazi::Entity<ResizableGroup> group() {
    return t.update([&](zazi::App& app) {
      auto g = new_resizable_group(app, zazi::ElementId("Group"), Axis::Horizontal);
      // The assignment replaces the whole state, the id included, which these tests have no use
      // for since they render nothing.
      g.update(app, [](ResizableGroup& rg, auto&) { rg = laid_out({300, 500}, 800); });
      return g;
    });
  }
  zazi::TestApp t;
};

TEST_F(GroupEntity, APanelReportNotifiesOnlyWhenSomethingChanged) {
  auto g = group();
  int notified = 0;
  auto watch = t.update([&](zazi::App& app) { return app.observe(g, [&](zazi::App&) { ++notified; }); });
  // A copy of the stored record, so that the first report repeats it exactly, limits too.
  const PanelState same = t.read(g, [](const ResizableGroup& rg) { return rg.panels[1]; });
  auto report = [&](Bounds<Pixels> b) {
    t.update([&](zazi::App& app) {
      g.update(app, [&](ResizableGroup& rg, zazi::Context<ResizableGroup>& cx) {
        store_resizable_panel_bounds(rg, 1, same.min_size, same.max_size, b, cx);
      });
    });
  };
  report(same.bounds);
  EXPECT_EQ(notified, 0) << "the same bounds every frame redraw nothing";
  // 20 px less than the stored 500, so size and bounds both change, yet one report notifies once.
  report({{Pixels(300), Pixels(0)}, {Pixels(480), Pixels(50)}});
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(t.read(g, [](const ResizableGroup& rg) { return rg.sizes[1]; }), Pixels(480));
  EXPECT_EQ(t.read(g, [](const ResizableGroup& rg) { return rg.panels[1].size; }), Pixels(480));
}

TEST_F(GroupEntity, TheEndOfADragLogsAndEmitsThePanelSizeOnce) {
  auto g = group();
  std::vector<std::pair<std::size_t, float>> events;
  auto sub = t.update([&](zazi::App& app) {
    return app.subscribe(g, [&](const ResizableGroupEvent& e, zazi::App&) { events.emplace_back(e.resizing_ix, e.size.value); });
  });
  xlog::testing::LogCapture log("headless=debug");
  auto complete = [&] {
    t.update([&](zazi::App& app) {
      g.update(app, [](ResizableGroup& rg, zazi::Context<ResizableGroup>& cx) { resize_completed(rg, cx); });
    });
  };
  complete();
  EXPECT_TRUE(events.empty()) << "a release with no drag emits nothing";
  t.update([&](zazi::App& app) {
    g.update(app, [](ResizableGroup& rg, auto&) {
      // Set by hand here; in a window the start of a drag on the handle does it.
      rg.resizing_ix = 0;
      resize_resizable_group(rg, 0, Pixels(400));
    });
  });
  complete();
  // The first call took the index, so this one has nothing to report.
  complete();
  EXPECT_THAT(events, ElementsAreArray({std::pair<std::size_t, float>{0, 400.0f}}));
  EXPECT_THAT(log.messages("DEBUG"), ::testing::Contains("resize_completed, resizing_ix=0, size=400px"));
  EXPECT_EQ(t.read(g, [](const ResizableGroup& rg) { return rg.resizing_ix; }), std::nullopt);
}

}  // namespace
}  // namespace headless
