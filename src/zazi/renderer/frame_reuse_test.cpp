#include "zazi/renderer/frame_reuse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <utility>

#include "zazi/renderer/image.h"
#include "zazi/renderer/renderer.h"
#include "zazi/renderer/test_scenes.h"

namespace zazi {
namespace {

using namespace test_scenes;

constexpr int kWidth = 240, kHeight = 200;
// The scrolled column: what moves, under one mask.
constexpr float kLeft = 10, kTop = 30, kColumnWidth = 200, kColumnHeight = 140;

// A window like the chat window's: a title bar with its shadow, a scrolled column of rows (bubbles
// with borders, text, an underline, an image, a shadow), a button over the column, the column's
// scrollbar thumb and a bar below.
struct Column {
  float scroll = 0;          // rows moved down by this
  bool overlay = true;       // the button over the column
  bool overlay_below = false;  // drawn before the rows instead of after them
  int recolored = -1;        // a row drawn in another colour
  float thumb = 40;
  bool path = false;         // a filled triangle inside the column
  bool see_through = false;  // the window's background half transparent
  bool status_text = false;  // small glyphs along the title bar and along the bar below
  bool code_block = false;   // many glyphs over the rows under a mask of their own that moves with them
  bool group = false;        // the rows from the fifth on in a group that clips them, its top edge moving with them
  bool bar_first = false;    // the bar below the column drawn before the rows rather than after everything
};

struct Tiles {
  AtlasTile glyph, image;
};

Scene column_scene(const Column& c, const Tiles& tiles) {
  Scene scene;
  scene.push_layer(rect(0, 0, kWidth, kHeight));
  scene.insert_primitive(quad(rect(0, 0, kWidth, kHeight), rgb(0.97f, 0.97f, 0.97f, c.see_through ? 0.5f : 1.0f)));
  scene.insert_primitive(shadow(rect(0, 0, kWidth, 24), 4, 0, 0, 1, rgb(0, 0, 0, 0.3f), 0));
  scene.insert_primitive(quad(rect(0, 0, kWidth, 24), rgb(0.9f, 0.9f, 0.92f)));
  const ContentMask column{rect(kLeft, kTop, kColumnWidth, kColumnHeight)};
  scene.insert_primitive(quad(rect(kLeft, kTop, kColumnWidth, kColumnHeight), rgb(1, 1, 1), column));
  Quad button = quad(rect(150, 120, 40, 30), rgb(0.1f, 0.2f, 0.9f, 0.5f));
  button.corner_radii = corners(8, 8, 8, 8);
  const Quad bar = quad(rect(0, 175, kWidth, 25), rgb(0.95f, 0.95f, 0.9f));
  if (c.bar_first) scene.insert_primitive(bar);
  if (c.overlay && c.overlay_below) scene.insert_primitive(button);
  for (int row = 0; row < 12; ++row) {
    const float y = kTop - 120 + static_cast<float>(row) * 26 + c.scroll;
    const float x = 20 + static_cast<float>(row % 2) * 30;
    const ContentMask rows = c.group && row >= 4 ? ContentMask{bounds_intersect(rect(kLeft, 26 + c.scroll, kColumnWidth, 400), column.bounds)} : column;
    Quad bubble = quad(rect(x, y, 150, 22), row == c.recolored ? rgb(0.9f, 0.3f, 0.3f) : rgb(0.93f, 0.94f, 1 - 0.02f * row), rows);
    bubble.corner_radii = corners(6, 6, 6, 6);
    bubble.border_widths = edges(1, 1, 1, 1);
    bubble.border_color = rgb(0.2f, 0.2f, 0.4f, 0.5f);
    scene.insert_primitive(bubble);
    // Every third row's text is cut half-way by a mask of its own that moves with it.
    const ContentMask text_mask = row % 3 == 0 ? ContentMask{bounds_intersect(rect(x, y, 150, 11), rows.bounds)} : rows;
    for (int k = 0; k < 8; ++k) {
      scene.insert_primitive(mono_sprite(rect(x + 6 + static_cast<float>(k) * 9 + 0.25f, y + 5, 8, 12), rgb(0.1f, 0.1f, 0.1f),
                                         tiles.glyph, text_mask));
    }
    if (row == 4) scene.insert_primitive(underline(rect(x + 6, y + 18, 70, 2), rgb(0.2f, 0.4f, 0.9f), 1, false, rows));
    if (row == 5) scene.insert_primitive(poly_sprite(rect(x + 110, y + 3, 16, 16), tiles.image, 4, 1, false, rows));
    if (row == 7) scene.insert_primitive(shadow(rect(x + 100, y + 4, 30, 14), 3, 0, 0, 2, rgb(0, 0, 0, 0.4f), 4, false, rows));
  }
  if (c.code_block) {
    const float top = 60 + c.scroll;
    const ContentMask block{bounds_intersect(rect(16, top, 180, 40), column.bounds)};
    for (int line = 0; line < 3; ++line) {
      for (int k = 0; k < 20; ++k) {
        scene.insert_primitive(mono_sprite(rect(17 + static_cast<float>(k) * 9, top + 2 + static_cast<float>(line) * 13, 8, 12),
                                           rgb(0.1f, 0.3f, 0.1f), tiles.glyph, block));
      }
    }
  }
  // Text scrolled through a window that stays where it is: its mask does not move with it.
  const ContentMask fixed{rect(30, 100, 60, 20)};
  for (int k = 0; k < 6; ++k) {
    scene.insert_primitive(mono_sprite(rect(32 + static_cast<float>(k) * 9, 60 + c.scroll + static_cast<float>(k % 3) * 14, 8, 12),
                                       rgb(0.6f, 0.1f, 0.1f), tiles.glyph, fixed));
  }
  if (c.path) {
    scene.insert_primitive(polygon({{60, 60}, {120, 70}, {80, 130}}, background_solid(rgb(0.2f, 0.7f, 0.3f, 0.8f)), column));
  }
  if (c.overlay && !c.overlay_below) scene.insert_primitive(button);
  // Beside the column, on the window's own background: a badge that comes and goes with the button.
  if (c.overlay) scene.insert_primitive(quad(rect(214, 40, 20, 20), rgb(0.9f, 0.1f, 0.1f, 0.6f)));
  Quad thumb = quad(rect(kLeft + kColumnWidth - 6, kTop + c.thumb, 4, 30), rgb(0.5f, 0.5f, 0.5f, 0.9f), column);
  thumb.corner_radii = corners(2, 2, 2, 2);
  scene.insert_primitive(thumb);
  if (!c.bar_first) scene.insert_primitive(bar);
  for (int k = 0; k < 5; ++k) scene.insert_primitive(mono_sprite(rect(10 + static_cast<float>(k) * 9, 181, 8, 12), rgb(0.3f, 0.3f, 0.3f), tiles.glyph));
  if (c.status_text) {
    for (float y : {6.0f, 184.0f}) {
      for (int k = 0; k < 46; ++k) scene.insert_primitive(mono_sprite(rect(4 + static_cast<float>(k) * 5, y, 4, 6), rgb(0.2f, 0.2f, 0.2f), tiles.glyph));
    }
  }
  scene.pop_layer();
  scene.finish();
  return scene;
}

// A viewport scrolled by `scroll`: a large bubble at its top, and below it a group that clips its
// many glyphs, the group's top edge in view.
Scene group_scene(float scroll) {
  Scene scene;
  scene.push_layer(rect(0, 0, kWidth, kHeight));
  scene.insert_primitive(quad(rect(0, 0, kWidth, kHeight), rgb(0.97f, 0.97f, 0.97f)));
  const ContentMask viewport{rect(kLeft, kTop, kColumnWidth, kColumnHeight)};
  scene.insert_primitive(quad(rect(20, 34 + scroll, 180, 30), rgb(0.8f, 0.85f, 1), viewport));
  const ContentMask group{bounds_intersect(rect(kLeft, 70 + scroll, kColumnWidth, 400), viewport.bounds)};
  for (int line = 0; line < 4; ++line) {
    for (int k = 0; k < 12; ++k) {
      scene.insert_primitive(mono_sprite(rect(20 + static_cast<float>(k) * 9, 74 + scroll + static_cast<float>(line) * 14, 8, 12),
                                         rgb(0.1f, 0.1f, 0.1f), AtlasTile{}, group));
    }
  }
  scene.pop_layer();
  scene.finish();
  return scene;
}

// The planner alone, on records of such scenes: tiles need no atlas here.
FramePlan plan_between(const Column& a, const Column& b) {
  const Tiles tiles{};
  return plan_frame(FrameRecord(column_scene(a, tiles), kWidth, kHeight), FrameRecord(column_scene(b, tiles), kWidth, kHeight));
}

long long area(const FramePlan& plan) {
  long long total = 0;
  for (const PixelRect& r : plan.damage) total += r.area();
  return total;
}

// Every pixel of `r` lies in `rects`, which do not overlap.
bool covers(const std::vector<PixelRect>& rects, const PixelRect& r) {
  long long inside = 0;
  for (const PixelRect& d : rects) inside += intersect(d, r).area();
  return inside == r.area();
}

TEST(FrameReuse, MergesDamageIntoFewPasses) {
  std::vector<PixelRect> glyph_lines;  // two lines of glyphs 1 px apart, far from each other
  for (int top : {48, 400}) {
    for (int k = 0; k < 60; ++k) glyph_lines.push_back({16 + k * 9, top + k % 3, 24 + k * 9, top + 12});
  }
  // A scroll's strip of 60 rows off the grid of cells, the glyphs of the rows it uncovered and a
  // moved scrollbar thumb beside it: drawn as the strip and the thumb, no row or column more.
  std::vector<PixelRect> scrolled{{16, 50, 884, 110}, {884, 274, 892, 378}, {884, 202, 892, 306}};
  for (int k = 0; k < 40; ++k) scrolled.push_back({20 + k * 20, 60 + k % 4, 28 + k * 20, 74});
  struct Case {
    const char* what;
    std::vector<PixelRect> rects;
    std::size_t count;   // rectangles it gives
    long long max_area;  // the most pixels they may cover
  };
  const std::vector<Case> cases = {
      {"apart", {{0, 0, 10, 10}, {100, 100, 110, 110}}, 2, 200},
      {"touching, one span", {{16, 48, 984, 88}, {16, 88, 984, 93}, {988, 300, 996, 400}}, 2, 968 * 45 + 800},
      {"side by side", {{0, 0, 10, 10}, {10, 0, 30, 10}}, 1, 300},
      {"overlapping", {{0, 0, 20, 20}, {10, 10, 30, 30}}, 1, 900},
      {"nested", {{0, 0, 100, 100}, {10, 10, 20, 20}}, 1, 10000},
      {"empty ones dropped", {{5, 5, 5, 50}, {0, 0, 10, 10}, {3, 9, 1, 20}}, 1, 100},
      {"glyph lines", glyph_lines, 2, 2 * 16 * 560},
      {"a scroll's strip", scrolled, 2, 868 * 60 + 8 * 176},
  };
  for (const Case& c : cases) {
    const std::vector<PixelRect> merged = merge_damage(c.rects);
    EXPECT_EQ(merged.size(), c.count) << c.what;
    long long total = 0;
    for (std::size_t i = 0; i < merged.size(); ++i) {
      total += merged[i].area();
      for (std::size_t j = i + 1; j < merged.size(); ++j) EXPECT_TRUE(intersect(merged[i], merged[j]).empty()) << c.what;
    }
    EXPECT_LE(total, c.max_area) << c.what;
    for (const PixelRect& r : c.rects) EXPECT_TRUE(covers(merged, r)) << c.what;
  }
}

TEST(FrameReuse, PlansWhatChangedAndWhatMoved) {
  const Column still;
  const PixelRect region{10, 30, 210, 170};
  {
    const FramePlan plan = plan_between(still, still);
    EXPECT_FALSE(plan.full);
    EXPECT_FALSE(plan.move);
    EXPECT_TRUE(plan.damage.empty());
  }
  {
    Column recolored = still;
    recolored.recolored = 6;  // the bubble at y 66 .. 88
    const FramePlan plan = plan_between(still, recolored);
    EXPECT_FALSE(plan.full);
    EXPECT_FALSE(plan.move);
    EXPECT_TRUE(covers(plan.damage, {20, 66, 170, 88}));
    EXPECT_LE(area(plan), 150 * 22 + 400);
  }
  {
    // The edge of a group that clips the rows scrolls into view: their masks change height as
    // they move, and the scroll is still found.
    Column before = still, scrolled = still;
    before.group = scrolled.group = true;
    scrolled.scroll = 8;
    const FramePlan plan = plan_between(before, scrolled);
    ASSERT_FALSE(plan.full);
    ASSERT_TRUE(plan.move);
    EXPECT_EQ(plan.move->dy, 8);
    EXPECT_LT(area(plan) * 5, static_cast<long long>(kWidth) * kHeight * 2);
  }
  {
    // The group holds most of what moved, but the bubble above it covers more pixels: the
    // viewport is the region, and the bubble is kept.
    const FramePlan plan = plan_frame(FrameRecord(group_scene(0), kWidth, kHeight), FrameRecord(group_scene(10), kWidth, kHeight));
    ASSERT_TRUE(plan.move);
    EXPECT_EQ(*plan.move, (RegionMove{region, 10}));
    EXPECT_FALSE(covers(plan.damage, {20, 50, 200, 64}));
  }
  for (auto [dy, code_block] : {std::pair{13, false}, {-26, false}, {40, false}, {13, true}, {-26, true}}) {
    SCOPED_TRACE(std::to_string(dy) + (code_block ? " with a code block" : ""));
    Column before = still, scrolled = still;
    before.code_block = scrolled.code_block = code_block;
    scrolled.scroll = static_cast<float>(dy);
    const FramePlan plan = plan_between(before, scrolled);
    ASSERT_FALSE(plan.full);
    ASSERT_TRUE(plan.move);
    EXPECT_EQ(*plan.move, (RegionMove{region, dy}));
    // The rows the scroll uncovers, and the button that stood still over the column where it is
    // and where the copy took its pixels.
    EXPECT_TRUE(covers(plan.damage, dy > 0 ? PixelRect{10, 30, 210, 30 + dy} : PixelRect{10, 170 + dy, 210, 170}));
    EXPECT_TRUE(covers(plan.damage, {150, 120, 190, 150}));
    EXPECT_TRUE(covers(plan.damage, intersect({150, 120 + dy, 190, 150 + dy}, {10, 30 + std::max(dy, 0), 210, 170 + std::min(dy, 0)})));
    EXPECT_LT(area(plan) * 5, static_cast<long long>(kWidth) * kHeight * 2);
  }
  {
    // The bar below the column drawn before the rows, then after them: no pixel of one is under
    // the other, and nothing is drawn again.
    Column bar_first = still;
    bar_first.bar_first = true;
    EXPECT_TRUE(plan_between(still, bar_first).damage.empty());
    EXPECT_TRUE(plan_between(bar_first, still).damage.empty());
  }
  {
    // The translucent button over the rows drawn after them, then before them (and back): the
    // pixels where they overlap are drawn again, in the new order.
    Column below = still;
    below.overlay_below = true;
    for (const auto& [from, to] : {std::pair{still, below}, std::pair{below, still}}) {
      const FramePlan plan = plan_between(from, to);
      ASSERT_FALSE(plan.full);
      long long redrawn = 0;
      for (const PixelRect& r : plan.damage) redrawn += intersect(r, {150, 120, 190, 150}).area();
      EXPECT_GT(redrawn, 0);
    }
  }
  {
    // Many small changes far apart: two bands are drawn again, not one box over both.
    Column text = still;
    text.status_text = true;
    const FramePlan plan = plan_between(still, text);
    ASSERT_FALSE(plan.full);
    EXPECT_TRUE(covers(plan.damage, {4, 6, 233, 12}));
    EXPECT_TRUE(covers(plan.damage, {4, 184, 233, 190}));
    EXPECT_LE(area(plan), 2 * kWidth * 16);
  }
  {
    // Half a pixel cannot be copied: what moved is drawn again.
    Column half = still;
    half.scroll = 0.5f;
    const FramePlan plan = plan_between(still, half);
    EXPECT_FALSE(plan.move);
  }
  {
    const Tiles tiles{};
    const FramePlan plan = plan_frame(FrameRecord(column_scene(still, tiles), kWidth, kHeight),
                                      FrameRecord(column_scene(still, tiles), kWidth, kHeight - 1));
    EXPECT_TRUE(plan.full);
    EXPECT_TRUE(plan.damage.empty());
  }
  {
    // A change over most of the window is drawn whole, and only once.
    Column see_through = still;
    see_through.see_through = true;
    const FramePlan plan = plan_between(still, see_through);
    EXPECT_TRUE(plan.full);
    EXPECT_TRUE(plan.damage.empty());
  }
}

// Groups placed in two scenes, and the move they tell of.
TEST(FrameReuse, TheSceneTellsOfTheMoveItsGroupsMadeTogether) {
  const auto a = std::make_shared<const PaintedGroup>(), b = std::make_shared<const PaintedGroup>(),
             c = std::make_shared<const PaintedGroup>();
  const ScaledBounds clip = rect(kLeft, kTop, kColumnWidth, kColumnHeight);
  const PixelRect region{10, 30, 210, 170};
  auto at = [&](const std::shared_ptr<const PaintedGroup>& g, float x, float y, ScaledBounds within) {
    return PlacedGroup{g, {ScaledPixels(x), ScaledPixels(y)}, within};
  };
  const std::vector<PlacedGroup> last{at(a, 0, 0, clip), at(b, 0, 30, clip), at(c, 0, 60, clip)};
  struct Case {
    const char* name;
    std::vector<PlacedGroup> next;
    std::optional<RegionMove> move;
  };
  const Case cases[] = {
      {"all scrolled down", {at(a, 0, 12, clip), at(b, 0, 42, clip), at(c, 0, 72, clip)}, RegionMove{region, 12}},
      {"scrolled up, one gone, one new", {at(b, 0, 4, clip), at(c, 0, 34, clip), at(std::make_shared<const PaintedGroup>(), 0, 64, clip)},
       RegionMove{region, -26}},
      {"one moved, the rest still", {at(a, 0, 0, clip), at(b, 0, 37, clip), at(c, 0, 60, clip)}, RegionMove{region, 7}},
      {"nothing moved", last, std::nullopt},
      {"two moves", {at(a, 0, 12, clip), at(b, 0, 43, clip), at(c, 0, 72, clip)}, std::nullopt},
      {"by part of a pixel", {at(a, 0, 12.5f, clip), at(b, 0, 42.5f, clip), at(c, 0, 72.5f, clip)}, std::nullopt},
      {"sideways too", {at(a, 3, 12, clip), at(b, 0, 42, clip), at(c, 0, 72, clip)}, std::nullopt},
      {"its clip changed", {at(a, 0, 12, rect(kLeft, kTop, kColumnWidth, 100)), at(b, 0, 42, clip)}, std::nullopt},
      {"a clip on part of a pixel",
       {at(a, 0, 12, rect(kLeft, kTop + 0.5f, kColumnWidth, kColumnHeight)), at(b, 0, 42, rect(kLeft, kTop + 0.5f, kColumnWidth, kColumnHeight))},
       std::nullopt},
      {"past the clip's height", {at(a, 0, 140, clip), at(b, 0, 170, clip), at(c, 0, 200, clip)}, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(moved_groups(last, k.next, kWidth, kHeight), k.move);
  }
  // Its clip past the target, the move is of the part on it.
  const ScaledBounds tall = rect(kLeft, kTop, 400, 400);
  EXPECT_EQ(moved_groups(std::vector<PlacedGroup>{at(a, 0, 0, tall)}, std::vector<PlacedGroup>{at(a, 0, 12, tall)}, kWidth, kHeight),
            (RegionMove{{10, 30, kWidth, kHeight}, 12}));
}

// The groups are found by what they are, not where they stand in either list: the rows of a long
// list, a group placed twice (its first placing counts) and unplaced slots among them.
TEST(FrameReuse, TheSceneTellsOfTheMoveOfManyGroupsInAnyOrder) {
  const ScaledBounds clip = rect(kLeft, kTop, kColumnWidth, kColumnHeight);
  const PixelRect region{10, 30, 210, 170};
  auto at = [&](const std::shared_ptr<const PaintedGroup>& g, float y) {
    return PlacedGroup{g, {ScaledPixels(0), ScaledPixels(y)}, clip};
  };
  std::vector<std::shared_ptr<const PaintedGroup>> rows;
  for (int i = 0; i < 3000; ++i) rows.push_back(std::make_shared<const PaintedGroup>());
  std::vector<PlacedGroup> last, down, reversed, one_off;
  for (int i = 0; i < 3000; ++i) last.push_back(at(rows[i], static_cast<float>(i)));
  for (int i = 0; i < 3000; ++i) down.push_back(at(rows[i], static_cast<float>(i + 5)));
  reversed.assign(down.rbegin(), down.rend());
  reversed.insert(reversed.begin() + 100, PlacedGroup{});
  one_off = down;
  one_off[2999] = at(rows[2999], 2999 + 6);
  EXPECT_EQ(moved_groups(last, down, kWidth, kHeight), (RegionMove{region, 5}));
  EXPECT_EQ(moved_groups(last, reversed, kWidth, kHeight), (RegionMove{region, 5}));
  EXPECT_EQ(moved_groups(last, one_off, kWidth, kHeight), std::nullopt);
  // Placed twice before: where it was first placed is where it moved from.
  std::vector<PlacedGroup> twice = last;
  twice.push_back(at(rows[0], 40));
  EXPECT_EQ(moved_groups(twice, std::vector<PlacedGroup>{at(rows[0], 7)}, kWidth, kHeight), (RegionMove{region, 7}));
  std::vector<PlacedGroup> twice_first{at(rows[0], 40)};
  twice_first.insert(twice_first.end(), last.begin(), last.end());
  EXPECT_EQ(moved_groups(twice_first, std::vector<PlacedGroup>{at(rows[0], 47)}, kWidth, kHeight), (RegionMove{region, 7}));
}

// Rounded bubbles scrolled in a viewport and, below it, a line of `status` glyphs.
Scene bubbles_scene(float scroll, int status) {
  Scene scene;
  scene.insert_primitive(quad(rect(0, 0, kWidth, kHeight), rgb(0.97f, 0.97f, 0.97f)));
  const ContentMask viewport{rect(kLeft, kTop, kColumnWidth, kColumnHeight)};
  for (int row = -2; row < 10; ++row) {
    Quad bubble = quad(rect(20, kTop + static_cast<float>(row) * 20 + scroll, 150, 16), rgb(0.8f, 0.85f, 1 - 0.03f * static_cast<float>(row)), viewport);
    bubble.corner_radii = corners(5, 5, 5, 5);
    scene.insert_primitive(bubble);
  }
  for (int k = 0; k < status; ++k) {
    scene.insert_primitive(mono_sprite(rect(4 + static_cast<float>(k % 46) * 5, 180 + static_cast<float>(k / 46) * 7, 4, 6),
                                       rgb(0.2f, 0.2f, 0.2f), AtlasTile{}));
  }
  scene.finish();
  return scene;
}

// A move the scene tells of is taken where the primitives alone do not tell it (most of what
// changed is new), and one that they do not bear out is dropped for the move they agree on.
TEST(FrameReuse, PlansTheMoveTheSceneTellsOfWhenThePrimitivesBearItOut) {
  const PixelRect region{10, 30, 210, 170};
  {
    const FrameRecord last(bubbles_scene(0, 0), kWidth, kHeight), next(bubbles_scene(13, 92), kWidth, kHeight);
    ASSERT_FALSE(plan_frame(last, next).move);
    const FramePlan plan = plan_frame(last, next, RegionMove{region, 13});
    ASSERT_FALSE(plan.full);
    EXPECT_EQ(plan.move, (RegionMove{region, 13}));
    EXPECT_TRUE(covers(plan.damage, {10, 30, 210, 43}));
    EXPECT_TRUE(covers(plan.damage, {4, 180, 233, 193}));
    EXPECT_LT(area(plan) * 4, static_cast<long long>(kWidth) * kHeight);
  }
  const Column still;
  Column scrolled = still;
  scrolled.scroll = 13;
  const Tiles tiles{};
  const FrameRecord last(column_scene(still, tiles), kWidth, kHeight), next(column_scene(scrolled, tiles), kWidth, kHeight);
  const FramePlan found = plan_frame(last, next);
  ASSERT_EQ(found.move, (RegionMove{region, 13}));
  const struct {
    const char* name;
    RegionMove told;
  } cases[] = {
      {"the move found", {region, 13}},
      {"another distance", {region, 7}},
      {"a region where nothing moved", {{210, 30, 240, 170}, 13}},
      {"a region off the target", {{10, 30, 210, 230}, 13}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const FramePlan plan = plan_frame(last, next, k.told);
    EXPECT_EQ(plan.full, found.full);
    EXPECT_EQ(plan.move, found.move);
    EXPECT_EQ(plan.damage, found.damage);
  }
}

std::unique_ptr<Renderer> offscreen() {
  auto made = Renderer::create_offscreen({kWidth, kHeight});
  EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().debug_text());
  return made ? std::move(*made) : nullptr;
}

Tiles tiles_of(Renderer& renderer) {
  Tiles tiles;
  auto glyph = renderer.sprite_atlas()->get_or_insert_with(glyph_key(3), [] {
    return AtlasFillResult(AtlasFill::owning({DevicePixels(8), DevicePixels(12)}, ring_glyph(12, 0.25f)));
  });
  auto image = renderer.sprite_atlas()->get_or_insert_with(image_key(9), [] {
    return AtlasFillResult(AtlasFill::owning({DevicePixels(16), DevicePixels(16)}, face_image(16)));
  });
  EXPECT_TRUE(glyph && *glyph && image && *image);
  if (glyph && *glyph) tiles.glyph = **glyph;
  if (image && *image) tiles.image = **image;
  return tiles;
}

// Two offscreen targets with the same atlas contents (the tiles land at the same places), one
// keeping what its last frame showed and one drawing every frame whole.
struct KeptAndWhole {
  std::unique_ptr<Renderer> kept = offscreen();
  std::unique_ptr<Renderer> whole = offscreen();
  Tiles tiles;
  KeptAndWhole() {
    if (!kept || !whole) return;
    whole->set_frame_reuse(false);
    tiles = tiles_of(*kept);
    EXPECT_EQ(tiles.glyph.bounds, tiles_of(*whole).glyph.bounds);
  }
  int frames = 0;
  // `scene` drawn on both, and how their pixels differ; none when either fails. The kept frames
  // are handed over to the renderer's thread and drawn in line in turn (a handed-over frame is
  // recorded by the caller).
  std::optional<ImageDifference> draw(const Scene& scene) {
    const bool handed = ++frames % 2 == 0;
    if (handed ? !kept->submit(scene) || !kept->finish() : !kept->draw(scene)) return std::nullopt;
    if (!whole->draw(scene)) return std::nullopt;
    auto a = kept->read_pixels();
    auto b = whole->read_pixels();
    if (!a || !b) return std::nullopt;
    return compare_images(*a, *b, 1);
  }
};

// A frame that keeps what the last one showed looks as the same frame drawn whole, through a run
// of scrolls up and down by whole and by half pixels, changed rows, a button shown, hidden and
// drawn below the rows, a thumb moving on its own, a path coming and going and a see-through window.
TEST(FrameReuse, KeptFramesLookAsFramesDrawnWhole) {
  KeptAndWhole both;
  ASSERT_TRUE(both.kept && both.whole);
  const Tiles& tiles = both.tiles;

  Column c;
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  int moves = 0, partial = 0;
  std::optional<FrameRecord> last;
  for (int frame = 0; frame < 120; ++frame) {
    Column before = c;
    switch (next(12)) {
      case 0: c.scroll += 40; break;
      case 1: c.scroll -= 26; break;
      case 2: c.scroll += static_cast<float>(1 + next(12)); break;
      case 3: c.scroll += 0.5f; break;
      case 4: c.recolored = c.recolored < 0 ? static_cast<int>(next(12)) : -1; break;
      case 5: c.overlay = !c.overlay; break;
      case 6: c.overlay_below = !c.overlay_below; break;
      case 7: c.thumb = static_cast<float>(next(100)); break;
      case 8: c.path = !c.path; break;
      case 9: c.see_through = !c.see_through; break;
      case 10: c.scroll += 13; break;
      case 11: c.scroll -= 40; break;
    }
    if (next(4) == 0) c.thumb = static_cast<float>(next(100));
    if (next(5) == 0) c.status_text = !c.status_text;
    if (next(6) == 0) c.code_block = !c.code_block;
    if (next(6) == 0) c.group = !c.group;
    if (next(6) == 0) c.bar_first = !c.bar_first;
    if (std::abs(c.scroll) > 130) c.scroll = 0;  // back among the rows
    const Scene scene = column_scene(c, tiles);
    FrameRecord record(scene, kWidth, kHeight);
    if (last) {
      const FramePlan plan = plan_frame(*last, record);
      moves += plan.move ? 1 : 0;
      partial += !plan.full && !plan.move ? 1 : 0;
    }
    last = std::move(record);
    const std::optional<ImageDifference> difference = both.draw(scene);
    ASSERT_TRUE(difference);
    ASSERT_EQ(difference->pixels_over_tolerance, 0u)
        << "frame " << frame << " after scroll " << before.scroll << " -> " << c.scroll << ", overlay " << c.overlay
        << (c.overlay_below ? " below" : "") << ", recolored " << c.recolored << ", path " << c.path << ", status text " << c.status_text
        << ", largest difference " << difference->max_channel_difference;
  }
  // The run went through both ways of keeping pixels, not only through whole frames.
  EXPECT_GE(moves, 20);
  EXPECT_GE(partial, 10);
}

// Two lists side by side, scrolled in turn: a move copies what the other list's last move
// changed too.
TEST(FrameReuse, TwoListsScrolledInTurnLookAsDrawnWhole) {
  KeptAndWhole both;
  ASSERT_TRUE(both.kept && both.whole);
  const Tiles& tiles = both.tiles;
  auto lists = [&](float left, float right) {
    Scene scene;
    scene.push_layer(rect(0, 0, kWidth, kHeight));
    scene.insert_primitive(quad(rect(0, 0, kWidth, kHeight), rgb(0.97f, 0.97f, 0.97f)));
    const float scrolls[2] = {left, right};
    for (int side = 0; side < 2; ++side) {
      const ContentMask mask{rect(10 + static_cast<float>(side) * 115, 20, 105, 160)};
      for (int row = 0; row < 14; ++row) {
        const float x = 14 + static_cast<float>(side) * 115, y = 24 + static_cast<float>(row) * 24 - scrolls[side];
        scene.insert_primitive(quad(rect(x, y, 96, 20), rgb(0.2f + 0.05f * static_cast<float>(row), 0.5f, 0.9f - 0.05f * static_cast<float>(row)), mask));
        for (int k = 0; k < 6; ++k) {
          scene.insert_primitive(mono_sprite(rect(x + 4 + static_cast<float>(k) * 10, y + 4, 8, 12), rgb(1, 1, 1), tiles.glyph, mask));
        }
      }
    }
    scene.pop_layer();
    scene.finish();
    return scene;
  };
  float left = 0, right = 0;
  int moves = 0;
  std::optional<FrameRecord> last = FrameRecord(lists(0, 0), kWidth, kHeight);
  ASSERT_TRUE(both.draw(lists(0, 0)));
  for (int frame = 0; frame < 12; ++frame) {
    if (frame % 2 == 0) left += 24;
    else right += 16;
    const Scene scene = lists(left, right);
    FrameRecord record(scene, kWidth, kHeight);
    moves += plan_frame(*last, record).move ? 1 : 0;
    last = std::move(record);
    const std::optional<ImageDifference> difference = both.draw(scene);
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->pixels_over_tolerance, 0u) << "frame " << frame;
  }
  EXPECT_EQ(moves, 12);
}

// A text whose glyphs come column by column (the first glyph of every line, then the second ...),
// its lines running far below the window: the strip a scroll uncovers holds a glyph or two of each
// column, each far from the next in the list. The kept frame draws them in one draw and looks as
// the frame drawn whole, scrolling down and back up, by a line and by less.
TEST(FrameReuse, AStripsGlyphsScatteredThroughTheTextAreDrawnInOneDraw) {
  KeptAndWhole both;
  ASSERT_TRUE(both.kept && both.whole);
  const Tiles& tiles = both.tiles;
  constexpr int kLines = 60, kColumns = 12;
  auto text = [&](float scroll) {
    Scene scene;
    scene.push_layer(rect(0, 0, kWidth, kHeight));
    scene.insert_primitive(quad(rect(0, 0, kWidth, kHeight), rgb(0.97f, 0.97f, 0.97f)));
    const ContentMask mask{rect(kLeft, kTop, kColumnWidth, kColumnHeight)};
    for (int column = 0; column < kColumns; ++column) {
      for (int line = 0; line < kLines; ++line) {
        const float x = kLeft + 4 + static_cast<float>(column) * 14, y = kTop + 2 + static_cast<float>(line) * 16 - scroll;
        scene.insert_primitive(mono_sprite(rect(x, y, 8, 12), rgb(0.1f, 0.1f, 0.2f), tiles.glyph, mask));
      }
    }
    scene.pop_layer();
    scene.finish();
    return scene;
  };
  ASSERT_TRUE(both.draw(text(160)));
  const float scrolls[] = {136, 112, 102, 126, 160};
  float last_scroll = 160;
  for (float scroll : scrolls) {
    SCOPED_TRACE(testing::Message() << "scroll " << last_scroll << " -> " << scroll);
    const Scene scene = text(scroll);
    EXPECT_TRUE(plan_frame(FrameRecord(text(last_scroll), kWidth, kHeight), FrameRecord(scene, kWidth, kHeight)).move);
    last_scroll = scroll;
    const std::optional<ImageDifference> difference = both.draw(scene);
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->pixels_over_tolerance, 0u);
    EXPECT_EQ(both.kept->rectangle_draws_for_testing(), 1u);
    EXPECT_GE(both.whole->rectangle_draws_for_testing(), 1u);
  }
}

// A pass over damage that a box cleared later covers whole draws nothing from before that box:
// a small box under the panel is painted over there. The frames look as drawn whole, and a pass
// the panel covers only in part still draws what lies under it.
TEST(FrameReuse, APassOverDamageStartsAtTheLastBoxClearedOverAllOfIt) {
  KeptAndWhole both;
  ASSERT_TRUE(both.kept && both.whole);
  struct Case {
    const char* name;
    ScaledBounds changed;  // the box whose colour changes: the damage
    std::size_t draws;     // the kept frame's draws
  };
  const Case cases[] = {
      {"inside the panel", rect(60, 60, 20, 20), 1},
      {"past the panel's edge", rect(30, 60, 40, 20), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto scene_with = [&](Hsla colour) {
      Scene scene;
      scene.insert_primitive(quad(rect(0, 0, kWidth, kHeight), rgb(0.97f, 0.97f, 0.97f)));
      scene.insert_primitive(quad(rect(34, 64, 30, 10), rgb(0.9f, 0.1f, 0.1f)));
      scene.insert_primitive(quad(rect(40, 40, 160, 120), rgb(0.2f, 0.3f, 0.4f)));
      scene.insert_primitive(quad(c.changed, colour));
      scene.finish();
      return scene;
    };
    // See-through: what lies under the changed box shows.
    ASSERT_TRUE(both.draw(scene_with(rgb(0.1f, 0.8f, 0.1f, 0.6f))));
    for (const Hsla& colour : {rgb(0.1f, 0.1f, 0.8f, 0.6f), rgb(0.8f, 0.8f, 0.1f, 0.6f)}) {
      const std::optional<ImageDifference> difference = both.draw(scene_with(colour));
      ASSERT_TRUE(difference);
      EXPECT_EQ(difference->pixels_over_tolerance, 0u);
      EXPECT_EQ(both.kept->rectangle_draws_for_testing(), c.draws);
    }
  }
}

// Rows under a mask, a popup over two of them with text of its own: each kind comes in several
// batches (the popup's quad and glyphs drawn after the rows' glyphs), so that a record names
// primitives past the first batch of their kind.
struct Rows {
  float scroll = 0;
  int hovered = -1;          // a row's bubble in its hover fill
  bool popup_hover = false;  // the popup's own fill
  int glyph_changed = -1;    // a glyph of the popup drawn from another tile, in the same rectangle
};

Scene rows_scene(const Rows& r) {
  Scene scene;
  scene.insert_primitive(quad(rect(0, 0, kWidth, kHeight), rgb(0.97f, 0.97f, 0.97f)));
  const ContentMask column{rect(kLeft, kTop, kColumnWidth, kColumnHeight)};
  AtlasTile tile;
  tile.tile_id = 7;
  tile.bounds = {{DevicePixels(0), DevicePixels(0)}, {DevicePixels(8), DevicePixels(12)}};
  for (int row = 0; row < 7; ++row) {
    const float y = kTop + 4 + static_cast<float>(row) * 24 + r.scroll;
    scene.insert_primitive(quad(rect(20, y, 160, 20), row == r.hovered ? rgb(0.8f, 0.85f, 1) : rgb(0.93f, 0.94f, 0.96f), column));
    for (int k = 0; k < 10; ++k) {
      scene.insert_primitive(mono_sprite(rect(24 + static_cast<float>(k) * 9, y + 4, 8, 12), rgb(0.1f, 0.1f, 0.1f), tile, column));
    }
  }
  scene.insert_primitive(quad(rect(60, 60, 100, 40), r.popup_hover ? rgb(0.3f, 0.3f, 0.35f) : rgb(0.2f, 0.2f, 0.25f)));
  for (int k = 0; k < 8; ++k) {
    AtlasTile glyph = tile;
    if (k == r.glyph_changed) glyph.tile_id = 8;
    scene.insert_primitive(mono_sprite(rect(64 + static_cast<float>(k) * 9, 70, 8, 12), rgb(1, 1, 1), glyph));
  }
  scene.finish();
  return scene;
}

// Records of scenes as a test keeps them (copied) and as the renderer does (the scene held and read).
FramePlan plan_rows(const Rows& a, const Rows& b, bool kept) {
  if (!kept) return plan_frame(FrameRecord(rows_scene(a), kWidth, kHeight), FrameRecord(rows_scene(b), kWidth, kHeight));
  FrameRecord last, next;
  last.record_kept(std::make_shared<const Scene>(rows_scene(a)), kWidth, kHeight);
  next.record_kept(std::make_shared<const Scene>(rows_scene(b)), kWidth, kHeight);
  return plan_frame(last, next);
}

// What a record takes as unchanged is unchanged, wherever its primitive lies in its kind's list,
// and the damage holds every changed pixel: a replay of the same frame, a hovered row, the popup
// drawn after the rows in another fill, a glyph from another tile in the same rectangle, rows moved.
TEST(FrameReuse, RecordsFindWhatChangedInEveryBatchOfAKind) {
  const Scene sample = rows_scene({});
  std::size_t mono_batches = 0, quad_batches = 0;
  for (BatchIterator batches = sample.batches(); std::optional<PrimitiveBatch> batch = batches.next();) {
    mono_batches += batch->kind == PrimitiveKind::MonochromeSprite;
    quad_batches += batch->kind == PrimitiveKind::Quad;
  }
  ASSERT_GE(mono_batches, 2u);
  ASSERT_GE(quad_batches, 2u);
  struct Case {
    const char* what;
    Rows next;
    std::optional<PixelRect> changed;  // the pixels that must be drawn again (none: nothing)
    long long max_area;
  };
  const std::vector<Case> cases = {
      {"the same frame again", {}, std::nullopt, 0},
      {"a row hovered", {.hovered = 3}, PixelRect{20, 106, 180, 126}, 160 * 20},
      {"the popup hovered", {.popup_hover = true}, PixelRect{60, 60, 160, 100}, 100 * 40},
      {"a popup glyph from another tile", {.glyph_changed = 5}, PixelRect{109, 70, 117, 82}, 8 * 12},
  };
  for (bool kept : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (kept ? ", kept scenes" : ", copies"));
      const FramePlan plan = plan_rows({}, c.next, kept);
      ASSERT_FALSE(plan.full);
      EXPECT_FALSE(plan.move);
      if (c.changed) {
        EXPECT_TRUE(covers(plan.damage, *c.changed));
      }
      EXPECT_LE(area(plan), c.max_area);
    }
    SCOPED_TRACE(kept ? "moved, kept scenes" : "moved, copies");
    const FramePlan plan = plan_rows({}, {.scroll = 6}, kept);
    ASSERT_FALSE(plan.full);
    ASSERT_TRUE(plan.move);
    EXPECT_EQ(plan.move->dy, 6);
    EXPECT_TRUE(covers(plan.damage, {20, 30, 180, 36}));   // uncovered by the move
    EXPECT_TRUE(covers(plan.damage, {60, 60, 160, 100}));  // the popup stood still over the rows
    EXPECT_LE(area(plan), 200 * 6 + 2 * 100 * 40 + 100 * 6);
  }
}

