/*
 * Builds scene primitives from plain floats and paints small bitmaps in memory. The geometry
 * helpers feed the primitive builders, which fill in a default-constructed value and return it.
 * Sprites take more steps: a bitmap and its key can come from here, but the caller has to supply
 * the atlas tile that the sprite builder takes. No helper keeps state between calls.
 */
#pragma once
// Scene-building helpers shared by the renderer's tests and benchmark: primitives with a whole-frame
// mask unless one is given, and synthetic glyph and image bitmaps (real glyphs come from the text
// system, which these tests do not need).
#include <cmath>
#include <cstdint>
#include <vector>

#include "zazi/scene/scene.h"

namespace zazi::test_scenes {

inline ScaledBounds rect(float x, float y, float w, float h) {
  return {{ScaledPixels(x), ScaledPixels(y)}, {ScaledPixels(w), ScaledPixels(h)}};
}
// Spans -1,000,000 to 1,000,000 on both axes, so primitives that start left of or above the frame
// are not cut by the mask either.
inline ContentMask everything() { return {rect(-1e6f, -1e6f, 2e6f, 2e6f)}; }
inline Hsla rgb(float r, float g, float b, float a = 1.0f) { return color::rgba_to_hsla(color::Rgba{r, g, b, a}); }
// Initialisation is positional, clockwise from the top left, so the order here must match the
// fields.
inline ScaledCorners corners(float tl, float tr, float br, float bl) {
  return {ScaledPixels(tl), ScaledPixels(tr), ScaledPixels(br), ScaledPixels(bl)};
}
inline ScaledEdges edges(float top, float right, float bottom, float left) {
  return {ScaledPixels(top), ScaledPixels(right), ScaledPixels(bottom), ScaledPixels(left)};
}

inline Quad quad(ScaledBounds bounds, Hsla fill, ContentMask mask = everything()) {
  Quad q;
  q.bounds = bounds;
  q.content_mask = mask;
  q.fill = background_solid(fill);
  return q;
}

inline Shadow shadow(ScaledBounds element, float blur, float spread, float dx, float dy, Hsla color, float radius,
                     bool inset = false, ContentMask mask = everything()) {
  Shadow s;
  s.inset = inset ? 1 : 0;
  s.blur_radius = blur;
  s.element_bounds = element;
  s.element_corner_radii = corners(radius, radius, radius, radius);
  // Spread enlarges a drop shadow but shrinks an inset one. With an element at x 10, 100 wide,
  // spread 5 and dx 2, the drop shadow starts at 7 and is 110 wide; the inset one starts at 17 and
  // is 90 wide. Blur is not added to these bounds.
  float grow = inset ? -spread : spread;
  s.bounds = rect(element.origin.x.value + dx - grow, element.origin.y.value + dy - grow,
                  element.size.width.value + 2 * grow, element.size.height.value + 2 * grow);
  // The radius changes by the same amount as the edges. An inset spread of 5 on a radius of 3
  // would give -2, hence the clamp to 0.
  float r = std::max(radius + grow, 0.0f);
  s.corner_radii = corners(r, r, r, r);
  s.content_mask = mask;
  s.color = color;
  return s;
}

inline Underline underline(ScaledBounds bounds, Hsla color, float thickness, bool wavy, ContentMask mask = everything()) {
  Underline u;
  u.bounds = bounds;
  u.content_mask = mask;
  u.color = color;
  u.thickness = thickness;
  u.wavy = wavy ? 1 : 0;
  return u;
}

// A filled polygon as a triangle fan (flat triangles carry st = (0, 1)).
inline Path polygon(const std::vector<std::pair<float, float>>& points, Background fill, ContentMask mask = everything()) {
  Path path;
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (auto [x, y] : points) {
    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
  }
  auto vertex = [](std::pair<float, float> p) {
    return PathVertex{{ScaledPixels(p.first), ScaledPixels(p.second)}, {ScaledPixels(0.0f), ScaledPixels(1.0f)}};
  };
  // Five points give three triangles, so nine vertices; fewer than three give none. Comparing i +
  // 1 avoids the unsigned wrap of size() - 1 on an empty list.
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    path.vertices.push_back(vertex(points[0]));
    path.vertices.push_back(vertex(points[i]));
    path.vertices.push_back(vertex(points[i + 1]));
  }
  path.bounds = rect(left, top, right - left, bottom - top);
  path.content_mask = mask;
  path.color = fill;
  return path;
}

