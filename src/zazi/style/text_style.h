#pragma once
// The resolved text style and its partial form. Text cascades: the default style refined by every
// refinement on the window's text-style stack, bottom to top.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "color/color.h"
#include "geometry/pixels.h"
#include "xstd/shared_string.h"
#include "zazi/app/value_forms.h"

namespace zazi {

using color::Hsla;
using geometry::DefiniteLength;
using geometry::FixedLength;
using geometry::Pixels;

// Shared lists: copies share them, and a refinement that sets one replaces the whole list.
using SharedFontFeatures = std::shared_ptr<const std::vector<FontFeature>>;
using SharedFontFallbacks = std::shared_ptr<const std::vector<xstd::SharedString>>;
// The one shared empty feature list of default styles.
const SharedFontFeatures& empty_font_features();

struct UnderlineStyle {
  Pixels thickness;
  std::optional<Hsla> color;
  bool wavy = false;
  friend bool operator==(const UnderlineStyle&, const UnderlineStyle&) = default;
};

struct StrikethroughStyle {
  Pixels thickness;
  std::optional<Hsla> color;
  friend bool operator==(const StrikethroughStyle&, const StrikethroughStyle&) = default;
};

enum class WhiteSpace : std::uint8_t { Normal = 0, Nowrap = 1 };
enum class TextAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };
enum class OverflowWrap : std::uint8_t { Normal = 0, Anywhere = 1, BreakWord = 2 };

// Truncate: cut the text and end it with the ellipsis text.
struct TextOverflow {
  xstd::SharedString ellipsis;
  friend bool operator==(const TextOverflow&, const TextOverflow&) = default;
};

struct TextStyle {
  Hsla color = color::black();
  xstd::SharedString font_family = xstd::SharedString::from_static(".SystemUIFont");
  SharedFontFeatures font_features = empty_font_features();
  std::optional<SharedFontFallbacks> font_fallbacks;
  FixedLength font_size = FixedLength(geometry::Rems(1.0f));
  DefiniteLength line_height = geometry::golden_ratio_length();
  FontWeight font_weight;
  FontStyle font_style = FontStyle::Normal;
  std::optional<Hsla> background_color;
  std::optional<UnderlineStyle> underline;
  std::optional<StrikethroughStyle> strikethrough;
  WhiteSpace white_space = WhiteSpace::Normal;
  TextAlign text_align = TextAlign::Left;
  std::optional<TextOverflow> text_overflow;
  std::optional<std::size_t> line_clamp;
  std::optional<OverflowWrap> overflow_wrap;
  // Lists compare by content, weights as floats.
  friend bool operator==(const TextStyle& a, const TextStyle& b);
};

// Every field optional; unset inherits. For the style's own optional fields, a set value is the
// value the style takes.
struct TextStyleRefinement {
  std::optional<Hsla> color{};
  std::optional<xstd::SharedString> font_family{};
  std::optional<SharedFontFeatures> font_features{};
  std::optional<SharedFontFallbacks> font_fallbacks{};
  std::optional<FixedLength> font_size{};
  std::optional<DefiniteLength> line_height{};
  std::optional<FontWeight> font_weight{};
  std::optional<FontStyle> font_style{};
  std::optional<Hsla> background_color{};
  std::optional<UnderlineStyle> underline{};
  std::optional<StrikethroughStyle> strikethrough{};
  std::optional<WhiteSpace> white_space{};
  std::optional<TextAlign> text_align{};
  std::optional<TextOverflow> text_overflow{};
  std::optional<std::size_t> line_clamp{};
  std::optional<OverflowWrap> overflow_wrap{};

  bool is_empty() const;
  friend bool operator==(const TextStyleRefinement& a, const TextStyleRefinement& b);
};

TextStyle text_style_default();
void refine_text_style(TextStyle& style, const TextStyleRefinement& refinement);
TextStyle refined_text_style(TextStyle style, const std::optional<TextStyleRefinement>& refinement);
// Every field `other` sets replaces the target's; the rest keep theirs.
void merge_text_style_refinement(TextStyleRefinement& target, const TextStyleRefinement& other);
// Colours blend at `progress` when both sides set them; every other field is `from`'s.
TextStyleRefinement interpolate_text_style_refinement(const TextStyleRefinement& from,
                                                      const TextStyleRefinement& to, float progress);
// The line height resolved against the font size, rounded to whole pixels (halves away from zero).
Pixels line_height_in_pixels(const TextStyle& style, Pixels rem_size);

// "TextStyleRefinement { color: …, font_size: …, .. }": the set fields in declaration order.
std::string debug_string(const TextStyleRefinement& refinement);

}  // namespace zazi
