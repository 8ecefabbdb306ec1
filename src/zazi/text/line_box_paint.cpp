/*
 * Paints a LineBox into the scene: skips rows outside the mask, truncates rows that are too wide,
 * and emits glyph sprites, backgrounds and lines. line_box_paint works in logical pixels and
 * scales to device pixels to compare with the content mask. A painted glyph goes through place,
 * which asks entry for its raster bounds and tile for its atlas tile; both share the GlyphCache,
 * and entry must run first. The number of glyphs to keep per row is computed beforehand and
 * matched against a count made while painting, so both must walk the same glyphs in the same
 * order.
 */
#include "zazi/text/line_box_paint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "xlog/log.h"
#include "zazi/text/long_line.h"

namespace zazi {

namespace {

constexpr std::string_view kTarget = "zazi::line::line_box::line_box";
constexpr float kSubpixelVariants = 4.0f;

// Index of the style run that holds a byte (the last one past the end) and where that run starts;
// none without style runs.
std::optional<std::size_t> style_run_at(const LineBox& box, std::size_t utf8_ix, std::size_t& run_start) {
  std::size_t start = 0;
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < box.line_style_runs.size(); ++i) {
    const auto& r = box.line_style_runs[i];
    if (r.len == 0) continue;
    // Set for each non-empty run, so it also fits the last run returned past the end: with lengths
    // 3, 0 and 4, byte 3 gives index 2 and start 3, and so does byte 9.
    run_start = start;
    if (utf8_ix < start + r.len) return i;
    start += r.len;
    last = i;
  }
  return last;
}

// style_run_at glyph by glyph: glyphs mostly follow the text, so the run found last is tried first.
class StyleRunCursor {
 public:
  explicit StyleRunCursor(const LineBox& box) : box_(box) {}
  std::optional<std::size_t> at(std::size_t utf8_ix) {
    // Right-to-left glyphs step back through the text, so leaving the run on either side falls
    // back to a search from the first run.
    if (found_ && utf8_ix >= start_ && utf8_ix < start_ + box_.line_style_runs[*found_].len) return found_;
    found_ = style_run_at(box_, utf8_ix, start_);
    return found_;
  }

 private:
  const LineBox& box_;
  std::optional<std::size_t> found_;
  std::size_t start_ = 0;
};

bool truncated_row(const std::vector<std::optional<std::size_t>>& truncate_ixes, std::size_t i) {
  // An empty list means truncation is off; otherwise it has one entry per segment.
  return !truncate_ixes.empty() && truncate_ixes[i].has_value();
}

struct VerticalMetrics {
  Pixels baseline_offset, underline_offset, strikethrough_offset;
};

VerticalMetrics vertical_metrics(const GlyphRun& run) {
  float a = run.ascent.value, d = run.descent.value, h = run.line_height.value;
  // Half of the height left over goes above the ascent: ascent 12, descent 4 and line height 24
  // give a baseline at 16, an underline at 18.472 and a strikethrough at 11, all from the row's
  // top.
  float b = (h - a - d) * 0.5f + a;
  return {Pixels(b), Pixels(b + d * 0.618f), Pixels((b + a * 0.5f) * 0.5f)};
}

}  // namespace

ScaledBounds TextPainter::scaled(const geometry::Bounds<Pixels>& b) const { return scaled_bounds(b, scale_factor_); }

GlyphCache::Entry* TextPainter::entry(const RenderGlyphParams& params, Error& error) {
  GlyphCache& known = glyphs();
  const std::uint64_t generation = atlas_.generation();
  if (known.atlas != &atlas_ || known.generation != generation) {
    // Tiles belong to one atlas in one generation, raster bounds to neither, so only the tiles are
    // dropped. recent is not cleared, because it points at these same entries.
    for (auto& [key, kept] : known.entries) kept.tile.reset();
    known.atlas = &atlas_;
    known.generation = generation;
  }
  if (GlyphCache::Entry* recent = known.recent.find(params)) return recent;
  GlyphCache::Entry* found = nullptr;
  if (auto it = known.entries.find(params); it != known.entries.end()) {
    found = &it->second;
  } else {
    auto bounds = text_system_.platform()->glyph_raster_bounds(params);
    // A failure is not kept, so the next request for the glyph asks the platform again.
    if (!bounds) {
      error = bounds.error();
      return nullptr;
    }
    found = &known.entries.emplace(params, GlyphCache::Entry{*bounds, std::nullopt}).first->second;
  }
  // recent keeps the pointer, so entries must not move its values when it grows.
  known.recent.keep(params, found);
  return found;
}

