#pragma once
// Painting line boxes into a frame's scene: glyphs as atlas sprites (monochrome tinted, emoji in
// colour), with the style runs' backgrounds, underlines and strikethroughs, aligned in the available
// width and truncated with an ellipsis.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"
#include "zazi/scene/scene.h"
#include "zazi/text/line_box.h"
#include "zazi/text/text_system.h"

namespace zazi {

// What painting text needs of the window: its scene and atlas, the text system, the window's line
// box cache (for ellipses), the scale factor and the current content mask (device pixels).
// A glyph's raster bounds depend only on its parameters, and its tile stays its tile while the atlas
// keeps its generation; a window keeps both across frames in one table, since asking the rasteriser
// and the atlas again for every glyph of every frame showed up in profiles of text-heavy views.
struct GlyphCache {
  struct Entry {
    geometry::Bounds<DevicePixels> raster_bounds;
    std::optional<AtlasTile> tile;  // none until the atlas gave one in `generation`
  };
  // The atlas and generation the kept tiles came from; another one drops them all.
  const PlatformAtlas* atlas = nullptr;
  std::uint64_t generation = 0;
  // Only ever grows: the entries found last point into it.
  std::unordered_map<GlyphRasterParams, Entry> entries;

  // The entries found last, a slot by glyph and position: a text repeats its letters, so most
  // lookups end in a slot instead of hashing the whole key. The slots are made at the first
  // lookup (a painter's cache of its own seldom sees one); a copied or moved cache starts without
  // them, since the ones it came with point at the other cache's entries.
  class Recent {
   public:
    Recent() = default;
    Recent(const Recent&) {}
    Recent& operator=(const Recent&) {
      slots_.reset();
      return *this;
    }
    Entry* find(const GlyphRasterParams& params) const {
      if (!slots_) return nullptr;
      const Slot& slot = (*slots_)[index(params)];
      return slot.entry && slot.params == params ? slot.entry : nullptr;
    }
    void keep(const GlyphRasterParams& params, Entry* entry) {
      if (!slots_) slots_ = std::make_unique<Slots>();
      (*slots_)[index(params)] = {params, entry};
    }
    // The slot a key is kept in; keys of other glyphs share it.
    static std::size_t index(const GlyphRasterParams& p) {
      const std::size_t face = static_cast<std::size_t>(p.font_id.value * 0x9e3779b97f4a7c15ull >> 54);
      return (face ^ (std::size_t{p.glyph_id} * 4 + p.subpixel_variant.x)) % kSlots;
    }

   private:
    struct Slot {
      GlyphRasterParams params;
      Entry* entry = nullptr;
    };
    // A thousand slots hold the letters of a few faces at their four subpixel positions.
    static constexpr std::size_t kSlots = 1024;
    using Slots = std::array<Slot, kSlots>;
    std::unique_ptr<Slots> slots_;
  };
  Recent recent;
};

class TextPainter {
 public:
  // Without a glyph cache of the caller's, the painter keeps its own for its lifetime.
  TextPainter(Scene& scene, PlatformAtlas& atlas, TextSystem& text_system, LineBoxStateCache& cache, float scale_factor,
              GlyphCache* glyphs = nullptr)
      : scene_(scene),
        atlas_(atlas),
        text_system_(text_system),
        cache_(cache),
        scale_factor_(scale_factor),
        glyphs_(glyphs) {}

  // Device pixels; everything by default.
  ContentMask content_mask{{{Pixels(-1e9f), Pixels(-1e9f)}, {Pixels(2e9f), Pixels(2e9f)}}};

  float scale_factor() const { return scale_factor_; }
  TextSystem& text_system() { return text_system_; }
  LineBoxStateCache& cache() { return cache_; }
  Scene& scene() { return scene_; }

  // A glyph at a baseline origin (logical pixels), tinted with the colour.
  tl::expected<void, Error> paint_glyph(geometry::Point<Pixels> origin, FontId font_id, GlyphId glyph_id,
                                        Pixels font_size, Hsla color);
  // A colour glyph at a baseline origin, untinted.
  tl::expected<void, Error> paint_emoji(geometry::Point<Pixels> origin, FontId font_id, GlyphId glyph_id,
                                        Pixels font_size);
  void paint_quad(const geometry::Bounds<Pixels>& bounds, Hsla color);
  void paint_underline(geometry::Point<Pixels> origin, Pixels width, Pixels thickness, Hsla color, bool wavy);

 private:
  struct PlacedTile {
    ScaledBounds bounds;
    AtlasTile tile;
  };
  // The glyph's tile and where its sprite goes; none for a glyph without pixels.
  tl::expected<std::optional<PlacedTile>, Error> place(geometry::Point<Pixels> origin, FontId font_id, GlyphId glyph_id,
                                                       Pixels font_size, bool emoji);
  // The glyph's entry, its raster bounds known; null after an error (set in `error`).
  GlyphCache::Entry* entry(const RenderGlyphParams& params, Error& error);
  tl::expected<std::optional<AtlasTile>, Error> tile(const RenderGlyphParams& params, GlyphCache::Entry& entry);
  ScaledBounds scaled(const geometry::Bounds<Pixels>& b) const;

  Scene& scene_;
  PlatformAtlas& atlas_;
  TextSystem& text_system_;
  LineBoxStateCache& cache_;
  float scale_factor_;
  // Chosen where it is used, so that a painter moved with a cache of its own reads its own.
  GlyphCache& glyphs() { return glyphs_ ? *glyphs_ : own_glyphs_; }
  GlyphCache own_glyphs_;
  GlyphCache* glyphs_;
};

struct LineBoxPaint {
  Pixels available_width;
  std::optional<Pixels> ellipsis_width;  // measured width of the ellipsis text
  std::optional<std::pair<std::size_t, std::size_t>> visible_segments;  // half-open
  TextAlign align = TextAlign::Left;
  std::optional<xstd::SharedString> ellipsis;
};

// Paints one line box with its top-left corner at origin; the first paint error ends it.
tl::expected<void, Error> line_box_paint(TextPainter& painter, const LineBox& box, geometry::Point<Pixels> origin,
                                         const LineBoxPaint& options);

// For each segment wider than `width`, how many of its glyphs are drawn before the ellipsis takes
// the next one's place (none for the others); empty, so that nothing is cut, without an ellipsis.
std::vector<std::optional<std::size_t>> compute_segment_truncate_ixes(const LineBoxState& state,
                                                                      std::optional<Pixels> ellipsis_width,
                                                                      Pixels width);

// The glyphs of a visual line whose right edge (the next glyph's x, or the run's end for a run's last
// glyph), measured from the line's start, is within the limit.
std::size_t segment_count_fitting_glyphs(const LineBoxState& state, std::size_t segment, Pixels limit);

}  // namespace zazi
