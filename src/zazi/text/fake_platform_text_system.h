/*
 * Answers from fixed values: a font's id is its position in the sorted family set, all fonts share
 * one set of metrics, and bounds and advances are zero, so text code runs without real fonts. The
 * two public counters record how often the code under test reached the platform.
 */
#pragma once
// For tests: a platform text system that knows only the families it is given and counts lookups.
#include <map>
#include <set>
#include <string>

#include "zazi/text/platform_text_system.h"

namespace zazi {

class FakePlatformTextSystem : public PlatformTextSystem {
 public:
  explicit FakePlatformTextSystem(std::set<std::string> families) : families_(std::move(families)) {}
  std::map<std::string, int> lookups;  // family → platform calls

  tl::expected<void, Error> add_fonts(std::vector<FontData>) override { return {}; }
  std::vector<std::string> all_font_names() override { return {families_.begin(), families_.end()}; }
  tl::expected<FontId, Error> font_id(const Font& font) override {
    // Counted before the check, so a family that is not installed is recorded too.
    lookups[font.family.str()]++;
    if (!families_.count(font.family.str())) return tl::unexpected(Error(font.family.str() + " is not installed"));
    // Families {A, B} give A the id 0 and B the id 1.
    return FontId{static_cast<std::uint64_t>(std::distance(families_.begin(), families_.find(font.family.str())))};
  }
  FontMetrics font_metrics(FontId) override {
    metrics_calls++;
    FontMetrics m;
    m.units_per_em = 1000;
    m.bounding_box = {{-100, -200}, {1000, 1200}};
    return m;
  }
  tl::expected<geometry::Bounds<float>, Error> typographic_bounds(FontId, GlyphId) override { return {}; }
  tl::expected<geometry::Size<float>, Error> advance(FontId, GlyphId) override { return {}; }
  std::optional<GlyphId> glyph_for_char(FontId, char32_t) override { return 0; }
  // Zero-sized bounds make TextPainter::place stop before rasterize_glyph, which here can only
  // fail.
  tl::expected<geometry::Bounds<DevicePixels>, Error> glyph_raster_bounds(const RenderGlyphParams&) override { return {}; }
  tl::expected<RasterizedGlyph, Error> rasterize_glyph(const RenderGlyphParams&, const geometry::Bounds<DevicePixels>&) override {
    return tl::unexpected(Error("glyph bounds are empty"));
  }
  LineLayout layout_line(std::string_view, std::span<const LineLayoutRun>) override { return {}; }
  int metrics_calls = 0;

 private:
  std::set<std::string> families_;
};

}  // namespace zazi
