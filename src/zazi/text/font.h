#pragma once
// Font descriptions and the values the platform text system hands back: metrics in design units,
// shaped glyphs and the laid-out line.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "geometry/geometry.h"
#include "xstd/shared_string.h"
#include "xstd/small_vector.h"
#include "zazi/scene/atlas.h"
#include "zazi/app/value_forms.h"

namespace zazi {

using geometry::Pixels;
using GlyphId = std::uint32_t;

// A font of the given family, regular weight, normal style, no features or fallbacks.
Font font(xstd::SharedString family);
// A shared feature list and a shared fallback list.
std::shared_ptr<const std::vector<FontFeature>> font_features(std::vector<FontFeature> features);
std::shared_ptr<const std::vector<xstd::SharedString>> font_fallbacks(std::vector<xstd::SharedString> families);

// Design units; descent is negative below the baseline.
struct FontMetrics {
  std::uint32_t units_per_em = 0;
  float ascent = 0;
  float descent = 0;
  float line_gap = 0;
  float underline_position = 0;
  float underline_thickness = 0;
  float cap_height = 0;
  float x_height = 0;
  geometry::Bounds<float> bounding_box;
  friend bool operator==(const FontMetrics&, const FontMetrics&) = default;
};

// What the platform needs to lay one stretch of a line out.
struct LineLayoutRun {
  std::size_t len = 0;
  FontId font_id;
  Pixels font_size;
  Pixels line_height;
  friend bool operator==(const LineLayoutRun&, const LineLayoutRun&) = default;
};

struct ShapedGlyph {
  GlyphId id = 0;
  geometry::Point<Pixels> position;  // relative to the line's origin on the baseline, y downwards
  std::size_t utf8_ix = 0;           // first byte of the glyph's cluster
  bool is_emoji = false;             // drawn as a colour sprite
  friend bool operator==(const ShapedGlyph&, const ShapedGlyph&) = default;
};

// One run of a laid-out line: glyphs of one font, or the room kept for an inline element.
struct GlyphRun {
  enum class Kind : std::uint8_t { Glyphs, Element };
  Kind kind = Kind::Glyphs;
  std::vector<ShapedGlyph> glyphs;  // visual order
  std::size_t run_ix = 0;
  FontId font_id;
  std::size_t utf8_ix = 0;  // first byte covered (for right-to-left runs the lowest byte)
  std::size_t len = 0;      // bytes covered
  Pixels font_size;
  Pixels ascent;
  Pixels descent;  // positive distance below the baseline
  Pixels line_height;
  Pixels x;
  Pixels width;
  // Element runs only.
  Pixels y;
  Pixels height;

  bool is_element() const { return kind == Kind::Element; }
  Pixels end_x() const { return x + width; }
};

struct LineLayout {
  xstd::SmallVector<GlyphRun, 4> runs;
  std::size_t len = 0;
  Pixels width;
  Pixels height;  // the line height
};

// How a glyph is rasterised: the atlas key of its bitmap.
using RenderGlyphParams = GlyphRasterParams;

struct RasterizedGlyph {
  geometry::Size<DevicePixels> size;
  // Monochrome: one coverage byte per pixel. Emoji: four bytes per pixel, R, G, B, A, straight alpha.
  std::vector<std::uint8_t> bytes;
};

}  // namespace zazi

template <>
struct std::hash<zazi::Font> {
  std::size_t operator()(const zazi::Font& font) const noexcept;
};
