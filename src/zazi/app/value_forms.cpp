/*
 * Compares fonts by content and renders small values as text for debug records. The printers build
 * on one another: a font's text uses those of its weight and style, and scroll amounts and
 * gradients call on the geometry and color libraries. Nothing here keeps state. A missing list
 * pointer is read as an empty list both when comparing and when printing, so the two stay in step.
 */
#include "zazi/app/value_forms.h"

#include "xstd/float_text.h"
#include "xstd/str.h"

namespace zazi {

namespace {
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // Only quotes and backslashes are escaped, so a"b prints as "a\"b"; other characters pass
    // through unchanged.
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}
std::string bool_text(bool b) { return b ? "true" : "false"; }
}  // namespace

bool operator==(const Font& a, const Font& b) {
  if (a.family != b.family) return false;
  // A null pointer stands for no features. The conditional yields a temporary vector, which the
  // reference keeps alive to the end of the function.
  const auto& fa = a.features ? *a.features : std::vector<FontFeature>{};
  const auto& fb = b.features ? *b.features : std::vector<FontFeature>{};
  if (fa != fb) return false;
  // Once this passes, both sides have a value or neither does, so testing `a` alone below is
  // enough to dereference `b`.
  if (a.fallbacks.has_value() != b.fallbacks.has_value()) return false;
  if (a.fallbacks) {
    const auto& la = *a.fallbacks ? **a.fallbacks : std::vector<xstd::SharedString>{};
    const auto& lb = *b.fallbacks ? **b.fallbacks : std::vector<xstd::SharedString>{};
    if (la != lb) return false;
  }
  // Plain float comparison, so a NaN weight makes a font unequal even to itself.
  return a.weight.value == b.weight.value && a.style == b.style;
}

std::string debug_string(FontWeight w) { return "FontWeight(" + xstd::f32_text_dot0(w.value) + ")"; }

std::string debug_string(FontStyle s) {
  switch (s) {
    case FontStyle::Normal:
      return "Normal";
    case FontStyle::Italic:
      return "Italic";
    case FontStyle::Oblique:
      return "Oblique";
  }
  // Reached only by a value outside the enumerators, such as one cast from a number.
  return "Normal";
}

std::string debug_string(const Font& f) {
  std::string features = "[";
  if (f.features) {
    bool first = true;
    for (const FontFeature& feature : *f.features) {
      if (!first) features += ", ";
      first = false;
      // A tag calt with value 1 prints as ("calt", 1).
      features += xstd::str("(", quoted(feature.tag.view()), ", ", feature.value, ")");
    }
  }
  features += "]";
  std::string fallbacks = "None";
  if (f.fallbacks) {
    // A present but empty list prints as Some([]), which keeps it distinct from None.
    fallbacks = "Some([";
    bool first = true;
    if (*f.fallbacks) {
      for (const auto& name : **f.fallbacks) {
        if (!first) fallbacks += ", ";
        first = false;
        fallbacks += quoted(name.view());
      }
    }
    fallbacks += "])";
  }
  return xstd::str("Font { family: ", quoted(f.family.view()), ", features: ", features, ", fallbacks: ", fallbacks,
                   ", weight: ", debug_string(f.weight), ", style: ", debug_string(f.style), " }");
}

std::string debug_string(const Modifiers& m) {
  return xstd::str("Modifiers { control: ", bool_text(m.control), ", alt: ", bool_text(m.alt),
                   ", shift: ", bool_text(m.shift), ", platform: ", bool_text(m.platform),
                   ", function: ", bool_text(m.function), " }");
}

std::string debug_string(const ScrollDelta& d) {
  // get_if gives null when the delta holds lines, which is the only other alternative.
  if (const auto* px = std::get_if<geometry::Point<geometry::Pixels>>(&d.delta)) {
    return "Pixels(" + geometry::debug_string(*px) + ")";
  }
  const auto& lines = std::get<geometry::Point<float>>(d.delta);
  return "Lines(Point { x: " + xstd::f32_text_dot0(lines.x) + ", y: " + xstd::f32_text_dot0(lines.y) + " })";
}

std::string debug_string(const LinearGradient& g) {
  return "LinearGradient(" + xstd::f32_text_dot0(g.angle) + ", " + color::debug_string(g.from) + ", " +
         color::debug_string(g.to) + ")";
}

}  // namespace zazi