// A match a hash found is confirmed on the two primitives where they lie, word by word under the
// hash's masks: every byte of every compared kind but the draw order tells two apart in place, and
// moved every byte but the draw order and the mask, the vertical positions the move apart. A byte
// dropped from the comparison (a mask word cleared too wide, a shadow's second top forgotten) lets
// a hash collision keep pixels that changed.
template <class T>
void expect_every_byte_compared(const char* kind) {
  SCOPED_TRACE(kind);
  T old{};
  auto* bytes = reinterpret_cast<unsigned char*>(&old);
  for (std::size_t b = 0; b < sizeof(T); ++b) bytes[b] = static_cast<unsigned char>(b * 37 + 11);
  // Whole-numbered tops, so that a move by whole rows is exact.
  old.bounds.origin.y.value = 100;
  if constexpr (std::is_same_v<T, Shadow>) old.element_bounds.origin.y.value = 90;
  auto in = [](std::size_t b, std::size_t at, std::size_t size) { return b >= at && b < at + size; };
  constexpr int kDy = 7;
  T moved = old;
  moved.order += 3;
  moved.bounds.origin.y.value += kDy;
  if constexpr (std::is_same_v<T, Shadow>) moved.element_bounds.origin.y.value += kDy;
  moved.content_mask.bounds.origin.y.value += kDy;
  T reordered = old;
  reordered.order += 3;
  EXPECT_TRUE(same_but_order(reordered, old));
  EXPECT_TRUE(same_moved_but_mask(moved, old, kDy));
  EXPECT_FALSE(same_moved_but_mask(moved, old, kDy + 1));
  EXPECT_FALSE(same_moved_but_mask(reordered, old, kDy));
  for (std::size_t b = 0; b < sizeof(T); ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const bool order = in(b, offsetof(T, order), sizeof(DrawOrder));
    const bool mask = in(b, offsetof(T, content_mask), sizeof(ContentMask));
    T now = reordered;
    reinterpret_cast<unsigned char*>(&now)[b] ^= 0x10;
    EXPECT_EQ(same_but_order(now, old), order);
    now = moved;
    reinterpret_cast<unsigned char*>(&now)[b] ^= 0x10;
    EXPECT_EQ(same_moved_but_mask(now, old, kDy), order || mask);
  }
}

