/*
 * Checks the conversion of quads to scissored clears, the test for full coverage, and the colour
 * conversion on the CPU. The first two run tables of named cases against a 200 × 100 target, with
 * the case name traced so a failure tells which row broke. The last sends colours to HSLA and
 * back.
 */
#include "zazi/renderer/clear_rect.h"

#include <gtest/gtest.h>

#include <vector>

#include "zazi/renderer/test_scenes.h"

namespace zazi {
namespace {

using namespace test_scenes;

// The base quad has an area of 5000, above the 4096 minimum, and each case changes its own copy.
// Its top edge at 20 and height of 50 put the bottom at 70, so the flipped row is 100 - 70 = 30.
// The too small case has 63 × 64 = 4032.
TEST(ClearRect, OnlyLargeOpaqueWholePixelRectanglesBecomeClears) {
  const Hsla opaque = rgb(0.2f, 0.4f, 0.6f);
  auto with = [&](auto change) {
    Quad q = quad(rect(10, 20, 100, 50), opaque);
    change(q);
    return q;
  };
  const struct {
    const char* name;
    Quad quad;
    std::optional<ClearRect> expected;  // on a 200 × 100 target
  } cases[] = {
      {"whole pixels, rows flipped", with([](Quad&) {}), ClearRect{10, 30, 100, 50, {}}},
      {"fractional edge", with([](Quad& q) { q.bounds.origin.x.value = 10.5f; }), std::nullopt},
      {"fractional size", with([](Quad& q) { q.bounds.size.height.value = 50.25f; }), std::nullopt},
      {"mask on whole pixels cuts a fractional quad",
       with([](Quad& q) {
         q.bounds = rect(9.5f, 19.5f, 101, 51);
         q.content_mask = {rect(10, 20, 100, 50)};
       }),
       ClearRect{10, 30, 100, 50, {}}},
      {"fractional mask", with([](Quad& q) { q.content_mask = {rect(10, 20.5f, 100, 40)}; }), std::nullopt},
      {"translucent", with([](Quad& q) { q.fill.color.a = 0.999f; }), std::nullopt},
      {"rounded corner", with([](Quad& q) { q.corner_radii.bottom_left.value = 1; }), std::nullopt},
      {"border", with([](Quad& q) { q.border_widths.right.value = 1; }), std::nullopt},
      {"gradient", with([](Quad& q) { q.fill.fill_type = FillType::LinearGradient; }), std::nullopt},
      {"too small", with([](Quad& q) { q.bounds = rect(0, 0, 63, 64); }), std::nullopt},
      {"past the target's edges", with([](Quad& q) { q.bounds = rect(-50, -50, 400, 400); }), ClearRect{0, 0, 200, 100, {}}},
      {"outside the target", with([](Quad& q) { q.bounds = rect(300, 0, 100, 100); }), std::nullopt},
      {"empty mask", with([](Quad& q) { q.content_mask = {rect(500, 500, 10, 10)}; }), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ClearRect> got = clear_rect_of(c.quad, 200, 100);
    // An assertion rather than an expectation, because the lines below dereference both optionals.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->x, c.expected->x);
    EXPECT_EQ(got->y, c.expected->y);
    EXPECT_EQ(got->width, c.expected->width);
    EXPECT_EQ(got->height, c.expected->height);
    // Compared with the fill's own components, as the table leaves its colours at zero. The
    // tolerance allows for rounding on the way through HSLA.
    EXPECT_NEAR(got->rgb[0], 0.2f, 1e-5f);
    EXPECT_NEAR(got->rgb[1], 0.4f, 1e-5f);
    EXPECT_NEAR(got->rgb[2], 0.6f, 1e-5f);
  }
}

// Gaps are found band by band between the rows where clears start or end. With a corner missing,
// the rows are 0, 60, 99 and 100, and in the last band only columns 0 to 150 are reached, short of
// 200. The two overlapping columns with one missing at the right reach 199.
TEST(ClearRect, ClearsCoverTheTargetOnlyWithoutAGap) {
  auto at = [](int x, int y, int w, int h) { return ClearRect{x, y, w, h, {}}; };
  const struct {
    const char* name;
    std::vector<ClearRect> clears;
    bool expected;  // on a 200 × 100 target
  } cases[] = {
      {"none", {}, false},
      {"one over all of it", {at(-10, -10, 300, 300)}, true},
      {"two halves", {at(0, 0, 200, 50), at(0, 50, 200, 50)}, true},
      {"a row missing between them", {at(0, 0, 200, 49), at(0, 50, 200, 50)}, false},
      {"overlapping columns", {at(0, 0, 120, 100), at(100, 0, 100, 100)}, true},
      {"a column missing at the right", {at(0, 0, 120, 100), at(100, 0, 99, 100)}, false},
      {"a corner missing", {at(0, 0, 200, 60), at(0, 60, 150, 40), at(150, 60, 50, 39)}, false},
      {"a panel, its title bar and a box over both", {at(0, 0, 200, 80), at(0, 80, 200, 20), at(20, 70, 50, 20)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(clears_cover(c.clears, 200, 100), c.expected);
  }
}

// For the colour (0.1, 0.9, 0.2), chroma is 0.8, the scaled hue 2.125 and the offset 0.1, which
// gives back the same three values. Grey, white and black have no chroma, so their result rests on
// lightness alone.
TEST(ClearRect, TheColourConversionCoversEveryHueSector) {
  for (const color::Rgba c : {color::Rgba{1, 0, 0, 1}, color::Rgba{0.9f, 0.8f, 0.1f, 1}, color::Rgba{0.1f, 0.9f, 0.2f, 1},
                              color::Rgba{0.1f, 0.7f, 0.9f, 1}, color::Rgba{0.2f, 0.1f, 0.8f, 1}, color::Rgba{0.9f, 0.1f, 0.7f, 1},
                              color::Rgba{0.5f, 0.5f, 0.5f, 1}, color::Rgba{1, 1, 1, 1}, color::Rgba{0, 0, 0, 1}}) {
    const std::array<float, 3> back = hsla_to_rgb(color::rgba_to_hsla(c));
    // Alpha is not compared, since the conversion returns only three components.
    EXPECT_NEAR(back[0], c.r, 1e-5f);
    EXPECT_NEAR(back[1], c.g, 1e-5f);
    EXPECT_NEAR(back[2], c.b, 1e-5f);
  }
}

}  // namespace
}  // namespace zazi
