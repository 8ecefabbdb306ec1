#pragma once
// The display style of one highlight capture.
#include <optional>
#include <string>

#include "color/color.h"
#include "xstd/shared_string.h"
#include "zazi/app/value_forms.h"

namespace syntax {

struct SyntaxHighlightStyle {
  xstd::SharedString name;  // the capture it was made for, e.g. "keyword.control.conditional"
  std::optional<color::Rgba> text_color;
  std::optional<color::Rgba> text_bg;
  std::optional<zazi::FontWeight> font_weight;
  std::optional<zazi::FontStyle> font_style;
};

bool operator==(const SyntaxHighlightStyle& a, const SyntaxHighlightStyle& b);

// SyntaxHighlightStyle { name: "..", text_color: Some(rgba(0x..)), text_bg: None, font_weight: None, font_style: None }
std::string debug_string(const SyntaxHighlightStyle& s);

}  // namespace syntax
