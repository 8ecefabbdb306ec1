#pragma once
// The radix theme: the one global the radix components read while they render. It holds the colour
// set of the current appearance (31 scales of 28 colours, the black and white translucent scales, the
// accent, secondary and gray choices), the radius choice and the radius, space, type and weight scales.
// Components turn their option bytes into styles by table lookups into it; nothing here is cached
// between frames.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "color/color.h"
#include "xstd/type_name.h"
#include "zazi/style/style.h"

namespace radix_themes {

using color::Hsla;

// The stored byte of each enumeration is its number.
enum class RadixColor : std::uint8_t {
  Gray, Gold, Bronze, Brown, Yellow, Amber, Orange, Tomato, Red, Ruby, Crimson, Pink, Plum, Purple, Violet, Iris,
  Indigo, Blue, Cyan, Teal, Jade, Green, Grass, Lime, Mint, Sky,
  // Components only: the theme's own choice.
  Theme,
};
inline constexpr std::size_t kRadixColorCount = 26;

enum class ColorRole : std::uint8_t { Accent, Secondary, Gray, Blue, Ruby, Yellow, Green };
enum class GrayColor : std::uint8_t { Gray, Mauve, Slate, Sage, Olive, Sand };
enum class Appearance : std::uint8_t { Light, Dark };
// Resolved, only the lowest bit counts: odd is Normal.
enum class SpacingMode : std::uint8_t { Compact, Normal, Theme };
enum class RadiusKind : std::uint32_t { None, Small, Medium, Large, Full, Custom, Theme };

struct RadiusChoice {
  RadiusKind kind = RadiusKind::Medium;
  float custom = 0.0f;  // pixels, read for Custom only
  friend constexpr bool operator==(const RadiusChoice&, const RadiusChoice&) = default;
};

// The slots of ThemeColors in their fixed order; the last six are the grays in GrayColor's order.
enum class ColorSlot : std::uint8_t {
  Tomato, Red, Ruby, Crimson, Pink, Plum, Purple, Violet, Iris, Indigo, Blue, Cyan, Teal, Jade, Green, Grass, Bronze,
  Gold, Brown, Orange, Amber, Yellow, Lime, Mint, Sky, Gray, Mauve, Slate, Sage, Olive, Sand,
};
inline constexpr std::size_t kSlotCount = 31;
inline constexpr std::size_t kFirstGraySlot = 25;

// Each slot's colour name, as the colour library names its families.
inline constexpr std::array<std::string_view, kSlotCount> kSlotNames = {
    "Tomato", "Red",    "Ruby",  "Crimson", "Pink", "Plum",  "Purple", "Violet", "Iris",  "Indigo", "Blue",
    "Cyan",   "Teal",   "Jade",  "Green",   "Grass", "Bronze", "Gold", "Brown",  "Orange", "Amber", "Yellow",
    "Lime",   "Mint",   "Sky",   "Gray",    "Mauve", "Slate", "Sage",  "Olive",  "Sand",
};
inline constexpr std::array<std::string_view, kRadixColorCount> kRadixColorNames = {
    "Gray", "Gold",   "Bronze", "Brown",  "Yellow", "Amber", "Orange", "Tomato", "Red",   "Ruby",  "Crimson", "Pink", "Plum",
    "Purple", "Violet", "Iris", "Indigo", "Blue",   "Cyan",  "Teal",   "Jade",   "Green", "Grass", "Lime",    "Mint", "Sky",
};

// A colour goes to the slot of the same name (Gray to the slot named Gray, not to the theme's gray).
constexpr ColorSlot slot_of(RadixColor c) {
  const std::string_view name = kRadixColorNames.at(static_cast<std::size_t>(c));
  std::size_t slot = 0;
  while (kSlotNames[slot] != name) ++slot;
  return static_cast<ColorSlot>(slot);
}
constexpr ColorSlot gray_slot(GrayColor g) {
  return static_cast<ColorSlot>(kFirstGraySlot + static_cast<std::size_t>(g));
}

// 28 colours: solid steps 1–12, translucent steps A1–A12, then fill (step 9), contrast (what is
// drawn on step 9), surface (a translucent tint) and track (step 9).
struct ThemeColorScale {
  std::array<Hsla, 28> colors{};

  static constexpr std::size_t kFill = 24, kContrast = 25, kSurface = 26, kTrack = 27;
  // Steps are numbered from 1.
  constexpr Hsla step(std::size_t n) const { return colors.at(n - 1); }
  constexpr Hsla alpha(std::size_t n) const { return colors.at(11 + n); }
  constexpr Hsla fill() const { return colors[kFill]; }
  constexpr Hsla contrast() const { return colors[kContrast]; }
  constexpr Hsla surface() const { return colors[kSurface]; }
  constexpr Hsla track() const { return colors[kTrack]; }
  friend constexpr bool operator==(const ThemeColorScale&, const ThemeColorScale&) = default;
};

using AlphaScale = std::array<Hsla, 12>;

struct ThemeColors {
  std::array<ThemeColorScale, kSlotCount> scales{};
  AlphaScale black_alpha{};
  AlphaScale white_alpha{};
  RadixColor accent = RadixColor::Indigo;
  RadixColor secondary = RadixColor::Cyan;
  GrayColor gray = GrayColor::Slate;
  Appearance appearance = Appearance::Light;

