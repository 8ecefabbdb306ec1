#pragma once
// One paragraph line laid out (its glyph runs with room made for inline elements) and divided into
// visual lines (segments) by wrapping. States are immutable once built and shared.
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "xstd/small_vector.h"
#include "zazi/text/font.h"

namespace zazi {

enum class OverflowWrap : std::uint8_t;

// An element embedded in text: its box and the byte at which it stands.
struct SpanElementLayout {
  geometry::Bounds<Pixels> bounds;
  std::size_t utf8_ix = 0;
  friend bool operator==(const SpanElementLayout&, const SpanElementLayout&) = default;
};
using SpanElementLayouts = xstd::SmallVector<SpanElementLayout, 1>;

// One visual line of a paragraph line.
struct Segment {
  std::size_t run_ix = 0;    // run holding its first glyph
  std::size_t glyph_ix = 0;  // that glyph within the run
  std::size_t utf8_ix = 0;
  std::size_t len = 0;
  Pixels x;  // x of its first glyph
  Pixels height;
  Pixels width;
  friend bool operator==(const Segment&, const Segment&) = default;
};

struct LineCacheKey;
class LongLine;

// The glyphs of one visual line: stretches [begin, end) of runs of `layout` (the line's own, or
// one made for the visual line of a long line), each glyph's x less `origin_x` from its start.
struct SegmentGlyphs {
  struct Range {
    std::size_t run, begin, end;
  };
  std::shared_ptr<const LineLayout> made;
  const LineLayout* layout = nullptr;
  xstd::SmallVector<Range, 2> ranges;
  Pixels origin_x;
};

struct LineBoxState {
  LineLayout layout;
  xstd::SmallVector<Segment, 1> segments;
  std::optional<SpanElementLayouts> element_layouts;
  std::optional<Pixels> wrap_width;
  Pixels width;
  Pixels height;
  // The key the line box cache keeps this state under (none outside the cache), so that a text
  // holding its states can keep them cached.
  std::shared_ptr<const LineCacheKey> cache_key;
  // A line laid out in pieces (long_line.h): its layout holds no runs and its segments' x are 0;
  // the glyphs of a visual line are shaped when asked for.
  std::shared_ptr<const LongLine> long_line;

  // The x of the glyph that starts exactly at the index; the layout width when none does.
  Pixels x_for_utf8_ix(std::size_t utf8_ix) const;
  // None for x < 0; the text length past the layout's width; otherwise the first glyph whose right
  // edge lies beyond x.
  std::optional<std::size_t> utf8_ix_for_x(Pixels x) const;
  // The same with x from the start of visual line `segment`.
  Pixels x_in_segment(std::size_t segment, std::size_t utf8_ix) const;
  std::optional<std::size_t> utf8_ix_in_segment(std::size_t segment, Pixels x) const;
  // The glyphs of visual line `segment`; of a long line only those of its pieces that reach into
  // [from, to) from the visual line's start.
  SegmentGlyphs segment_glyphs(std::size_t segment) const;
  SegmentGlyphs segment_glyphs(std::size_t segment, Pixels from, Pixels to) const;
};

// Makes room for inline elements: each element becomes an element run at its byte, and every later
// glyph moves right by the widths before it. Elements are taken in byte order; those beyond the
// line's end are dropped.
LineLayout line_layout(LineLayout layout, std::span<const SpanElementLayout> elements);

// Glyphs before byte b to the left run, the others to the right run.
std::pair<GlyphRun, GlyphRun> glyph_run_split(const GlyphRun& run, std::size_t b);

// The unwrapped state: one segment over the whole line.
LineBoxState line_box_state_new(LineLayout layout);

// An empty paragraph line, with any inline elements placed one after another.
LineBoxState empty_line_box_state(Pixels line_height, std::optional<SpanElementLayouts> elements);

// Divides the state into visual lines that fit the wrap width, breaking at word boundaries.
void line_box_state_wrap(LineBoxState& state, std::string_view text, Pixels wrap_width,
                         std::optional<std::size_t> line_clamp, std::optional<OverflowWrap> overflow_wrap);

// Letters, digits and the punctuation that keeps a word together (URLs, numbers, identifiers).
bool is_word_char(char32_t c) noexcept;

// Whether the wrapper may start a visual line at `c`, which follows `previous` (itself after
// `before_previous`; U+0000 where there is none). Word characters start a line after a space, any
// other character but a space before itself; the solidus follows Unicode's line breaking (UAX #14,
// class SY): never a break before "/", and after it only where its rules allow one.
bool line_break_before(char32_t before_previous, char32_t previous, char32_t c) noexcept;

}  // namespace zazi
