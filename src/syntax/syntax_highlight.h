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

// Cuts spans[from..] into runs covering the bytes from where spans[from - 1] ended (0 for the
// first) to `len`: each gap before a span as `gap(len)`, each span as `span(i, len)` (length 0 when
// it ends before it starts), then the rest as a gap. Cut from a later span it gives what the whole
// cut gives after that span's run, so a text that grew cuts only its new spans.
template <class Gap, class Span>
void cut_highlight_runs(std::span<const HighlightSpan> spans, std::size_t from, std::size_t len, Gap&& gap,
                        Span&& span) {
  std::size_t b = from > 0 && from <= spans.size() ? spans[from - 1].end : 0;
  for (std::size_t i = from; i < spans.size(); ++i) {
    const HighlightSpan& s = spans[i];
    if (b < s.start) gap(s.start - b);
    span(i, s.end > s.start ? s.end - s.start : std::size_t{0});
    b = s.end;
  }
  if (b < len) gap(len - b);
}

// Runs covering `len` bytes, cut as above.
std::vector<HighlightRun> highlight_runs(std::span<const HighlightSpan> spans, std::size_t len);

// The runs in the text system's terms, appended to `runs` from span `from` on: `refine(base,
// refinement)` gives a span's text style and `make_run(len, style)` one styled run; `on_span(i)`
// sees each span just before its run is appended.
template <class Run, class TextStyle, class Refine, class MakeRun, class OnSpan>
void append_syntax_highlight_runs(std::vector<Run>& runs, std::span<const HighlightSpan> spans, std::size_t from,
                                  const TextStyle& base, std::size_t len, Refine&& refine, MakeRun&& make_run,
                                  OnSpan&& on_span) {
  cut_highlight_runs(
      spans, from, len, [&](std::size_t n) { runs.push_back(make_run(n, base)); },
      [&](std::size_t i, std::size_t n) {
        on_span(i);
        runs.push_back(make_run(n, refine(base, highlight_style_refinement(spans[i].style))));
      });
}

// All the runs of `len` bytes in the text system's terms.
template <class TextStyle, class Refine, class MakeRun>
auto syntax_highlight_runs(std::span<const HighlightSpan> spans, const TextStyle& base, std::size_t len,
                           Refine&& refine, MakeRun&& make_run) {
  std::vector<decltype(make_run(std::size_t{}, base))> runs;
  append_syntax_highlight_runs(runs, spans, 0, base, len, refine, make_run, [](std::size_t) {});
  return runs;
}

}  // namespace syntax
