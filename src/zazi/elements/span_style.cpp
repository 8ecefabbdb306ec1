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

// Field by field, as refinements compare (a weight by its value): spans of a long text compare
// their styles for every run of every frame.
bool operator==(const SpanStyle& a, const SpanStyle& b) {
  auto same_weight = [](const std::optional<FontWeight>& x, const std::optional<FontWeight>& y) {
    return x.has_value() == y.has_value() && (!x || x->value == y->value);
  };
  return a.font_family == b.font_family && a.font_size == b.font_size && same_weight(a.font_weight, b.font_weight) &&
         a.font_style == b.font_style && a.line_height == b.line_height && a.color == b.color &&
         a.background_color == b.background_color && a.underline == b.underline &&
         a.strikethrough == b.strikethrough && a.fade_out == b.fade_out;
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
