// Glyph bitmaps for the atlas, on the embedded fonts and the system's colour emoji font.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "zazi/text/text_test_support.h"

namespace zazi {
namespace {

// system_ is the one instance that test_text_system keeps for the whole binary, so its faces carry
// state from one test into the next and no test may assume a freshly loaded face.
class RasterizeTest : public ::testing::Test {
 protected:
  void SetUp() override { system_ = test_text_system(); }
  RenderGlyphParams params(std::string_view family, char32_t ch, float size = 16, float scale = 1,
                           std::uint8_t variant = 0) {
    // A family found nowhere is answered with the UI font rather than an error, so a misspelt name
    // here would quietly measure another font.
    FontId id = *system_->font_id(font(xstd::SharedString(family)));
    RenderGlyphParams p;
    p.font_id = id;
    p.glyph_id = *system_->glyph_for_char(id, ch);
    p.font_size = size;
    p.scale_factor = scale;
    // Only the horizontal position varies; the vertical one stays 0.
    p.subpixel_variant = {variant, 0};
    return p;
  }
  // The glyph laid out by the shaper, with its font id and emoji flag.
  RenderGlyphParams shaped(std::string_view text, float size = 16) {
    // This is just the font asked for. The run spans all of the text's bytes, and the shaper may
    // still take the glyph from a fallback font.
    FontId sans = *system_->font_id(font("IBM Plex Sans"));
    LineLayoutRun run{text.size(), sans, geometry::px(size), geometry::px(size)};
    auto layout = system_->layout_line(text, std::span(&run, 1));
    RenderGlyphParams p;
    // The glyph id has a meaning only within the font the shaper chose, so both are read from the
    // same run. Text beyond its first glyph is ignored, and at(0) throws if the run has none.
    p.font_id = layout.runs[0].font_id;
    p.glyph_id = layout.runs[0].glyphs.at(0).id;
    p.is_emoji = layout.runs[0].glyphs[0].is_emoji;
    p.font_size = size;
    return p;
  }
  RasterizedGlyph raster(const RenderGlyphParams& p) {
    auto bounds = system_->glyph_raster_bounds(p);
    EXPECT_TRUE(bounds.has_value());
    // The bitmap is made for exactly the bounds just asked for. The checks are EXPECT because
    // ASSERT returns without a value and cannot be used in a function that returns one; after a
    // failure the caller gets an empty glyph.
    auto glyph = system_->rasterize_glyph(p, *bounds);
    EXPECT_TRUE(glyph.has_value()) << (glyph ? "" : glyph.error().message());
    return glyph ? *glyph : RasterizedGlyph{};
  }
  // Coverage-weighted mean column.
  static double centroid_x(const RasterizedGlyph& g, int origin_x) {
    double sum = 0, weight = 0;
    int w = g.size.width.value;
    for (std::size_t i = 0; i < g.bytes.size(); ++i) {
      // i % w is the column in a row-major bitmap, and 0.5 moves to the pixel's centre: with w = 4
      // and origin 1, byte 6 lies in column 2 and counts at 3.5. The cast to int comes before the
      // addition because origin_x may be negative and would wrap around in unsigned arithmetic.
      sum += (static_cast<int>(i % w) + origin_x + 0.5) * g.bytes[i];
      weight += g.bytes[i];
    }
    return sum / weight;
  }
  std::shared_ptr<PlatformTextSystem> system_;
};

TEST_F(RasterizeTest, MonochromeGlyphIsOneCoverageBytePerPixelInsideItsBounds) {
  auto p = params("IBM Plex Sans", U'H');
  auto bounds = *system_->glyph_raster_bounds(p);
  // Cap height 698 of 1000 at 16 px: about 11 rows above the baseline, none below.
  EXPECT_GE(bounds.size.height.value, 11);
  // 0.698 * 16 is 11.17 px, which touches 12 rows when it starts on the baseline; the limit leaves
  // one row to spare.
  EXPECT_LE(bounds.size.height.value, 13);
  // With y downwards the top of the letter is negative and origin plus height is the bottom edge:
  // -12 + 12 = 0 ends on the baseline, and one row below it is tolerated.
  EXPECT_LE(bounds.origin.y.value + bounds.size.height.value, 1);
  auto glyph = raster(p);
  // Rows are packed without padding, which the y * w + x indexing below relies on. ASSERT ends the
  // test before a short buffer could be read past its end.
  ASSERT_EQ(glyph.bytes.size(), static_cast<std::size_t>(bounds.size.width.value * bounds.size.height.value));
  int w = bounds.size.width.value, h = bounds.size.height.value;
  // The stems reach the first and the last column and row: nothing was clipped.
  auto column = [&](int x) { int s = 0; for (int y = 0; y < h; ++y) s += glyph.bytes[y * w + x]; return s; };
  auto row = [&](int y) { int s = 0; for (int x = 0; x < w; ++x) s += glyph.bytes[y * w + x]; return s; };
  EXPECT_GT(column(0), 0);
  EXPECT_GT(column(w - 1), 0);
  EXPECT_GT(row(0), 0);
  EXPECT_GT(row(h - 1), 0);
  // Some pixel lies wholly inside the letter, so coverage must use the full range up to 255.
  EXPECT_EQ(*std::max_element(glyph.bytes.begin(), glyph.bytes.end()), 255);
}

TEST_F(RasterizeTest, SubpixelVariantTwoShiftsHalfADevicePixel) {
  auto p0 = params("IBM Plex Sans", U'l', 16, 1, 0);
  auto p2 = params("IBM Plex Sans", U'l', 16, 1, 2);
  // Each centroid counts from its own bitmap's origin: the shift may show up in the origin, in the
  // coverage or in both, and only their sum is comparable.
  auto c0 = centroid_x(raster(p0), system_->glyph_raster_bounds(p0)->origin.x.value);
  auto c2 = centroid_x(raster(p2), system_->glyph_raster_bounds(p2)->origin.x.value);
  EXPECT_NEAR(c2 - c0, 0.5, 0.1);
}

TEST_F(RasterizeTest, ScaleFactorTwoIsTheGlyphAtTwiceTheSize) {
  auto doubled = params("IBM Plex Sans", U'g', 16, 2);
  auto large = params("IBM Plex Sans", U'g', 32, 1);
  // 16 * 2 and 32 * 1 both give 32 device pixels. Bounds are compared as well as bytes, since
  // equal bitmaps could still sit at different origins.
  EXPECT_EQ(*system_->glyph_raster_bounds(doubled), *system_->glyph_raster_bounds(large));
  EXPECT_EQ(raster(doubled).bytes, raster(large).bytes);
}

// A glyph rasterised right after its bounds were asked for, or after other uses of its face in
// between, has the bitmap it has when its face loaded another glyph in between.
TEST_F(RasterizeTest, GlyphIsTheSameWhateverItsFaceDidSinceItsBounds) {
  const auto p = params("IBM Plex Sans", U'g');
  // A different glyph of the same face, used to displace whatever that face loaded last.
  const auto other = params("IBM Plex Sans", U'W');
  const auto shifted = params("IBM Plex Sans", U'g', 16, 1, 2);
  const auto larger = params("IBM Plex Sans", U'g', 32);
  struct Case {
    const char* name;
    RenderGlyphParams bounds_of;    // whose bounds are asked for first
    std::function<void()> between;  // what the face does next
    RenderGlyphParams rasterised;
  };
  // In the two rows ending in shifted and larger, the face was last asked about p but must draw
  // something else, so reusing p's loaded outline would give a wrong bitmap.
  const Case cases[] = {
      {"nothing", p, [] {}, p},
      {"its box in design units", p, [&] { (void)system_->typographic_bounds(p.font_id, p.glyph_id); }, p},
      {"its advance", p, [&] { (void)system_->advance(p.font_id, p.glyph_id); }, p},
      {"a line laid out", p, [&] { (void)shaped("gg"); }, p},
      {"nothing, then another subpixel position", p, [] {}, shifted},
      {"nothing, then another size", p, [] {}, larger},
      {"itself rasterised", p, [&] { (void)raster(p); }, p},
  };
  for (const auto& c : cases) {
    // Taken once and passed to both rasterisations, so the two bitmaps can differ only through the
    // state of the face.
    const auto bounds = *system_->glyph_raster_bounds(c.rasterised);
    (void)system_->glyph_raster_bounds(other);
    // The reference bitmap: the call before it loaded the other glyph, so this one cannot come
    // from a glyph left over in the face.
    const auto expected = system_->rasterize_glyph(c.rasterised, bounds);
    ASSERT_TRUE(expected.has_value()) << c.name;
    (void)system_->glyph_raster_bounds(c.bounds_of);
    c.between();
    // The same request again, now after the case's own bounds query and whatever it does in
    // between.
    const auto got = system_->rasterize_glyph(c.rasterised, bounds);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(got->bytes, expected->bytes) << c.name;
  }
}

TEST_F(RasterizeTest, GlyphWithoutPixelsHasEmptyBoundsAndCannotBeRasterised) {
  auto space = params("IBM Plex Sans", U' ');
  // Having no pixels is a successful answer with all-zero bounds; it becomes an error only when a
  // bitmap is asked for.
  auto bounds = *system_->glyph_raster_bounds(space);
  EXPECT_EQ(bounds, geometry::Bounds<DevicePixels>{});
  auto result = system_->rasterize_glyph(space, bounds);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "glyph bounds are empty");
}

TEST_F(RasterizeTest, EmojiAreStraightAlphaRgbaAtTheRequestedSize) {
  auto p = shaped("\xF0\x9F\x98\x80");  // grinning face
  // The flag decides the pixel format, so the four-byte checks below make sense only if the shaper
  // set it.
  ASSERT_TRUE(p.is_emoji);
  auto bounds = *system_->glyph_raster_bounds(p);
  EXPECT_GE(bounds.size.width.value, 15);
  EXPECT_LE(bounds.size.width.value, 22);
  // y runs downwards, so the top edge must lie more than 10 px above the baseline.
  EXPECT_LT(bounds.origin.y.value, -10);
  auto glyph = raster(p);
  ASSERT_EQ(glyph.bytes.size(), static_cast<std::size_t>(bounds.size.width.value * bounds.size.height.value * 4));
  // The face is yellow: an opaque pixel with much red and green and little blue.
  bool yellow = false;
  for (std::size_t i = 0; i < glyph.bytes.size(); i += 4) {
    // Bytes are in the order red, green, blue, alpha.
    if (glyph.bytes[i + 3] == 255 && glyph.bytes[i] > 200 && glyph.bytes[i + 1] > 150 && glyph.bytes[i + 2] < 100) yellow = true;
  }
  EXPECT_TRUE(yellow);
  // Straight alpha: a half-covered edge pixel keeps its full colour.
  bool bright_edge = false;
  for (std::size_t i = 0; i < glyph.bytes.size(); i += 4) {
    // With colour multiplied by alpha, a pixel of alpha 100 could hold no more than 100 of red and
    // would miss the 180 asked for here.
    if (glyph.bytes[i + 3] > 30 && glyph.bytes[i + 3] < 200 && glyph.bytes[i] > 180) bright_edge = true;
  }
  EXPECT_TRUE(bright_edge);
}

TEST_F(RasterizeTest, EmojiFlagOnAFontWithoutColourGivesBlackCoverage) {
  auto p = params("IBM Plex Sans", U'A');
  // Set by hand on a font that has only outlines: the output format follows the flag, not the
  // font.
  p.is_emoji = true;
  auto mono = params("IBM Plex Sans", U'A');
  auto glyph = raster(p);
  auto coverage = raster(mono);
  ASSERT_EQ(glyph.bytes.size(), coverage.bytes.size() * 4);
  for (std::size_t i = 0; i < coverage.bytes.size(); ++i) {
    ASSERT_EQ(glyph.bytes[i * 4 + 0], 0);
    ASSERT_EQ(glyph.bytes[i * 4 + 1], 0);
    ASSERT_EQ(glyph.bytes[i * 4 + 2], 0);
    // Coverage moves unchanged into alpha: byte 5 of the plain bitmap is byte 23 here.
    ASSERT_EQ(glyph.bytes[i * 4 + 3], coverage.bytes[i]);
  }
}

}  // namespace
}  // namespace zazi