tl::expected<std::optional<AtlasTile>, Error> TextPainter::tile(const RenderGlyphParams& params, GlyphCache::Entry& entry) {
  // Relies on entry having dropped tiles of an older generation first.
  if (entry.tile) return entry.tile;
  auto platform = text_system_.platform();
  const geometry::Bounds<DevicePixels> bounds = entry.raster_bounds;
  // The platform rasterises only when the atlas calls back for pixels; its errors come out through
  // t.
  auto t = atlas_.get_or_insert_with(AtlasGlyphKey{params}, [&]() -> AtlasFillResult {
    auto glyph = platform->rasterize_glyph(params, bounds);
    if (!glyph) return tl::unexpected(glyph.error());
    return AtlasFill::owning(glyph->size, std::move(glyph->bytes));
  });
  // Kept only while the atlas is still in the generation the entry was checked against: a call
  // that dropped tiles leaves this one to the next lookup.
  if (t && *t && atlas_.generation() == glyphs().generation) entry.tile = *t;
  return t;
}

tl::expected<std::optional<TextPainter::PlacedTile>, Error> TextPainter::place(geometry::Point<Pixels> origin,
                                                                             FontId font_id, GlyphId glyph_id,
                                                                             Pixels font_size, bool emoji) {
  float x = origin.x.value * scale_factor_, y = origin.y.value * scale_factor_;
  RenderGlyphParams params;
  params.font_id = font_id;
  params.glyph_id = glyph_id;
  params.font_size = font_size.value;
  params.scale_factor = scale_factor_;
  params.is_emoji = emoji;
  // Colour glyphs are bitmaps: no subpixel positions.
  if (!emoji) params.subpixel_variant = {static_cast<std::uint8_t>(std::floor((x - std::floor(x)) * kSubpixelVariants)), 0};
  Error error;
  GlyphCache::Entry* known = entry(params, error);
  if (!known) return tl::unexpected(error);
  const geometry::Bounds<DevicePixels> bounds = known->raster_bounds;
  // A glyph without pixels, such as a space, ends here unrasterised; the empty result means
  // nothing to draw, not an error.
  if (bounds.size.width.value <= 0 || bounds.size.height.value <= 0) return std::nullopt;
  auto t = tile(params, *known);
  if (!t) return tl::unexpected(t.error());
  if (!*t) return std::nullopt;
  // The position is snapped down to whole device pixels, since for text the fraction of x is
  // already in the chosen variant. The size comes from the tile, so the bitmap is not stretched.
  ScaledBounds sprite{{Pixels(std::floor(x) + bounds.origin.x.value), Pixels(std::floor(y) + bounds.origin.y.value)},
                      {Pixels(static_cast<float>((*t)->bounds.size.width.value)),
                       Pixels(static_cast<float>((*t)->bounds.size.height.value))}};
  return PlacedTile{sprite, **t};
}

tl::expected<void, Error> TextPainter::paint_glyph(geometry::Point<Pixels> origin, FontId font_id, GlyphId glyph_id,
                                                   Pixels font_size, Hsla color) {
  auto placed = place(origin, font_id, glyph_id, font_size, false);
  if (!placed) return tl::unexpected(placed.error());
  if (!*placed) return {};
  MonochromeSprite sprite;
  sprite.bounds = (*placed)->bounds;
  sprite.content_mask = content_mask;
  sprite.color = color;
  sprite.tile = (*placed)->tile;
  scene_.insert_primitive(sprite);
  return {};
}

tl::expected<void, Error> TextPainter::paint_emoji(geometry::Point<Pixels> origin, FontId font_id, GlyphId glyph_id,
                                                   Pixels font_size) {
  auto placed = place(origin, font_id, glyph_id, font_size, true);
  if (!placed) return tl::unexpected(placed.error());
  if (!*placed) return {};
  PolychromeSprite sprite;
  sprite.bounds = (*placed)->bounds;
  sprite.content_mask = content_mask;
  sprite.tile = (*placed)->tile;
  scene_.insert_primitive(sprite);
  return {};
}