TEST(FrameReuse, AMatchIsConfirmedOnEveryByteButTheDrawOrder) {
  expect_every_byte_compared<Shadow>("shadow");
  expect_every_byte_compared<Quad>("quad");
  expect_every_byte_compared<Underline>("underline");
  expect_every_byte_compared<MonochromeSprite>("monochrome sprite");
  expect_every_byte_compared<PolychromeSprite>("polychrome sprite");
}

// A scroll's rows keep the viewport's mask as they move; one that a mask of its own cut before
// and that the viewport alone clips now showed less: drawn again, though every row compared just
// before it had the same mask now.
TEST(FrameReuse, AMovedPrimitiveClippedOtherwiseBeforeIsDrawnAgain) {
  const ContentMask viewport{rect(kLeft, kTop, kColumnWidth, kColumnHeight)};
  const ContentMask own{rect(kLeft, 90, kColumnWidth, 4)};  // cuts the last glyph's top rows
  auto scene = [&](float scroll, const ContentMask& last_glyph) {
    Scene s;
    s.push_layer(rect(0, 0, kWidth, kHeight));
    s.insert_primitive(quad(rect(0, 0, kWidth, kHeight), rgb(0.97f, 0.97f, 0.97f)));
    for (int k = 0; k < 8; ++k) {
      s.insert_primitive(mono_sprite(rect(20 + static_cast<float>(k) * 9, 80 + scroll, 8, 12), rgb(0.1f, 0.1f, 0.1f),
                                     AtlasTile{}, k == 7 ? last_glyph : viewport));
    }
    s.pop_layer();
    s.finish();
    return s;
  };
  const FrameRecord last(scene(0, own), kWidth, kHeight), next(scene(6, viewport), kWidth, kHeight);
  const RegionMove move{{10, 30, 210, 170}, 6};
  const FramePlan plan = plan_frame(last, next, move);
  ASSERT_FALSE(plan.full);
  ASSERT_EQ(plan.move, move);
  EXPECT_TRUE(covers(plan.damage, {83, 86, 91, 98}));  // the last glyph, where it is now
  EXPECT_FALSE(covers(plan.damage, {20, 86, 28, 98})); // the first, moved with the region
}