// Coverage of a ring glyph whose centre sits `offset_x` of a pixel right of the tile's centre: what a
// rasteriser gives for one subpixel variant.
inline std::vector<std::uint8_t> ring_glyph(int size, float offset_x) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size * size));
  const float c = size * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float coverage = 0;
      // Sixteen samples per pixel soften the edges: eight hits add up to 0.5, which is stored as
      // 128.
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          float px = x + (sx + 0.5f) / 4 - c - offset_x;
          float py = y + (sy + 0.5f) / 4 - c;
          float d = std::sqrt(px * px + py * py);
          // At size 16 the ring lies between radii 4 and 6.72.
          coverage += (d < size * 0.42f && d > size * 0.25f) ? 1.0f / 16 : 0.0f;
        }
      }
      bytes[static_cast<std::size_t>(y * size + x)] = static_cast<std::uint8_t>(std::lround(coverage * 255));
    }
  }
  return bytes;
}

// A straight-alpha RGBA face: yellow disc, dark eyes and mouth, transparent outside.
inline std::vector<std::uint8_t> face_image(int size) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size * size * 4));
  const float c = size * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float px = x + 0.5f - c, py = y + 0.5f - c;
      float d = std::sqrt(px * px + py * py);
      std::uint8_t* p = &bytes[static_cast<std::size_t>((y * size + x) * 4)];
      // Pixels outside the disc keep the yellow under alpha 0, so interpolating straight-alpha
      // texels across the rim does not darken it.
      float r = 250, g = 200, b = 40, a = d < size * 0.45f ? 255 : 0;
      // Rows run downwards, so adding to py puts the eyes above the centre: at size 100 they sit
      // at (35, 38) and (65, 38), with the mouth between 58 and 70.
      float eye_l = std::hypot(px + size * 0.15f, py + size * 0.12f), eye_r = std::hypot(px - size * 0.15f, py + size * 0.12f);
      bool mouth = py > size * 0.08f && py < size * 0.2f && std::fabs(px) < size * 0.2f;
      if (a > 0 && (eye_l < size * 0.07f || eye_r < size * 0.07f || mouth)) r = 60, g = 30, b = 10;
      p[0] = static_cast<std::uint8_t>(r), p[1] = static_cast<std::uint8_t>(g), p[2] = static_cast<std::uint8_t>(b);
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
  return bytes;
}

// A 4-colour checked image, opaque, for image sprites.
inline std::vector<std::uint8_t> checker_image(int width, int height, int cell) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The factor 2 shifts alternate rows by two colours, 0 1 2 3 and then 2 3 0 1, so cells that
      // share an edge differ. The cell size must not be zero.
      int k = ((x / cell) + 2 * (y / cell)) % 4;
      const std::uint8_t colors[4][3] = {{220, 40, 40}, {40, 160, 60}, {40, 80, 220}, {240, 240, 240}};
      std::uint8_t* p = &bytes[static_cast<std::size_t>((y * width + x) * 4)];
      p[0] = colors[k][0], p[1] = colors[k][1], p[2] = colors[k][2], p[3] = 255;
    }
  }
  return bytes;
}

inline MonochromeSprite mono_sprite(ScaledBounds bounds, Hsla color, const AtlasTile& tile, ContentMask mask = everything()) {
  MonochromeSprite s;
  s.bounds = bounds;
  s.content_mask = mask;
  s.color = color;
  s.tile = tile;
  return s;
}

inline PolychromeSprite poly_sprite(ScaledBounds bounds, const AtlasTile& tile, float radius = 0, float opacity = 1,
                                    bool grayscale = false, ContentMask mask = everything()) {
  PolychromeSprite s;
  s.bounds = bounds;
  s.content_mask = mask;
  s.corner_radii = corners(radius, radius, radius, radius);
  s.tile = tile;
  s.opacity = opacity;
  s.grayscale = grayscale ? 1 : 0;
  return s;
}

// Font and size are fixed, so only glyph, emoji and variant tell keys apart; bitmaps of one glyph
// drawn at different offsets need different variants.
inline AtlasKey glyph_key(std::uint32_t glyph, bool emoji = false, std::uint8_t variant = 0) {
  GlyphRasterParams params;
  params.font_id = FontId{1};
  params.glyph_id = glyph;
  params.font_size = 16;
  params.subpixel_variant = {variant, 0};
  params.is_emoji = emoji;
  return AtlasGlyphKey{params};
}

inline AtlasKey image_key(std::uint64_t id) { return AtlasImageKey{id, 0}; }

}  // namespace zazi::test_scenes
