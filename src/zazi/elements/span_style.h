#pragma once
// Styled stretches inside one text: the partial style a run applies over the text style it is drawn
// in, and the runs that cover a text from its first byte.
#include <cstddef>
#include <optional>
#include <string>

#include "zazi/style/text_style.h"

namespace zazi {

// Every field optional: unset keeps the base text style's value.
struct SpanStyle {
  std::optional<xstd::SharedString> font_family{};
  std::optional<FixedLength> font_size{};
  std::optional<FontWeight> font_weight{};
  std::optional<FontStyle> font_style{};
  std::optional<DefiniteLength> line_height{};  // carried, never applied: rows take the base line height
  std::optional<Hsla> color{};
  std::optional<Hsla> background_color{};
  std::optional<UnderlineStyle> underline{};
  std::optional<StrikethroughStyle> strikethrough{};
  std::optional<float> fade_out{};  // the colour's alpha times 1 − factor (clamped to 0..1)
  friend bool operator==(const SpanStyle& a, const SpanStyle& b);
};

// `len` bytes of the text in the style; no style draws in the base style unchanged.
struct SpanStyleRun {
  std::size_t len = 0;
  std::optional<SpanStyle> span_style;

  SpanStyleRun with_len(std::size_t n) const& {
    SpanStyleRun run = *this;
    run.len = n;
    return run;
  }
  SpanStyleRun with_style(std::optional<SpanStyle> style) const& {
    SpanStyleRun run = *this;
    run.span_style = std::move(style);
    return run;
  }
  friend bool operator==(const SpanStyleRun&, const SpanStyleRun&) = default;
};

// The span style that draws exactly the text style's font and colour (a code span starts from it).
SpanStyle span_style_from_text_style(const TextStyle& style);
// The run's final style: fonts replace, colour blends over, fade-out dims, decorations replace.
void apply_span_style(TextStyle& style, const SpanStyle& span);
// The run style of a refinement's text settings (the others stay with the text style).
SpanStyle span_style_from_refinement(const TextStyleRefinement& refinement);

// "SpanStyle { color: …, .. }" with the set fields; "SpanStyleRun { len: …, span_style: … }".
std::string debug_string(const SpanStyle& style);
std::string debug_string(const SpanStyleRun& run);

}  // namespace zazi
