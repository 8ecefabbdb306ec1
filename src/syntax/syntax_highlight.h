#pragma once
// From highlight spans to the styled runs a text element draws: gaps in the base text style, spans in
// the base style refined by their capture's style.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "color/color.h"
#include "syntax/syntax_manager.h"
#include "zazi/app/value_forms.h"

namespace syntax {

// The text-style fields a highlight sets; unset fields keep the base style's value.
struct HighlightRefinement {
  std::optional<color::Hsla> color;
  std::optional<color::Hsla> background_color;
  std::optional<zazi::FontWeight> font_weight;
  std::optional<zazi::FontStyle> font_style;
};

HighlightRefinement highlight_style_refinement(const SyntaxHighlightStyle& style);

// One run: its length in bytes and the span style refining it, or none for the base style.
struct HighlightRun {
  std::size_t len = 0;
  const SyntaxHighlightStyle* style = nullptr;
  friend bool operator==(const HighlightRun&, const HighlightRun&) = default;
};

// Runs covering `len` bytes: each gap before a span, each span (length 0 when it ends before it
// starts), then the rest.
std::vector<HighlightRun> highlight_runs(std::span<const HighlightSpan> spans, std::size_t len);

// The runs in the text system's terms: `refine(base, refinement)` gives a span's text style and
// `make_run(len, style)` one styled run.
template <class TextStyle, class Refine, class MakeRun>
auto syntax_highlight_runs(std::span<const HighlightSpan> spans, const TextStyle& base, std::size_t len,
                           Refine&& refine, MakeRun&& make_run) {
  std::vector<decltype(make_run(std::size_t{}, base))> runs;
  for (const HighlightRun& r : highlight_runs(spans, len)) {
    if (r.style) runs.push_back(make_run(r.len, refine(base, highlight_style_refinement(*r.style))));
    else runs.push_back(make_run(r.len, base));
  }
  return runs;
}

}  // namespace syntax