void TextPainter::paint_quad(const geometry::Bounds<Pixels>& bounds, Hsla color) {
  Quad quad;
  quad.bounds = scaled(bounds);
  quad.content_mask = content_mask;
  quad.fill = background_solid(color);
  scene_.insert_primitive(quad);
}

void TextPainter::paint_underline(geometry::Point<Pixels> origin, Pixels width, Pixels thickness, Hsla color,
                                  bool wavy) {
  Underline line;
  // A wavy line swings around its centre: three thicknesses tall.
  Pixels height = wavy ? thickness * 3.0f : thickness;
  line.bounds = scaled({origin, {width, height}});
  line.content_mask = content_mask;
  line.color = color;
  // scaled covers bounds only, so the thickness is brought to device pixels by hand.
  line.thickness = thickness.value * scale_factor_;
  line.wavy = wavy ? 1 : 0;
  scene_.insert_primitive(line);
}

std::size_t segment_count_fitting_glyphs(const LineBoxState& state, std::size_t segment, Pixels limit) {
  std::size_t count = 0;
  const SegmentGlyphs glyphs = state.segment_glyphs(segment, Pixels(0), limit);
  Pixels start_x = glyphs.origin_x;
  for (const auto& range : glyphs.ranges) {
    const GlyphRun& run = glyphs.layout->runs[range.run];
    for (std::size_t g = range.begin; g < range.end; ++g) {
      // The last glyph of a run ends where the run ends.
      Pixels right = g + 1 < run.glyphs.size() ? run.glyphs[g + 1].position.x : run.end_x();
      // Glyphs at 0, 10 and 20 in a run that ends at 30 have right edges 10, 20 and 30; a limit of
      // 25 counts 2. Hidden glyphs count too, as they do in line_box_paint.
      if (right - start_x <= limit) ++count;
    }
  }
  return count;
}

std::vector<std::optional<std::size_t>> compute_segment_truncate_ixes(const LineBoxState& state,
                                                                      std::optional<Pixels> ellipsis_width,
                                                                      Pixels width) {
  constexpr std::string_view kTruncateTarget = "zazi::line::line_box::xcompute_segment_truncate_ixes";
  const bool debug = xlog::enabled(xlog::Level::Debug, kTruncateTarget);
  if (debug) {
    XLOG_DEBUG(kTruncateTarget,
               "ellipsis_width=" + (ellipsis_width ? "Some(" + debug_string(*ellipsis_width) + ")" : std::string("None")));
  }
  std::vector<std::optional<std::size_t>> ixes;
  if (ellipsis_width) {
    ixes.reserve(state.segments.size());
    for (std::size_t i = 0; i < state.segments.size(); ++i) {
      // With width 100 and an ellipsis of 12, a row 130 wide keeps the glyphs that fit in 88; a
      // row of exactly 100 is left whole.
      if (state.segments[i].width > width) {
        ixes.emplace_back(segment_count_fitting_glyphs(state, i, width - *ellipsis_width));
      } else {
        ixes.emplace_back();
      }
    }
  }
  if (debug) {
    std::string text = "segment_truncate_ixes=[";
    for (std::size_t i = 0; i < ixes.size(); ++i) {
      if (i) text += ", ";
      text += ixes[i] ? "Some(" + std::to_string(*ixes[i]) + ")" : std::string("None");
    }
    XLOG_DEBUG(kTruncateTarget, text + "]");
  }
  return ixes;
}

