/*
 * Feeds hand-made rectangles to clip_runs and compares the resulting runs, written out as text,
 * with an expected string; two further tests check clip_extent and moves_only, which supply the
 * extents of sprites and shadows. The table goes through the three run modes, the joining of items
 * into runs and the closing cost comparison that can replace several runs with one draw. That
 * comparison depends on the number of items, so padding rectangles decide whether a case still
 * shows its separate runs.
 */
#include "zazi/renderer/clip_runs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "zazi/renderer/test_scenes.h"

namespace zazi {
namespace {

using namespace test_scenes;

// Both rectangles pass through clip_rect, which turns origin and size into edges: rect(10, 20,
// 100, 50) becomes left 10, top 20, right 110, bottom 70.
ClipItem item(ScaledBounds extent, ScaledBounds mask) { return {clip_rect(extent), clip_rect(mask)}; }

// The expected strings repeat this text exactly, down to the trailing "; ". Only a scissored run
// prints its rectangle, so the rectangle fields of the other modes are not compared.
std::string describe(const std::vector<ClipRun>& runs) {
  std::string out;
  for (const ClipRun& r : runs) {
    out += std::to_string(r.begin) + "-" + std::to_string(r.end);
    if (r.mode == ClipMode::Uncut) out += " uncut; ";
    if (r.mode == ClipMode::ClipPlanes) out += " planes; ";
    if (r.mode == ClipMode::Scissored) {
      out += " scissor " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
             std::to_string(r.height) + "; ";
    }
  }
  return out;
}

// On a 200 × 100 target; the column is the mask most rectangles share.
TEST(ClipRuns, RunsShareAScissorOnlyWhereItCutsAsEveryMaskDoes) {
  const ScaledBounds column = rect(10, 20, 100, 50);
  const ScaledBounds all = rect(-1e6f, -1e6f, 2e6f, 2e6f);
  const ClipItem inside = item(rect(30, 30, 10, 10), column);
  const ClipItem cut_at_top = item(rect(30, 15, 10, 10), column);
  const ClipItem cut_at_bottom = item(rect(50, 65, 10, 10), column);
  // Right of the column's edge at 110 but whole under its own mask, so it counts as uncut, while
  // the column's scissor would remove it entirely.
  const ClipItem outside = item(rect(150, 5, 10, 10), all);
  // Weight for the cost comparison. With cut_at_top and outside, two runs cost 60 + 1 + 60 + 31 =
  // 152 against 60 + 32 × 5 = 220 for one draw with planes, so they stay; without these thirty it
  // would be 122 against 70 and they would merge.
  const std::vector<ClipItem> inside30(30, inside);
  auto join = [](std::vector<ClipItem> a, const std::vector<ClipItem>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    const char* name;
    std::vector<ClipItem> items;
    std::string expected;
  } cases[] = {
      {"nothing cut", {inside, item(rect(0, 0, 5, 5), all), inside}, "0-3 uncut; "},
      {"a mask beyond the target cuts nothing", {item(rect(190, 90, 20, 20), all)}, "0-1 uncut; "},
      {"cut by one mask: the whole run scissored, rows bottom-up",
       {inside, cut_at_top, inside, cut_at_bottom},
       "0-4 scissor 10,30 100x50; "},
      // Thirty uncut rectangles make a second run worth its draw.
      {"an uncut rectangle outside the scissor starts a run",
       join({cut_at_top, outside}, inside30),
       "0-1 scissor 10,30 100x50; 1-32 uncut; "},
      {"uncut rectangles before the cut one take its scissor only when all lie within it",
       join(join({outside}, inside30), {cut_at_top}),
       "0-31 uncut; 31-32 scissor 10,30 100x50; "},
      {"a nested mask that cuts only where the outer one does shares its scissor",
       {cut_at_top, item(rect(40, 15, 10, 10), rect(35, 20, 40, 30))},
       "0-2 scissor 10,30 100x50; "},
      {"a nested mask that cuts elsewhere does not",
       join(join(join({cut_at_top}, inside30), {item(rect(30, 15, 10, 10), rect(35, 20, 40, 30))}), inside30),
       "0-31 scissor 10,30 100x50; 31-32 scissor 35,50 40x30; 32-62 uncut; "},
      {"a mask off whole pixels keeps the planes", {item(rect(30, 15, 10, 10), rect(10, 20.5f, 100, 50))}, "0-1 planes; "},
      {"a mask off whole pixels beyond the target is clamped to it",
       {item(rect(-5, 15, 10, 10), rect(-2.5f, 20, 102.5f, 50))},
       "0-1 scissor 0,30 100x50; "},
      {"planes take the cut rectangles after them, not the uncut",
       join({item(rect(30, 15, 10, 10), rect(10, 20.5f, 100, 50)), item(rect(50, 15, 10, 10), rect(10, 20.5f, 100, 50))},
            inside30),
       "0-2 planes; 2-32 uncut; "},
      {"an empty mask scissors to nothing", {item(rect(30, 30, 10, 10), rect(60, 60, 0, 0))}, "0-1 scissor 60,40 0x0; "},
      {"a NaN mask keeps the planes", {item(rect(30, 30, 10, 10), rect(std::nanf(""), 0, 10, 10))}, "0-1 planes; "},
      {"many short runs give way to one draw with planes",
       [&] {
         std::vector<ClipItem> v;
         for (int i = 0; i < 6; ++i) {
           const float x = static_cast<float>(i * 30);
           // Each mask keeps a different strip, x + 5 to x + 15, so no item can take its
           // neighbour's scissor. Six runs cost 6 × 61 = 366, one draw with planes 60 + 6 × 5 =
           // 90.
           v.push_back(item(rect(x, 10, 20, 20), rect(x + 5, 0, 10, 100)));
         }
         return v;
       }(),
       "0-6 planes; "},
  };
  // Shared by all cases, so runs left over from the case before would show if clip_runs did not
  // clear its output.
  std::vector<ClipRun> runs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clip_runs(c.items, 200, 100, runs);
    EXPECT_EQ(describe(runs), c.expected);
  }
}

TEST(ClipRuns, ExtentsFollowWhereEachKindPutsItsVertices) {
  MonochromeSprite moved = mono_sprite(rect(10, 20, 8, 12), rgb(0, 0, 0), AtlasTile{});
  moved.transformation.translation = {5, -3};
  // The size stays 8 × 12 while both corners move: right is 10 + 8 + 5 = 23, bottom is 20 + 12 - 3
  // = 29.
  EXPECT_EQ(clip_extent(moved), (ClipRect{15, 17, 23, 29}));
  MonochromeSprite turned = moved;
  turned.transformation.rotation_scale = {{{0, 1}, {-1, 0}}};
  const ClipRect unbounded = clip_extent(turned);
  EXPECT_TRUE(std::isinf(unbounded.left) && std::isinf(unbounded.right));
  // An outer shadow reaches three sigmas (half the blur radius each) beyond its bounds, and a pixel.
  Shadow outer = shadow(rect(10, 10, 20, 20), 4, 0, 0, 0, rgb(0, 0, 0), 0);
  // With a blur radius of 4 the reach is 3 × 4 × 0.5 + 1 = 7.
  const ClipRect reach = clip_extent(outer);
  EXPECT_FLOAT_EQ(outer.bounds.origin.x.value - reach.left, 7.0f);
  Shadow inset = outer;
  inset.inset = 1;
  EXPECT_EQ(clip_extent(inset), clip_rect(inset.element_bounds));
}

// A transform moves a sprite only when its rotation and scale equal the unit's entry by entry as
// floats, a zero of either sign among them; anything else leaves its extent unbounded.
TEST(ClipRuns, OnlyAUnitRotationAndScaleMovesASpriteWithoutTurningIt) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // The smallest float above zero: it differs from zero in its lowest bit alone, so it catches a
  // bit test that ignores more than the sign.
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    std::array<std::array<float, 2>, 2> rotation_scale;
    bool moves_only;
  };
  const std::vector<Case> cases = {
      {{{{1, 0}, {0, 1}}}, true},       {{{{1, -0.0f}, {-0.0f, 1}}}, true}, {{{{2, 0}, {0, 1}}}, false},
      {{{{1, 0}, {0, 2}}}, false},      {{{{-1, 0}, {0, 1}}}, false},       {{{{1, 0}, {0, -1}}}, false},
      {{{{0, 1}, {-1, 0}}}, false},     {{{{1, tiny}, {0, 1}}}, false},     {{{{1, 0}, {-tiny, 1}}}, false},
      {{{{kNaN, 0}, {0, 1}}}, false},   {{{{1, 0}, {0, kNaN}}}, false},     {{{{1, 0}, {0, 1.0000001f}}}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    TransformationMatrix t;
    t.rotation_scale = cases[i].rotation_scale;
    EXPECT_EQ(moves_only(t), cases[i].moves_only);
    // Holds the test on raw bits to the arrays' own float comparison, where -0.0f equals 0 and NaN
    // equals nothing.
    EXPECT_EQ(moves_only(t), t.rotation_scale == TransformationMatrix::unit().rotation_scale);
    MonochromeSprite sprite = mono_sprite(rect(10, 20, 8, 12), rgb(0, 0, 0), AtlasTile{});
    sprite.transformation = t;
    EXPECT_EQ(std::isinf(clip_extent(sprite).left), !cases[i].moves_only);
  }
}

}  // namespace
}  // namespace zazi