  const ThemeColorScale& slot(ColorSlot s) const { return scales.at(static_cast<std::size_t>(s)); }
  // Steps A1–A12 of the black and white scales.
  Hsla black(std::size_t n) const { return black_alpha.at(n - 1); }
  Hsla white(std::size_t n) const { return white_alpha.at(n - 1); }
  friend constexpr bool operator==(const ThemeColors&, const ThemeColors&) = default;
};

struct Theme {
  RadiusChoice radius;
  ThemeColors colors;
  std::array<float, 6> radius_scale{};
  std::array<float, 9> line_heights{};
  std::array<float, 9> font_sizes{};
  std::array<float, 9> space{};
  std::array<float, 9> compact_space{};
  std::array<float, 5> font_weights{};
  SpacingMode spacing = SpacingMode::Normal;
  friend constexpr bool operator==(const Theme&, const Theme&) = default;
};

// Levels 1 to 6 of the box shadows of one appearance.
struct ShadowSet {
  std::array<std::vector<zazi::BoxShadow>, 6> levels;
  const std::vector<zazi::BoxShadow>& level(std::size_t n) const { return levels.at(n - 1); }
};

// The base values of the scales both theme models build, each entry times a factor in float.
inline constexpr std::array<float, 6> kRadiusBase = {3, 4, 6, 8, 12, 16};
inline constexpr std::array<float, 9> kFontSizeBase = {12, 14, 16, 18, 20, 24, 28, 35, 60};
inline constexpr std::array<float, 9> kLineHeightBase = {16, 20, 24, 26, 28, 30, 36, 40, 60};
inline constexpr std::array<float, 9> kSpaceBase = {4, 8, 12, 16, 24, 32, 40, 48, 64};
template <std::size_t N>
std::array<float, N> scale_by(const std::array<float, N>& base, float factor) {
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = base[i] * factor;
  return out;
}

// Light, accent Indigo, secondary Cyan, gray Slate; Medium radius, Normal spacing, the base scales.
Theme radix_default_theme();
Theme theme_with_radius(Theme theme, RadiusKind kind, float custom);
// Rebuilds the colour part for the appearance from the current accent, secondary and gray; nothing
// else changes.
void theme_set_appearance(Theme& theme, Appearance appearance);

const ThemeColors& theme_colors(const Theme& theme);
const std::array<float, 6>& theme_radius_scale(const Theme& theme);
// Accent and Secondary are the theme's choices, Gray its gray, the other roles fixed slots.
const ThemeColorScale& theme_color_scale(const ThemeColors& colors, ColorRole role);
// As theme_color_scale, except that Accent and Secondary take the component's own colour unless it
// is Theme.
const ThemeColorScale& component_color_scale(RadixColor color, ColorRole role, const ThemeColors& colors);
// The slot of a colour, Theme meaning the theme's accent (the checkbox's and typography's rule).
const ThemeColorScale& color_scale_of(RadixColor color, const ThemeColors& colors);
// Theme resolves to the theme's mode first; then odd is the normal scale, even the compact one.
const std::array<float, 9>& theme_space_scale(const Theme& theme, SpacingMode mode);
const ThemeColorScale& theme_gray_scale(const ThemeColors& colors);
// White in the light appearance, step 2 of the theme's gray in the dark one.
Hsla theme_panel_color(const ThemeColors& colors);

// A radius choice in pixels for a component whose own base step is `base`: None 0, Small ×0.75,
// Medium ×1, Large ×1.5, Full the largest finite float, Custom its value, Theme the theme's choice by
// the same rule.
float resolve_radius(RadiusChoice choice, float base, const Theme& theme);

// A text size option n (0 to 8) is type step n + 1: the font size and line height in pixels.
struct TypeStep {
  float font_size = 0.0f;
  float line_height = 0.0f;
};
TypeStep theme_type_step(const Theme& theme, std::size_t size);

// The colour part for one appearance (radix_colors.cpp).
ThemeColors radix_theme_new(Appearance appearance, RadixColor accent, RadixColor secondary, GrayColor gray);

// The six shadow levels (shadows.cpp); each call builds new lists.
ShadowSet theme_shadows(const ThemeColors& colors);
ShadowSet light_shadows(const ThemeColors& colors);
ShadowSet dark_shadows(const ThemeColors& colors);

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::Theme, "radix_themes::xtheme::theme::Theme");
