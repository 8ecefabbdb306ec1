/*
 * Compares, combines, blends and prints text styles and their partial form. Refining writes a
 * partial style onto a resolved one, while merging writes it onto another partial one; both go
 * through the same sixteen fields with `take`. Those fields are also listed in the comparison, the
 * emptiness check and the debug output, so a new field has to be added to each of these lists. The
 * functions keep no state apart from one shared empty feature list.
 */
#include "zazi/style/text_style.h"

#include <cmath>

#include "xstd/float_text.h"
#include "zazi/style/refine_field.h"

namespace zazi {

namespace {

using refine::take;

// The start decides whether there is a colour at all: without one the result is unset even if `to`
// has a colour. With only `from` set, it stays constant. The factor is passed on as given, without
// clamping here.
std::optional<Hsla> blend_colors(const std::optional<Hsla>& from, const std::optional<Hsla>& to, float t) {
  if (!from) return std::nullopt;
  if (!to) return from;
  return color::hsla_interpolate(*from, *to, t);
}

}  // namespace

// Created on the first call and shared from then on, so callers get a non-null list without an
// allocation each time.
const SharedFontFeatures& empty_font_features() {
  static const SharedFontFeatures empty = std::make_shared<const std::vector<FontFeature>>();
  return empty;
}

namespace {

// Lists are equal when they are the same object or have equal contents. The pointer test comes
// first as a shortcut and also makes two nulls equal; a null never equals a list, not even an
// empty one.
bool same(const SharedFontFeatures& a, const SharedFontFeatures& b) { return a == b || (a && b && *a == *b); }
bool same(const SharedFontFallbacks& a, const SharedFontFallbacks& b) { return a == b || (a && b && *a == *b); }
bool same(FontWeight a, FontWeight b) { return a.value == b.value; }
// Fallback for types with a usable `==`. The non-template overloads above win for their exact
// types.
template <class T>
bool same(const T& a, const T& b) {
  return a == b;
}
// Unwraps before comparing, so that a list inside an optional is compared by contents; the
// optional's own `==` would compare the shared pointers by address. Two unset values are equal, a
// set and an unset one are not.
template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b) {
  return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

// Serves the resolved and the partial style alike, as both use the same field names; overload
// resolution picks the plain or the optional comparison for each field.
template <class S>
bool same_fields(const S& a, const S& b) {
  return same(a.color, b.color) && same(a.font_family, b.font_family) && same(a.font_features, b.font_features) &&
         same(a.font_fallbacks, b.font_fallbacks) && same(a.font_size, b.font_size) &&
         same(a.line_height, b.line_height) && same(a.font_weight, b.font_weight) &&
         same(a.font_style, b.font_style) && same(a.background_color, b.background_color) &&
         same(a.underline, b.underline) && same(a.strikethrough, b.strikethrough) &&
         same(a.white_space, b.white_space) && same(a.text_align, b.text_align) &&
         same(a.text_overflow, b.text_overflow) && same(a.line_clamp, b.line_clamp) &&
         same(a.overflow_wrap, b.overflow_wrap);
}

}  // namespace

// Written by hand because a defaulted comparison would treat two separately built but identical
// feature lists as different.
bool operator==(const TextStyle& a, const TextStyle& b) { return same_fields(a, b); }
bool operator==(const TextStyleRefinement& a, const TextStyleRefinement& b) { return same_fields(a, b); }

TextStyle text_style_default() { return TextStyle{}; }

// Equal to the empty refinement exactly when no field is set; asked of every element in every phase.
bool TextStyleRefinement::is_empty() const {
  // Tests presence, not value: a field set to its default still makes the refinement non-empty.
  return !color && !font_family && !font_features && !font_fallbacks && !font_size && !line_height && !font_weight &&
         !font_style && !background_color && !underline && !strikethrough && !white_space && !text_align &&
         !text_overflow && !line_clamp && !overflow_wrap;
}

void refine_text_style(TextStyle& s, const TextStyleRefinement& r) {
  take(s.color, r.color);
  take(s.font_family, r.font_family);
  take(s.font_features, r.font_features);
  take(s.font_fallbacks, r.font_fallbacks);
  take(s.font_size, r.font_size);
  take(s.line_height, r.line_height);
  take(s.font_weight, r.font_weight);
  take(s.font_style, r.font_style);
  take(s.background_color, r.background_color);
  take(s.underline, r.underline);
  take(s.strikethrough, r.strikethrough);
  take(s.white_space, r.white_space);
  take(s.text_align, r.text_align);
  take(s.text_overflow, r.text_overflow);
  take(s.line_clamp, r.line_clamp);
  take(s.overflow_wrap, r.overflow_wrap);
}

// Works on its own copy, so the caller's style is unchanged; without a refinement the copy comes
// back as it was.
TextStyle refined_text_style(TextStyle style, const std::optional<TextStyleRefinement>& refinement) {
  if (refinement) refine_text_style(style, *refinement);
  return style;
}

// The target is partial too, so a field unset on both sides stays unset. A target with a 14 px
// font size merged with a red colour ends up with both.
void merge_text_style_refinement(TextStyleRefinement& t, const TextStyleRefinement& o) {
  take(t.color, o.color);
  take(t.font_family, o.font_family);
  take(t.font_features, o.font_features);
  take(t.font_fallbacks, o.font_fallbacks);
  take(t.font_size, o.font_size);
  take(t.line_height, o.line_height);
  take(t.font_weight, o.font_weight);
  take(t.font_style, o.font_style);
  take(t.background_color, o.background_color);
  take(t.underline, o.underline);
  take(t.strikethrough, o.strikethrough);
  take(t.white_space, o.white_space);
  take(t.text_align, o.text_align);
  take(t.text_overflow, o.text_overflow);
  take(t.line_clamp, o.line_clamp);
  take(t.overflow_wrap, o.overflow_wrap);
}

TextStyleRefinement interpolate_text_style_refinement(const TextStyleRefinement& from,
                                                      const TextStyleRefinement& to, float progress) {
  // Starting from a copy keeps each field other than the two colours at the start value: sizes of
  // 12 px and 20 px give 12 px at any progress. Fields set only in `to` are dropped.
  TextStyleRefinement out = from;
  out.color = blend_colors(from.color, to.color, progress);
  out.background_color = blend_colors(from.background_color, to.background_color, progress);
  return out;
}

Pixels line_height_in_pixels(const TextStyle& style, Pixels rem_size) {
  // The font size has to be resolved first, since it is the base for a fractional line height. At
  // 14 px a fraction of 1.3 gives 18.2, which is rounded to 18 px.
  Pixels font_size = style.font_size.to_pixels(rem_size);
  Pixels height = geometry::definite_length_to_pixels(style.line_height, FixedLength(font_size), rem_size);
  return height.round();
}

namespace {

std::string debug_of(const Hsla& c) { return color::debug_string(c); }
std::string debug_of(const xstd::SharedString& s) { return "\"" + s.str() + "\""; }
// Dereferences the list, so a set field must hold a non-null pointer.
std::string debug_of(const SharedFontFeatures& f) {
  std::string out = "[";
  for (const FontFeature& feature : *f) {
    // The opening bracket is one character, so a longer string means an entry has already been
    // written and needs a separator.
    if (out.size() > 1) out += ", ";
    out += "(\"" + feature.tag.str() + "\", " + std::to_string(feature.value) + ")";
  }
  return out + "]";
}
std::string debug_of(const SharedFontFallbacks& f) {
  std::string out = "[";
  for (const xstd::SharedString& family : *f) {
    if (out.size() > 1) out += ", ";
    out += "\"" + family.str() + "\"";
  }
  return out + "]";
}
std::string debug_of(FixedLength l) { return geometry::debug_string(l); }
std::string debug_of(DefiniteLength l) { return geometry::debug_string(l); }
std::string debug_of(FontWeight w) { return debug_string(w); }
std::string debug_of(FontStyle s) { return debug_string(s); }
// For colours nested in underline and strikethrough. Top-level fields are unwrapped by the caller
// and print without "Some".
std::string debug_of(const std::optional<Hsla>& c) { return c ? "Some(" + debug_of(*c) + ")" : "None"; }
std::string debug_of(const UnderlineStyle& u) {
  return "UnderlineStyle { thickness: " + geometry::debug_string(u.thickness) + ", color: " + debug_of(u.color) +
         ", wavy: " + (u.wavy ? "true" : "false") + " }";
}
std::string debug_of(const StrikethroughStyle& s) {
  return "StrikethroughStyle { thickness: " + geometry::debug_string(s.thickness) + ", color: " + debug_of(s.color) +
         " }";
}
// Normal is the fallback for any other value, as Left and Normal are in the two enum printers
// below.
std::string debug_of(WhiteSpace w) { return w == WhiteSpace::Nowrap ? "Nowrap" : "Normal"; }
std::string debug_of(TextAlign a) {
  return a == TextAlign::Center ? "Center" : a == TextAlign::Right ? "Right" : "Left";
}
std::string debug_of(const TextOverflow& t) { return "Truncate(\"" + t.ellipsis.str() + "\")"; }
std::string debug_of(std::size_t n) { return std::to_string(n); }
std::string debug_of(OverflowWrap w) {
  return w == OverflowWrap::Anywhere ? "Anywhere" : w == OverflowWrap::BreakWord ? "BreakWord" : "Normal";
}

}  // namespace

std::string debug_string(const TextStyleRefinement& r) {
  std::string out = "TextStyleRefinement {";
  bool any_unset = false;
  bool first = true;
  // Prints a set field and only records an unset one. The check is for presence, so a line clamp
  // of zero is still printed.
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
  // The order of these calls is the order of the output.
  field("color", r.color);
  field("font_family", r.font_family);
  field("font_features", r.font_features);
  field("font_fallbacks", r.font_fallbacks);
  field("font_size", r.font_size);
  field("line_height", r.line_height);
  field("font_weight", r.font_weight);
  field("font_style", r.font_style);
  field("background_color", r.background_color);
  field("underline", r.underline);
  field("strikethrough", r.strikethrough);
  field("white_space", r.white_space);
  field("text_align", r.text_align);
  field("text_overflow", r.text_overflow);
  field("line_clamp", r.line_clamp);
  field("overflow_wrap", r.overflow_wrap);
  // Gives "{ .. }" when nothing is set and ", .." after the last field when some are; with all
  // sixteen set the dots are left out.
  if (any_unset) out += first ? " .." : ", ..";
  return out + " }";
}

}  // namespace zazi