tl::expected<void, Error> line_box_paint(TextPainter& painter, const LineBox& box, geometry::Point<Pixels> origin,
                                         const LineBoxPaint& options) {
  const LineBoxState& s = *box.state;
  float k = painter.scale_factor();
  // The mask is in device pixels, origin and the state in logical ones.
  ScaledBounds device{{origin.x * k, origin.y * k}, {s.width * k, s.height * k}};
  // Nothing a box paints stands above the top of its row: a box that starts below the mask paints
  // nothing (a long text in a scrolled view has most of its boxes there).
  const Pixels mask_top = painter.content_mask.bounds.origin.y;
  const Pixels mask_bottom = mask_top + painter.content_mask.bounds.size.height;
  if (device.origin.y >= mask_bottom) return {};
  ScaledBounds clipped = bounds_intersect(device, painter.content_mask.bounds);
  bool layer = clipped.size.width > Pixels(0) && clipped.size.height > Pixels(0);
  if (layer) painter.scene().push_layer(clipped);
  XLOG_DEBUG(kTarget, "line_style_runs.len=" + std::to_string(box.line_style_runs.size()));

  const std::vector<std::optional<std::size_t>> truncate_ixes =
      compute_segment_truncate_ixes(s, options.ellipsis_width, options.available_width);
  auto paint = [&]() -> tl::expected<void, Error> {
    StyleRunCursor style_runs(box);
    Pixels line_top = origin.y;
    for (std::size_t i = 0; i < s.segments.size(); ++i) {
      const Segment& seg = s.segments[i];
      Pixels top = line_top;
      // Advanced before any skip, so rows passed over still take their height.
      line_top += seg.height;
      // The pair is half-open: (1, 3) paints rows 1 and 2.
      if (options.visible_segments && (i < options.visible_segments->first || i >= options.visible_segments->second)) {
        continue;
      }
      // Rows only go down, so none after this one can be visible either.
      if (top * k >= mask_bottom) break;
      // A row wholly above the mask is skipped: its glyphs reach a font's bounding box below its
      // top, its decorations less than two line heights. A long line's row is shaped only if its
      // top may reach into the mask, and only where the mask's width lies over it.
      if (s.long_line) {
        Pixels declared;
        for (const LineLayoutRun& run : s.long_line->runs()) {
          // Bounds the row from the declared runs, before any shaping: a line height of 20 and a
          // font box 30 tall give 40, so at scale 1 a row at -50 reaches down to -10 and stays
          // above a mask that starts at 0.
          declared = std::max({declared, painter.text_system().font_bounding_box(run.font_id, run.font_size).size.height,
                               run.line_height * 2.0f});
        }
        if ((top + declared) * k <= mask_top) continue;
      }
      // The mask in the box's own logical x: at scale 2, a mask at 200 and a box at 40 give 200 /
      // 2 - 40 = 60.
      const Pixels mask_left = painter.content_mask.bounds.origin.x * (1.0f / k) - origin.x;
      const Pixels mask_right = mask_left + painter.content_mask.bounds.size.width * (1.0f / k);
      // Only a left-aligned row without truncation can be limited to the mask: other alignments
      // shift the glyphs afterwards, and a truncated row counts its glyphs from its start. The
      // four line heights on each side leave room for glyphs that reach past their own position.
      const SegmentGlyphs glyphs = options.align == TextAlign::Left && !truncated_row(truncate_ixes, i)
                                       ? s.segment_glyphs(i, mask_left - s.layout.height * 4.0f,
                                                          mask_right + s.layout.height * 4.0f)
                                       : s.segment_glyphs(i);
      const auto& ranges = glyphs.ranges;
      Pixels reach;
      for (const auto& range : ranges) {
        const GlyphRun& run = glyphs.layout->runs[range.run];
        // The same bound again, now from the runs that were laid out.
        reach = std::max({reach, painter.text_system().font_bounding_box(run.font_id, run.font_size).size.height,
                          run.line_height * 2.0f});
      }
      if ((top + reach) * k <= mask_top) continue;
      XLOG_DEBUG(kTarget, "segment_ix=" + std::to_string(i));
      bool truncated = !truncate_ixes.empty() && truncate_ixes[i].has_value();
      std::size_t keep = truncated ? *truncate_ixes[i] : 0;
      // Counts across all runs of the row, because keep does.
      std::size_t passed = 0;
      auto aligned = [&](Pixels glyph_x) {
        // First makes x relative to the row's start. With 200 available, a row 80 wide and a glyph
        // at 10, centre gives (20 + 200 - 80) / 2 = 70 and right gives 130.
        Pixels x = glyph_x - glyphs.origin_x;
        if (options.align == TextAlign::Center) x = (x * 2.0f + options.available_width - seg.width) * 0.5f;
        if (options.align == TextAlign::Right) x = x + options.available_width - seg.width;
        return x + origin.x;
      };
      for (const auto& range : ranges) {
        const GlyphRun& run = glyphs.layout->runs[range.run];
        auto metrics = vertical_metrics(run);
        Pixels baseline = top + metrics.baseline_offset;
        auto bbox = painter.text_system().font_bounding_box(run.font_id, run.font_size);
        // Decoration stretches: consecutive glyphs of one style run within this glyph run.
        std::optional<std::size_t> stretch_style;
        Pixels stretch_x;
        auto finish_stretch = [&](Pixels end_x) {
          // No stretch is open at the start of a run, past the truncation point or over glyphs
          // without a style run.
          if (!stretch_style) return;
          const LineStyleRun& style = box.line_style_runs[*stretch_style];
          Pixels width = end_x - stretch_x;
          if (style.background_color) painter.paint_quad({{stretch_x, top}, {width, run.line_height}}, *style.background_color);
          if (style.underline) {
            painter.paint_underline({stretch_x, top + metrics.underline_offset}, width, style.underline->thickness,
                                    style.underline->color.value_or(style.color), style.underline->wavy);
          }
          if (style.strikethrough) {
            painter.paint_underline({stretch_x, top + metrics.strikethrough_offset}, width, style.strikethrough->thickness,
                                    style.strikethrough->color.value_or(style.color), false);
          }
          stretch_style.reset();
        };
        for (std::size_t g = range.begin; g < range.end; ++g) {
          const ShapedGlyph& glyph = run.glyphs[g];
          Pixels x = aligned(glyph.position.x);
          // Kept apart from style_ix, which truncation clears: the ellipsis still takes the colour
          // of the first glyph it replaces.
          const std::optional<std::size_t> colour_ix = style_runs.at(glyph.utf8_ix);
          std::optional<std::size_t> style_ix = colour_ix;
          // Past the truncation point nothing is drawn, decorations included.
          if (truncated && passed >= keep) style_ix.reset();
          // Also true at the truncation point, where style_ix is empty: an open stretch ends at
          // that glyph's x and no new one starts.
          if (style_ix != stretch_style) {
            finish_stretch(x);
            if (style_ix) {
              stretch_style = style_ix;
              stretch_x = x;
            }
          }
          Hsla color = colour_ix ? box.line_style_runs[*colour_ix].color : color::black();
          bool paintable = !truncated || passed < keep;
          // passed grows with every glyph, so this holds at most once per row.
          if (truncated && passed == keep && options.ellipsis) {
            // The ellipsis, laid out in this run's font, stands in for the rest of the visual line.
            LineLayoutRun ellipsis_run{options.ellipsis->size(), run.font_id, run.font_size, run.line_height};
            auto ellipsis = painter.cache().get(options.ellipsis->view(), std::span(&ellipsis_run, 1), nullptr,
                                                std::nullopt, std::nullopt, std::nullopt);
            for (const auto& er : ellipsis->layout.runs) {
              for (const auto& eg : er.glyphs) {
                if (eg.is_emoji) continue;
                if (auto r = painter.paint_glyph({x + eg.position.x, baseline + eg.position.y}, er.font_id, eg.id,
                                                 er.font_size, color);
                    !r) {
                  return r;
                }
              }
            }
          }
          // Comes before the skips: segment_count_fitting_glyphs counted hidden and off-mask
          // glyphs too, so leaving them out here would move the ellipsis.
          ++passed;
          if (!paintable || glyph.hidden) continue;
          geometry::Bounds<Pixels> glyph_box{{x, top}, bbox.size};
          ScaledBounds glyph_device{{glyph_box.origin.x * k, glyph_box.origin.y * k},
                                    {glyph_box.size.width * k, glyph_box.size.height * k}};
          if (!geometry::bounds_intersects(glyph_device, painter.content_mask.bounds)) continue;
          geometry::Point<Pixels> at{x, baseline + glyph.position.y};
          auto r = glyph.is_emoji ? painter.paint_emoji(at, run.font_id, glyph.id, run.font_size)
                                  : painter.paint_glyph(at, run.font_id, glyph.id, run.font_size, color);
          if (!r) return r;
        }
        // A stretch that ends with the run's last glyph reaches the run's end.
        Pixels end_x = range.end < run.glyphs.size() ? aligned(run.glyphs[range.end].position.x) : aligned(run.end_x());
        // For a range that stops inside the run, as at a wrap, end_x is where the next glyph
        // starts.
        finish_stretch(end_x);
      }
    }
    return {};
  };
  // An error is held back until the layer is popped, so pushes and pops stay paired.
  auto result = paint();
  if (layer) painter.scene().pop_layer();
  return result;
}

}  // namespace zazi
