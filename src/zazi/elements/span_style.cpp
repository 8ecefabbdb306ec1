#include "zazi/elements/span_style.h"

#include "xstd/float_text.h"
#include "zazi/style/refine_field.h"

namespace zazi {

bool operator==(const SpanStyle& a, const SpanStyle& b) {
  auto same_weight = [](const std::optional<FontWeight>& x, const std::optional<FontWeight>& y) {
    return x.has_value() == y.has_value() && (!x || x->value == y->value);
  };
  return a.font_family == b.font_family && a.font_size == b.font_size && same_weight(a.font_weight, b.font_weight) &&
         a.font_style == b.font_style && a.line_height == b.line_height && a.color == b.color &&
         a.background_color == b.background_color && a.underline == b.underline &&
         a.strikethrough == b.strikethrough && a.fade_out == b.fade_out;
}

SpanStyle span_style_from_text_style(const TextStyle& s) {
  SpanStyle span;
  span.font_family = s.font_family;
  span.font_size = s.font_size;
  span.font_weight = s.font_weight;
  span.font_style = s.font_style;
  span.line_height = s.line_height;
  span.color = s.color;
  span.background_color = s.background_color;
  span.underline = s.underline;
  span.strikethrough = s.strikethrough;
  return span;
}

SpanStyle span_style_from_refinement(const TextStyleRefinement& r) {
  SpanStyle span;
  span.font_family = r.font_family;
  span.font_size = r.font_size;
  span.font_weight = r.font_weight;
  span.font_style = r.font_style;
  span.line_height = r.line_height;
  span.color = r.color;
  span.background_color = r.background_color;
  span.underline = r.underline;
  span.strikethrough = r.strikethrough;
  return span;
}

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

namespace {

std::string debug_of(const xstd::SharedString& s) { return "\"" + s.str() + "\""; }
std::string debug_of(FixedLength l) { return geometry::debug_string(l); }
std::string debug_of(DefiniteLength l) { return geometry::debug_string(l); }
std::string debug_of(FontWeight w) { return debug_string(w); }
std::string debug_of(FontStyle s) { return debug_string(s); }
std::string debug_of(const Hsla& c) { return color::debug_string(c); }
std::string debug_of(const UnderlineStyle& u) {
  return "UnderlineStyle { thickness: " + geometry::debug_string(u.thickness) +
         ", color: " + (u.color ? debug_of(*u.color) : "None") + ", wavy: " + (u.wavy ? "true" : "false") + " }";
}
std::string debug_of(const StrikethroughStyle& s) {
  return "StrikethroughStyle { thickness: " + geometry::debug_string(s.thickness) +
         ", color: " + (s.color ? debug_of(*s.color) : "None") + " }";
}
std::string debug_of(float f) { return xstd::f32_text_dot0(f); }

}  // namespace

std::string debug_string(const SpanStyle& s) {
  std::string out = "SpanStyle {";
  bool first = true, any_unset = false;
  auto field = [&](const char* name, const auto& value) {
    if (!value) {
      any_unset = true;
      return;
    }
    out += first ? " " : ", ";
    first = false;
    out += name;
    out += ": ";
    out += debug_of(*value);
  };
  field("font_family", s.font_family);
  field("font_size", s.font_size);
  field("font_weight", s.font_weight);
  field("font_style", s.font_style);
  field("line_height", s.line_height);
  field("color", s.color);
  field("background_color", s.background_color);
  field("underline", s.underline);
  field("strikethrough", s.strikethrough);
  field("fade_out", s.fade_out);
  if (any_unset) out += first ? " .." : ", ..";
  return out + " }";
}

std::string debug_string(const SpanStyleRun& run) {
  return "SpanStyleRun { len: " + std::to_string(run.len) +
         ", span_style: " + (run.span_style ? "Some(" + debug_string(*run.span_style) + ")" : "None") + " }";
}

}  // namespace zazi
