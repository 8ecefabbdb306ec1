// Golden frames: one small scene per primitive kind and per hard case, drawn offscreen and compared
// with the committed PNGs under tests/golden/ (tests/golden/rewrite regenerates them on request).
#include <gtest/gtest.h>

#include <functional>

#include "zazi/renderer/golden_test_support.h"
#include "zazi/renderer/test_scenes.h"

namespace zazi {
namespace {

using namespace test_scenes;

constexpr int kTolerance = 2;

struct GoldenCase {
  const char* name;
  DeviceSize size;
  std::function<void(PlatformAtlas&, Scene&)> paint;
};

AtlasTile insert(PlatformAtlas& atlas, const AtlasKey& key, int w, int h, std::vector<std::uint8_t> bytes) {
  auto tile = atlas.get_or_insert_with(key, [&] {
    return AtlasFillResult(AtlasFill::owning({DevicePixels(w), DevicePixels(h)}, std::move(bytes)));
  });
  EXPECT_TRUE(tile.has_value() && tile->has_value());
  return tile && *tile ? **tile : AtlasTile{};
}

Quad bordered(ScaledBounds bounds, Hsla fill, Hsla border, ScaledCorners radii, ScaledEdges widths, bool dashed = false) {
  Quad q = quad(bounds, fill);
  q.border_color = border;
  q.corner_radii = radii;
  q.border_widths = widths;
  q.border_style = dashed ? BorderStyle::Dashed : BorderStyle::Solid;
  return q;
}

const ContentMask kClip{rect(8, 8, 40, 24)};

const GoldenCase kCases[] = {
    {"quads", {64, 48},
     [](PlatformAtlas&, Scene& s) {
       s.insert_primitive(quad(rect(0, 0, 64, 48), rgb(1, 1, 1)));
       s.insert_primitive(quad(rect(4, 4, 24, 16), rgb(0.9f, 0.2f, 0.2f)));
       s.insert_primitive(quad(rect(32.5f, 4.5f, 24, 16), rgb(0.2f, 0.6f, 0.3f)));  // half-pixel edges
       s.insert_primitive(quad(rect(4, 26, 56, 18), rgb(0.2f, 0.3f, 0.9f)));
     }},
    {"corners_and_borders", {96, 64},
     [](PlatformAtlas&, Scene& s) {
       s.insert_primitive(quad(rect(0, 0, 96, 64), rgb(0.95f, 0.95f, 0.9f)));
       s.insert_primitive(bordered(rect(4, 4, 40, 40), rgb(0.3f, 0.6f, 0.9f), rgb(0.1f, 0.1f, 0.3f),
                                   corners(0, 8, 16, 4), edges(1, 2, 4, 6)));
       s.insert_primitive(bordered(rect(50, 4, 40, 26), rgb(1, 1, 1, 0), rgb(0.8f, 0.2f, 0.2f), corners(6, 6, 6, 6),
                                   edges(2, 2, 2, 2), /*dashed=*/true));
       s.insert_primitive(bordered(rect(50, 36, 40, 24), rgb(0.9f, 0.8f, 0.2f), rgb(0, 0, 0, 0.6f),
                                   corners(12, 0, 12, 0), edges(3, 0, 3, 0)));
     }},
    {"shadows", {96, 64},
     [](PlatformAtlas&, Scene& s) {
       s.insert_primitive(quad(rect(0, 0, 96, 64), rgb(1, 1, 1)));
       s.insert_primitive(shadow(rect(10, 10, 28, 28), 8, 2, 3, 4, rgb(0, 0, 0, 0.6f), 6));
       s.insert_primitive(quad(rect(10, 10, 28, 28), rgb(0.9f, 0.9f, 1)));
       s.insert_primitive(shadow(rect(56, 14, 28, 28), 0, 4, 0, 0, rgb(0.8f, 0.1f, 0.1f, 0.8f), 0));
       s.insert_primitive(quad(rect(56, 14, 28, 28), rgb(1, 1, 1)));
       s.insert_primitive(shadow(rect(20, 46, 60, 14), 4, 1, 2, 2, rgb(0, 0, 0.4f, 0.7f), 4, /*inset=*/true));
     }},
    {"translucent_overlap", {64, 48},
     [](PlatformAtlas&, Scene& s) {
       s.insert_primitive(quad(rect(4, 4, 32, 28), rgb(1, 0, 0, 0.5f)));
       s.insert_primitive(quad(rect(16, 12, 32, 28), rgb(0, 1, 0, 0.5f)));
       s.insert_primitive(quad(rect(28, 16, 32, 28), rgb(0, 0, 1, 0.5f)));
     }},
    {"gradients", {96, 48},
     [](PlatformAtlas&, Scene& s) {
       LinearGradientFill srgb{90, ColorSpace::Srgb, {ColorStop{0, rgb(1, 0, 0)}, ColorStop{1, rgb(0, 0, 1)}}};
       LinearGradientFill oklab{180, ColorSpace::Oklab, {ColorStop{0.2f, rgb(1, 1, 0)}, ColorStop{0.8f, rgb(0, 0, 1)}}};
       RadialGradientFill radial{ColorSpace::Srgb, {ColorStop{0, rgb(1, 1, 1)}, ColorStop{1, rgb(0, 0.5f, 0)}}, RadialShape::Circle};
       Quad a = quad(rect(2, 2, 44, 20), rgb(0, 0, 0));
       a.fill = background_linear(srgb);
       Quad b = quad(rect(50, 2, 44, 20), rgb(0, 0, 0));
       b.fill = background_linear(oklab);
       Quad c = quad(rect(2, 26, 44, 20), rgb(0, 0, 0));
       c.fill = background_radial(radial);
       c.corner_radii = corners(10, 10, 10, 10);
       Quad d = quad(rect(50, 26, 44, 20), rgb(0, 0, 0));
       d.fill = background_slash_pattern(rgb(0.3f, 0.3f, 0.3f), 3);
       for (const Quad& q : {a, b, c, d}) s.insert_primitive(q);
     }},
    {"underlines", {64, 32},
     [](PlatformAtlas&, Scene& s) {
       s.insert_primitive(quad(rect(0, 0, 64, 32), rgb(1, 1, 1)));
       s.insert_primitive(underline(rect(4, 6, 56, 1), rgb(0, 0, 0), 1, false));
       s.insert_primitive(underline(rect(4, 12, 56, 2), rgb(0.1f, 0.3f, 0.8f), 2, false));
       s.insert_primitive(underline(rect(4, 20, 56, 6), rgb(0.9f, 0.1f, 0.1f), 1.5f, true));
     }},
    {"paths_msaa", {64, 64},
     [](PlatformAtlas&, Scene& s) {
       s.insert_primitive(quad(rect(0, 0, 64, 64), rgb(1, 1, 1)));
       std::vector<std::pair<float, float>> star;
       for (int i = 0; i < 10; ++i) {
         float angle = static_cast<float>(i) * 0.6283185f - 1.5707963f;
         float radius = i % 2 == 0 ? 26.0f : 11.0f;
         star.emplace_back(32 + radius * std::cos(angle), 34 + radius * std::sin(angle));
       }
       // A fan from the centre keeps the concave star's triangles inside it.
       star.insert(star.begin(), {32.0f, 34.0f});
       star.push_back(star[1]);
       s.insert_primitive(polygon(star, background_solid(rgb(0.9f, 0.6f, 0.1f))));
       s.insert_primitive(polygon({{4, 60}, {30, 40}, {40, 62}}, background_solid(rgb(0.2f, 0.2f, 0.8f, 0.6f))));
     }},
    {"glyphs_fractional", {64, 32},
     [](PlatformAtlas& atlas, Scene& s) {
       s.insert_primitive(quad(rect(0, 0, 64, 32), rgb(1, 1, 1)));
       s.push_layer(rect(0, 0, 64, 32));
       for (int variant = 0; variant < 4; ++variant) {
         float offset = static_cast<float>(variant) * 0.25f;
         AtlasTile tile = insert(atlas, glyph_key(40, false, static_cast<std::uint8_t>(variant)), 12, 12, ring_glyph(12, offset));
         s.insert_primitive(mono_sprite(rect(2.0f + 15.0f * static_cast<float>(variant), 2, 12, 12), rgb(0, 0, 0), tile));
         s.insert_primitive(mono_sprite(rect(2.0f + 15.0f * static_cast<float>(variant), 17, 12, 12), rgb(0.8f, 0.1f, 0.1f), tile));
       }
       s.pop_layer();
     }},
    {"emoji", {48, 32},
     [](PlatformAtlas& atlas, Scene& s) {
       AtlasTile tile = insert(atlas, glyph_key(1, /*emoji=*/true), 20, 20, face_image(20));
       s.insert_primitive(poly_sprite(rect(2, 6, 20, 20), tile));
       s.insert_primitive(poly_sprite(rect(26, 6, 20, 20), tile, 0, 1, /*grayscale=*/true));
     }},
    {"image_sprite", {48, 48},
     [](PlatformAtlas& atlas, Scene& s) {
       s.insert_primitive(quad(rect(0, 0, 48, 48), rgb(0, 0, 0)));
       AtlasTile tile = insert(atlas, image_key(9), 32, 32, checker_image(32, 32, 8));
       s.insert_primitive(poly_sprite(rect(4, 4, 32, 32), tile, 8));
       s.insert_primitive(poly_sprite(rect(20, 20, 24, 24), tile, 0, 0.5f));
     }},
    {"content_masks", {64, 40},
     [](PlatformAtlas& atlas, Scene& s) {
       s.insert_primitive(quad(rect(0, 0, 64, 40), rgb(1, 1, 1)));
       s.insert_primitive(quad(rect(0, 0, 30, 30), rgb(0.3f, 0.6f, 0.9f), kClip));
       s.insert_primitive(shadow(rect(36, 2, 20, 20), 6, 0, 0, 0, rgb(0, 0, 0, 0.8f), 0, false, kClip));
       s.insert_primitive(underline(rect(2, 26, 60, 4), rgb(0.9f, 0.1f, 0.1f), 2, true, kClip));
       Path triangle = polygon({{30, 0}, {64, 40}, {20, 40}}, background_solid(rgb(0.1f, 0.7f, 0.2f, 0.7f)), kClip);
       s.insert_primitive(triangle);
       AtlasTile glyph = insert(atlas, glyph_key(2), 12, 12, ring_glyph(12, 0));
       s.insert_primitive(mono_sprite(rect(2, 2, 12, 12), rgb(0, 0, 0), glyph, kClip));
       AtlasTile image = insert(atlas, image_key(3), 16, 16, checker_image(16, 16, 4));
       s.insert_primitive(poly_sprite(rect(40, 24, 16, 16), image, 0, 1, false, kClip));
     }},
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesTheCommittedFrame) {
  const GoldenCase& c = GetParam();
  auto checked = check_golden_scene(c.name, c.size, kTolerance, c.paint);
  EXPECT_TRUE(checked.has_value()) << checked.error().message();
}

INSTANTIATE_TEST_SUITE_P(Frames, Golden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zazi
