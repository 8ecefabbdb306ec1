#pragma once
// Styled text shaped into line boxes (one per paragraph line), and the index ↔ position queries on
// them.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "color/color.h"
#include "xstd/shared_string.h"
#include "xstd/small_vector.h"
#include "zazi/style/text_style.h"
#include "zazi/text/line_box_state.h"
#include "zazi/text/line_box_state_cache.h"

namespace zazi {

class TextSystem;

// One styled stretch of text with its resolved font.
struct LineRun {
  std::size_t len = 0;
  FontId font_id;
  Pixels font_size;
  Pixels line_height;
  Hsla color = color::black();
  std::optional<Hsla> background_color;
  std::optional<UnderlineStyle> underline;
  std::optional<StrikethroughStyle> strikethrough;
};

// What painting needs beyond the layout.
struct LineStyleRun {
  std::size_t len = 0;
  Hsla color = color::black();
  std::optional<Hsla> background_color;
  std::optional<UnderlineStyle> underline;
  std::optional<StrikethroughStyle> strikethrough;
  bool same_style(const LineStyleRun& o) const {
    return color == o.color && background_color == o.background_color && underline == o.underline &&
           strikethrough == o.strikethrough;
  }
};

struct PositionHeight {
  geometry::Point<Pixels> position;
  Pixels height;
  friend bool operator==(const PositionHeight&, const PositionHeight&) = default;
};

struct LineBox {
  // Two in place: a style run is large, and most paragraph lines have one or two.
  xstd::SmallVector<LineStyleRun, 2> line_style_runs;
  std::shared_ptr<const LineBoxState> state;
  std::size_t utf8_ix = 0;  // first byte of the paragraph line in the whole text

  std::size_t len() const { return state->layout.len; }
  // The caret point of an index: an index at a break stays at the end of the earlier visual line.
  std::optional<geometry::Point<Pixels>> position_from_utf8_ix(std::size_t utf8_ix) const;
  // The same, but an index at a break is the start of the following visual line.
  PositionHeight segment_position(std::size_t utf8_ix) const;
  // The index under a point of this box (x from the visual line's start, y from the box's top).
  std::optional<std::size_t> utf8_ix_for_position(Pixels x, Pixels y) const;
};

// "LineBox { len: …, segment_len: …, utf8_ix: … }".
std::string debug_string(const LineBox& box);

// Everything one text is shaped with.
struct ShapeTextOptions {
  std::optional<Pixels> wrap_width;
  std::optional<std::size_t> line_clamp;
  std::optional<OverflowWrap> overflow_wrap;
  Pixels empty_line_height;  // the height of an empty paragraph line
  // Inline elements by byte index of the whole text.
  std::optional<SpanElementLayouts> element_layouts;
};

// Splits the text at "\n" and shapes each paragraph line into a line box through the cache. The runs
// must cover the text; lines past the clamp are dropped.
std::vector<LineBox> shape_text_lines(LineBoxStateCache& cache, std::string_view text, std::span<const LineRun> runs,
                                      const ShapeTextOptions& options);

// Stacked line boxes of one text: box k starts at byte Σ (len_j + 1), j < k.
std::size_t line_boxes_total_lines(std::span<const LineBox> boxes);
std::optional<std::size_t> line_box_for_utf8_ix(std::span<const LineBox> boxes, std::size_t utf8_ix);
std::optional<PositionHeight> line_boxes_position_for_utf8_ix(std::span<const LineBox> boxes, std::size_t utf8_ix);
std::optional<std::size_t> line_boxes_line_ix_for_utf8_ix(std::span<const LineBox> boxes, std::size_t utf8_ix);
std::size_t line_boxes_utf8_ix_for_position(std::span<const LineBox> boxes, Pixels x, Pixels y);
// (box, segment) of a visual line; past the end the last segment of the last box.
std::pair<std::size_t, std::size_t> line_boxes_line_at(std::span<const LineBox> boxes, std::size_t line_ix);

// One run of a whole text in a resolved style.
LineRun line_run_from_text_style(TextSystem& text_system, const TextStyle& style, std::size_t len, Pixels rem_size);

// The runs of a text of `text_len` bytes whose stretches carry partial styles: each stretch takes the
// base style refined by `apply`, the rest of the text the base style.
template <class SpanStyleRun, class Apply>
std::vector<LineRun> line_runs_from_text_style(TextSystem& text_system, std::span<const SpanStyleRun> span_runs,
                                               const TextStyle& base, std::size_t text_len, Pixels rem_size, Apply apply) {
  std::vector<LineRun> runs;
  runs.reserve(span_runs.size());
  std::size_t remaining = text_len;
  for (const auto& span : span_runs) {
    if (remaining == 0) return runs;
    TextStyle style = base;
    if (span.span_style) apply(style, *span.span_style);
    std::size_t len = std::min(remaining, span.len);
    runs.push_back(line_run_from_text_style(text_system, style, len, rem_size));
    remaining -= len;
  }
  if (remaining > 0) runs.push_back(line_run_from_text_style(text_system, base, remaining, rem_size));
  return runs;
}

}  // namespace zazi
