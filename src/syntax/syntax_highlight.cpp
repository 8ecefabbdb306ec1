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

std::vector<HighlightRun> highlight_runs(std::span<const HighlightSpan> spans, std::size_t len) {
  std::vector<HighlightRun> runs;
  std::size_t b = 0;
  for (const HighlightSpan& s : spans) {
    if (b < s.start) runs.push_back({s.start - b, nullptr});
    runs.push_back({s.end > s.start ? s.end - s.start : 0, &s.style});
    b = s.end;
  }
  if (b < len) runs.push_back({len - b, nullptr});
  return runs;
}

}  // namespace syntax
