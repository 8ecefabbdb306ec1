/*
 * Checks which rectangle an opaque quad is taken to cover, how a shadow is split around a cover,
 * and which later quad is chosen. The expected rectangles, given as left, top, right and bottom,
 * follow from the one-pixel margin, the corner inset and the inward rounding.
 */
#include "zazi/renderer/occlusion.h"

#include <gtest/gtest.h>

#include <vector>

#include "zazi/renderer/test_scenes.h"

namespace zazi {
namespace {

using namespace test_scenes;

TEST(Occlusion, OnlyOpaqueBorderlessFillsCoverTheirInside) {
  // Each case changes a fresh solid quad spanning 10..110 × 20..70, so the cases do not affect one
  // another.
  auto with = [](auto change) {
    Quad q = quad(rect(10, 20, 100, 50), rgb(0.2f, 0.4f, 0.6f));
    change(q);
    return q;
  };
  const struct {
    const char* name;
    Quad quad;
    std::optional<ClipRect> expected;
  } cases[] = {
      {"square corners: a pixel in from each edge", with([](Quad&) {}), ClipRect{11, 21, 109, 69}},
      {"rounded: the larger of the bands between the arcs",
       with([](Quad& q) { q.corner_radii = corners(0, 8, 4, 0); }), ClipRect{19, 21, 101, 69}},
      {"a tall rounded box takes the band across it",
       with([](Quad& q) {
         // Now 50 wide and 100 high with an inset of 9: across is 48x82 = 3936 against 32x98 =
         // 3136 for down.
         q.bounds = rect(10, 20, 50, 100);
         q.corner_radii = corners(8, 8, 8, 8);
       }),
       ClipRect{11, 29, 59, 111}},
      {"fractional edges round inwards", with([](Quad& q) { q.bounds = rect(10.5f, 20.25f, 100, 50); }),
       ClipRect{12, 22, 109, 69}},
      {"cut by its mask", with([](Quad& q) { q.content_mask = {rect(0, 40, 60, 100)}; }), ClipRect{11, 40, 60, 69}},
      {"translucent", with([](Quad& q) { q.fill.color.a = 0.99f; }), std::nullopt},
      {"a border", with([](Quad& q) { q.border_widths = edges(0, 0, 1, 0); }), std::nullopt},
      {"a gradient", with([](Quad& q) { q.fill.fill_type = FillType::LinearGradient; }), std::nullopt},
      {"too small to keep a pixel", with([](Quad& q) { q.bounds = rect(10, 20, 2, 2); }), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(opaque_cover(c.quad), c.expected);
  }
}

TEST(Occlusion, AShadowIsDrawnAroundItsCoverOnly) {
  // Reaches 3 sigmas (3 px) and a pixel beyond 20..80 × 20..60: 16..84 × 16..64.
  const Shadow blurred = shadow(rect(20, 20, 60, 40), 2, 0, 0, 0, rgb(0, 0, 0, 0.3f), 8);
  auto masks = [&](const ClipRect& cover) {
    std::vector<Shadow> pieces;
    shadow_around(blurred, cover, pieces);
    std::vector<ClipRect> out;
    for (const Shadow& s : pieces) out.push_back(clip_rect(s.content_mask.bounds));
    return out;
  };
  // The reach is 68x48 = 3264 and its hidden part 40x30 = 1200; the four strips (612 + 612 + 420 +
  // 420) make up the remaining 2064.
  EXPECT_EQ(masks({30, 25, 70, 55}), (std::vector<ClipRect>{
                                         {16, 16, 84, 25}, {16, 55, 84, 64}, {16, 25, 30, 55}, {70, 25, 84, 55}}));
  // A cover across the whole width leaves the rows above and below.
  EXPECT_EQ(masks({0, 30, 100, 50}), (std::vector<ClipRect>{{16, 16, 84, 30}, {16, 50, 84, 64}}));
  // Nothing of the shadow shows, so no piece is appended.
  EXPECT_TRUE(masks({0, 0, 100, 100}).empty());
  // A cover that misses the shadow keeps it whole, mask and all.
  std::vector<Shadow> kept;
  shadow_around(blurred, {200, 200, 300, 300}, kept);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].content_mask, blurred.content_mask);
}

TEST(Occlusion, OnlyABoxDrawnLaterCoversAShadow) {
  std::vector<Quad> quads = {quad(rect(0, 0, 100, 100), rgb(1, 1, 1)), quad(rect(10, 10, 50, 50), rgb(1, 1, 1)),
                             quad(rect(20, 20, 20, 20), rgb(1, 1, 1)), quad(rect(0, 0, 100, 100), rgb(1, 1, 1, 0.5f))};
  // Orders start at 1, so passing 0 below considers all four quads; the search needs them sorted
  // by order.
  for (DrawOrder i = 0; i < quads.size(); ++i) quads[i].order = i + 1;
  const ClipRect extent{0, 0, 100, 100};
  EXPECT_EQ(largest_cover_after(quads, 0, extent), (ClipRect{1, 1, 99, 99}));
  // With 1 passed, the first quad is out and the 50x50 one gives the largest cover. With 3, only
  // the translucent quad is left, and it covers nothing.
  EXPECT_EQ(largest_cover_after(quads, 1, extent), (ClipRect{11, 11, 59, 59}));
  EXPECT_EQ(largest_cover_after(quads, 3, extent), std::nullopt);
}

}  // namespace
}  // namespace zazi