// A box at fractional edges changed colour: the pixels drawn again are those it touches, rounded
// out, within the target.
TEST(FrameReuse, DamageRoundsFractionalEdgesOutToThePixelsTouched) {
  struct Case {
    ScaledBounds box;
    PixelRect pixels;
  };
  const std::vector<Case> cases = {
      {rect(10, 20, 8, 8), {10, 20, 18, 28}},
      {rect(10.25f, 20.5f, 8, 8), {10, 20, 19, 29}},
      {rect(9.75f, 19.999f, 0.5f, 0.002f), {9, 19, 11, 21}},
      {rect(-5.5f, -3.25f, 12, 10), {0, 0, 7, 7}},
      {rect(230.5f, 190.5f, 40, 40), {230, 190, kWidth, kHeight}},
      {rect(0.5f, 0.5f, 0.25f, 0.25f), {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.box.origin.x.value) + ", " + std::to_string(c.box.origin.y.value));
    auto scene_with = [&](Hsla colour) {
      Scene scene;
      scene.insert_primitive(quad(rect(0, 0, kWidth, kHeight), rgb(1, 1, 1)));
      scene.insert_primitive(quad(c.box, colour));
      scene.finish();
      return scene;
    };
    const FramePlan plan = plan_frame(FrameRecord(scene_with(rgb(1, 0, 0)), kWidth, kHeight),
                                      FrameRecord(scene_with(rgb(0, 0, 1)), kWidth, kHeight));
    ASSERT_FALSE(plan.full);
    EXPECT_EQ(plan.damage, std::vector<PixelRect>{c.pixels});
  }
}

