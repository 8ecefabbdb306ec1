/*
 * Turns highlight styles into text-style overrides and highlight spans into byte-length runs.
 */
#include "syntax/syntax_highlight.h"

namespace syntax {

HighlightRefinement highlight_style_refinement(const SyntaxHighlightStyle& style) {
  HighlightRefinement r;
  if (style.text_color) r.color = color::rgba_to_hsla(*style.text_color);
  if (style.text_bg) r.background_color = color::rgba_to_hsla(*style.text_bg);
  r.font_weight = style.font_weight;
  r.font_style = style.font_style;
  return r;
}

// Styled runs point into `spans`, which must outlive them. Spans 2..5 and 5..7 with len 10 give
// lengths 2, 3, 2, 3.
std::vector<HighlightRun> highlight_runs(std::span<const HighlightSpan> spans, std::size_t len) {
  std::vector<HighlightRun> runs;
  cut_highlight_runs(
      spans, 0, len, [&](std::size_t n) { runs.push_back({n, nullptr}); },
      [&](std::size_t i, std::size_t n) { runs.push_back({n, &spans[i].style}); });
  return runs;
}

}  // namespace syntax
