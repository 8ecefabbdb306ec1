#include "zazi/elements/span_style.h"

#include "xstd/float_text.h"
#include "zazi/style/refine_field.h"

namespace zazi {

namespace {

// The nine settings a run shares with text styles, from a resolved style (each set), a refinement
// or a span style (each as set there), into a span style or a refinement.
template <class To, class From>
To run_fields(const From& s) {
  To to;
  to.font_family = s.font_family;
  to.font_size = s.font_size;
  to.font_weight = s.font_weight;
  to.font_style = s.font_style;
  to.line_height = s.line_height;
  to.color = s.color;
  to.background_color = s.background_color;
  to.underline = s.underline;
  to.strikethrough = s.strikethrough;
  return to;
}

}  // namespace

bool operator==(const SpanStyle& a, const SpanStyle& b) {
  return run_fields<TextStyleRefinement>(a) == run_fields<TextStyleRefinement>(b) && a.fade_out == b.fade_out;
}

SpanStyle span_style_from_text_style(const TextStyle& s) { return run_fields<SpanStyle>(s); }

SpanStyle span_style_from_refinement(const TextStyleRefinement& r) { return run_fields<SpanStyle>(r); }

void apply_span_style(TextStyle& style, const SpanStyle& span) {
  using refine::take;
  take(style.font_weight, span.font_weight);
  take(style.font_style, span.font_style);
  take(style.font_family, span.font_family);
  take(style.font_size, span.font_size);
  if (span.color) style.color = color::hsla_blend(style.color, *span.color);
  if (span.fade_out) color::hsla_fade_out(style.color, *span.fade_out);
  take(style.background_color, span.background_color);
  take(style.underline, span.underline);
  take(style.strikethrough, span.strikethrough);
}

std::string debug_string(const SpanStyle& s) {
  // The refinement's form of the same fields; its layout settings are never set here, so it always
  // ends in ".. }", and the fade-out goes before that.
  std::string out = debug_string(run_fields<TextStyleRefinement>(s));
  out.replace(0, std::string_view("TextStyleRefinement").size(), "SpanStyle");
  if (s.fade_out) {
    out.insert(out.size() - std::string_view(".. }").size(), "fade_out: " + xstd::f32_text_dot0(*s.fade_out) + ", ");
  }
  return out;
}

std::string debug_string(const SpanStyleRun& run) {
  return "SpanStyleRun { len: " + std::to_string(run.len) +
         ", span_style: " + (run.span_style ? "Some(" + debug_string(*run.span_style) + ")" : "None") + " }";
}

}  // namespace zazi