// A frame handed over while the one before still waits to be drawn: the caller copies it into a
// scene of its own while the renderer's thread has yet to compare the frame before with the one
// before that, whose scene its record reads. That scene stays as it was (a third frame far larger
// than it moves its lists), and the frames look as frames drawn whole.
TEST(FrameReuse, AFrameHandedOverWhileTheOneBeforeWaitsLeavesTheScenesBeingComparedAlone) {
  KeptAndWhole both;
  ASSERT_TRUE(both.kept && both.whole);
  Column first, second = first, third;
  second.recolored = 6;
  third = second;
  third.status_text = third.code_block = true;
  third.thumb = 70;
  // A few frames handed over and drawn first: the scenes are then taken in turn.
  for (float scroll : {0.0f, 13.0f, 0.0f}) {
    first.scroll = scroll;
    ASSERT_TRUE(both.kept->submit(column_scene(first, both.tiles)) && both.kept->finish());
  }
  // The second frame's drawing waits for states that a test says when are ready.
  std::promise<void> ready;
  const std::shared_future<void> states = ready.get_future().share();
  std::vector<std::pair<std::size_t, std::shared_future<void>>> steps;
  for (std::size_t step = 0; step < 256; ++step) steps.emplace_back(step, states);
  both.kept->fill_states_for_testing(std::move(steps));
  ASSERT_TRUE(both.kept->submit(column_scene(second, both.tiles)));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ready.set_value();
  });
  const bool handed = both.kept->submit(column_scene(third, both.tiles)).has_value();
  release.join();
  ASSERT_TRUE(handed && both.kept->finish());
  EXPECT_GT(both.kept->filled_states_loaded_for_testing(), 0u);
  ASSERT_TRUE(both.whole->draw(column_scene(third, both.tiles)));
  auto a = both.kept->read_pixels();
  auto b = both.whole->read_pixels();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(compare_images(*a, *b, 1).pixels_over_tolerance, 0u);
}

}  // namespace
}  // namespace zazi
