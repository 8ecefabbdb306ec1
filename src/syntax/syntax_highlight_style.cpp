/*
 * Compares highlight styles field by field and prints them for debugging, with unset fields shown
 * as None.
 */
#include "syntax/syntax_highlight_style.h"

#include "xstd/str.h"

namespace syntax {

bool operator==(const SyntaxHighlightStyle& a, const SyntaxHighlightStyle& b) {
  auto same_weight = [](const std::optional<zazi::FontWeight>& x, const std::optional<zazi::FontWeight>& y) {
    // Two unset weights are equal, and a set one never equals an unset one; testing has_value
    // first keeps an empty optional from being read.
    return x.has_value() == y.has_value() && (!x || x->value == y->value);
  };
  // The name counts too, so two captures that look the same still compare unequal.
  return a.name == b.name && a.text_color == b.text_color && a.text_bg == b.text_bg &&
         same_weight(a.font_weight, b.font_weight) && a.font_style == b.font_style;
}

std::string debug_string(const SyntaxHighlightStyle& s) {
  auto rgba = [](const std::optional<color::Rgba>& c) {
    return c ? "Some(" + color::rgba_display(*c) + ")" : std::string("None");
  };
  return xstd::str("SyntaxHighlightStyle { name: \"", s.name.view(), "\", text_color: ", rgba(s.text_color),
                   ", text_bg: ", rgba(s.text_bg), ", font_weight: ",
                   s.font_weight ? "Some(" + zazi::debug_string(*s.font_weight) + ")" : std::string("None"),
                   ", font_style: ", s.font_style ? "Some(" + zazi::debug_string(*s.font_style) + ")" : std::string("None"),
                   " }");
}

}  // namespace syntax
