#pragma once
// The platform's text system: fonts loaded from memory or found on the system, font ids, metrics,
// glyph lookup, line layout and glyph rasterisation. Every operation may be called from any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"
#include "zazi/text/font.h"

namespace zazi {

// One font file image: bytes that live as long as the program (embedded data), or an owned copy.
struct FontData {
  std::variant<std::span<const std::uint8_t>, std::vector<std::uint8_t>> bytes;

  static FontData borrowed(std::span<const std::uint8_t> bytes) { return FontData{bytes}; }
  static FontData owned(std::vector<std::uint8_t> bytes) { return FontData{std::move(bytes)}; }
  std::span<const std::uint8_t> view() const;
};

class PlatformTextSystem {
 public:
  virtual ~PlatformTextSystem() = default;

  // Adds font files (TrueType, OpenType, WOFF, WOFF2). Either all are added or, at the first file
  // that cannot be read, none of this call's files are and the error names it.
  virtual tl::expected<void, Error> add_fonts(std::vector<FontData> fonts) = 0;
  // Family names of the system's fonts, then those of the added fonts.
  virtual std::vector<std::string> all_font_names() = 0;
  // The id of the face that best matches the description; equal descriptions give the same id.
  // A family found nowhere gets the UI font (logged once); an error only when no font exists at all.
  virtual tl::expected<FontId, Error> font_id(const Font& font) = 0;
  virtual FontMetrics font_metrics(FontId font_id) = 0;
  // Design units, y upwards.
  virtual tl::expected<geometry::Bounds<float>, Error> typographic_bounds(FontId font_id, GlyphId glyph_id) = 0;
  // Design units; the height is always 0.
  virtual tl::expected<geometry::Size<float>, Error> advance(FontId font_id, GlyphId glyph_id) = 0;
  // Glyph 0 (the font's missing glyph) when the font lacks the character.
  virtual std::optional<GlyphId> glyph_for_char(FontId font_id, char32_t ch) = 0;
  // Device pixels relative to the glyph origin, y downwards; all zero for a glyph without pixels.
  virtual tl::expected<geometry::Bounds<DevicePixels>, Error> glyph_raster_bounds(const RenderGlyphParams& params) = 0;
  // The bitmap for bounds given by glyph_raster_bounds; "glyph bounds are empty" for empty bounds.
  virtual tl::expected<RasterizedGlyph, Error> rasterize_glyph(const RenderGlyphParams& params,
                                                              const geometry::Bounds<DevicePixels>& raster_bounds) = 0;
  // Shapes one line (no "\n") whose runs follow each other from the start of the text. Glyph runs
  // come in visual order with characters the fonts lack taken from fallback fonts.
  virtual LineLayout layout_line(std::string_view text, std::span<const LineLayoutRun> runs) = 0;
};

// The FreeType, HarfBuzz and fontconfig text system.
tl::expected<std::shared_ptr<PlatformTextSystem>, Error> linux_text_system_new();

}  // namespace zazi
