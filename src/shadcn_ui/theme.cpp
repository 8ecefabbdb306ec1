/*
 * Holds the colour palette as a constant table and turns it into a theme value that can be
 * installed as the app's global. Each table row describes one colour for light and for dark mode,
 * and building the default sets converts every row into the same index of both sets. A new theme
 * takes those sets and adds the radius, type and two space scales derived from the radix base
 * scales. Changing the spacing or the appearance afterwards only flips a flag; the accessors read
 * the flags and return references into the theme, so nothing is rebuilt.
 */
#include "shadcn_ui/theme.h"

namespace shadcn_ui {

namespace {

// One palette entry: hue in degrees, saturation and lightness in percent, and how it is finished.
struct Entry {
  // Selects how build finishes the colour, and with that what x means.
  enum class Make : std::uint8_t { Plain, AdjustAlpha, AdjustLightness, WithAlpha, Transparent };
  float h = 0, s = 0, l = 0;
  Make make = Make::Plain;
  // A signed change for the two adjusting kinds, the final alpha itself for WithAlpha, and unused
  // for Plain and Transparent.
  float x = 0;

  // Converts the stored degrees and percentages on each call. The table can stay constexpr because
  // it holds only these numbers, not finished colours.
  Hsla build() const {
    switch (make) {
      case Make::Plain:
        return color::hsl_degrees(h, s, l);
      case Make::AdjustAlpha:
        // The change is applied to an opaque colour, so an x of -0.3 leaves an alpha of about 0.7.
        return color::adjust_alpha(color::hsl_degrees(h, s, l), x);
      case Make::AdjustLightness:
        return color::adjust_lightness(color::hsl_degrees(h, s, l), x);
      case Make::WithAlpha:
        // Here x is absolute: 0.1 means an alpha of 0.1, about what AdjustAlpha reaches with -0.9.
        // Row 52 uses one form for light and the other for dark.
        return color::hsla_degrees(h, s, l, x);
      case Make::Transparent:
        // Hue, saturation and lightness are ignored, so the result is black at alpha 0.
        return Hsla{0.0f, 0.0f, 0.0f, 0.0f};
    }
    // Each named kind returns above; this covers a value outside the enum, which the language
    // allows.
    return {};
  }
};

constexpr Entry hsl(float h, float s, float l) { return {h, s, l, Entry::Make::Plain, 0}; }
constexpr Entry alpha(float h, float s, float l, float x) { return {h, s, l, Entry::Make::AdjustAlpha, x}; }
// Despite the name it works both ways: a negative x darkens, as in row 26, and a positive one
// lightens, as in row 27.
constexpr Entry lighter(float h, float s, float l, float x) { return {h, s, l, Entry::Make::AdjustLightness, x}; }
constexpr Entry with_alpha(float h, float s, float l, float a) { return {h, s, l, Entry::Make::WithAlpha, a}; }
constexpr Entry transparent() { return {0, 0, 0, Entry::Make::Transparent, 0}; }

// Light comes first. The table is filled by position, so swapping the members would exchange the
// two modes without a compile error. The row number is the palette index: a row inserted in the
// middle moves every later colour away from the index constants that the accessors use.
struct Row {
  Entry light, dark;
};

// clang-format off
constexpr Row kPalette[kPaletteSize] = {
    /*  0 border */            {hsl(240, 5, 96), hsl(240, 3.7f, 15.9f)},
    /*  1 */                   {hsl(240, 5.9f, 10), hsl(0, 0, 78)},
    /*  2 primary */           {hsl(223, 5.9f, 10), hsl(223, 0, 98)},
    /*  3 primary_pressed */   {hsl(223, 1.9f, 25), hsl(223, 0, 80)},
    /*  4 primary_text */      {hsl(223, 0, 98), hsl(223, 5.9f, 10)},
    /*  5 primary_hover */     {hsl(223, 5.9f, 15), hsl(223, 0, 90)},
    /*  6 */                   {hsl(240, 10, 3.9f), hsl(0, 0, 78)},
    /*  7 */                   {hsl(0, 0, 100), hsl(0, 0, 8)},
    /*  8 */                   {hsl(240, 5.9f, 90), hsl(240, 3.7f, 16.9f)},
    /*  9 popup */             {hsl(0, 0, 100), hsl(0, 0, 10)},
    /* 10 */                   {hsl(240, 10, 3.9f), hsl(0, 0, 78)},
    /* 11 */                   {hsl(0, 0, 100), hsl(299, 2, 11)},
    /* 12 */                   {hsl(240, 5.9f, 90), hsl(240, 3.7f, 16.9f)},
    /* 13 */                   {alpha(240, 4.8f, 95.9f, -0.3f), alpha(240, 3.7f, 15.9f, -0.3f)},
    /* 14 */                   {hsl(0, 0, 100), hsl(0, 0, 8)},
    /* 15 */                   {hsl(240, 10, 3.9f), hsl(0, 0, 78)},
    /* 16 */                   {hsl(240, 10, 3.9f), hsl(0, 0, 78)},
    /* 17 */                   {hsl(211, 97, 85), hsl(211, 97, 22)},
    /* 18 */                   {hsl(0, 84.2f, 60.2f), hsl(0, 62.8f, 30.6f)},
    /* 19 */                   {hsl(0, 84.2f, 47), hsl(0, 62.8f, 20.6f)},
    /* 20 */                   {hsl(0, 0, 98), hsl(0, 0, 78)},
    /* 21 */                   {hsl(0, 84.2f, 65), hsl(0, 62.8f, 35.6f)},
    /* 22 */                   {hsl(0, 84.2f, 65), hsl(0, 62.8f, 35.6f)},
    /* 23 */                   {alpha(235, 30, 44, -0.75f), alpha(235, 30, 44, -0.9f)},
    /* 24 */                   {hsl(240, 5.9f, 90), hsl(240, 3.7f, 15.9f)},
    /* 25 link */              {hsl(221, 83, 53), hsl(221, 83, 53)},
    /* 26 */                   {lighter(221, 83, 53, -0.2f), lighter(221, 83, 53, -0.2f)},
    /* 27 */                   {lighter(221, 83, 53, 0.2f), lighter(221, 83, 53, 0.2f)},
    /* 28 */                   {hsl(0, 0, 100), hsl(0, 0, 8)},
    /* 29 */                   {alpha(211, 97, 85, -0.8f), alpha(240, 3.7f, 15, -0.8f)},
    /* 30 */                   {hsl(211, 97, 85), hsl(240, 5.9f, 35.5f)},
    /* 31 */                   {hsl(240, 5, 96), hsl(240, 3.7f, 10)},
    /* 32 */                   {hsl(0, 0, 100), hsl(0, 0, 8)},
    /* 33 */                   {hsl(240, 4.8f, 95), hsl(240, 3.7f, 15.9f)},
    /* 34 */                   {hsl(240, 4.8f, 95.9f), hsl(240, 3.7f, 15.9f)},
    /* 35 placeholder */       {hsl(240, 3.8f, 46.1f), hsl(240, 5, 64.9f)},
    /* 36 */                   {hsl(223, 5.9f, 10), hsl(223, 0, 98)},
    /* 37 */                   {hsl(240, 5.9f, 65), hsl(240, 4.9f, 83.9f)},
    /* 38 */                   {alpha(0, 0, 97, -0.25f), alpha(240, 1, 15, -0.25f)},
    /* 39 */                   {alpha(0, 0, 69, -0.1f), alpha(0, 0, 48, -0.1f)},
    /* 40 */                   {hsl(0, 0, 59), hsl(0, 0, 68)},
    /* 41 secondary */         {hsl(240, 5.9f, 96.9f), hsl(240, 0, 13)},
    /* 42 secondary_pressed */ {hsl(240, 5.9f, 90), hsl(240, 0, 10)},
    /* 43 secondary_text */    {hsl(240, 59, 10), hsl(0, 0, 78)},
    /* 44 secondary_hover */   {hsl(240, 5.9f, 98), hsl(240, 0, 15)},
    /* 45 */                   {hsl(0, 0, 98), hsl(240, 0, 10)},
    /* 46 */                   {hsl(240, 4.8f, 92), hsl(240, 3.7f, 15.9f)},
    /* 47 */                   {hsl(240, 5.9f, 10), hsl(240, 4.8f, 95.9f)},
    /* 48 */                   {hsl(220, 13, 91), hsl(240, 3.7f, 15.9f)},
    /* 49 */                   {hsl(240, 5.3f, 26.1f), hsl(240, 4.8f, 95.9f)},
    /* 50 */                   {hsl(240, 5.9f, 10), hsl(0, 0, 98)},
    /* 51 */                   {hsl(0, 0, 98), hsl(240, 5.9f, 10)},
    /* 52 */                   {alpha(223, 5.9f, 10, -0.9f), with_alpha(223, 0, 98, 0.1f)},
    /* 53 */                   {hsl(223, 5.9f, 10), hsl(223, 0, 98)},
    /* 54 */                   {hsl(0, 0, 100), hsl(0, 0, 8)},
    /* 55 */                   {transparent(), transparent()},
    /* 56 */                   {hsl(0, 0, 100), hsl(0, 0, 8)},
    /* 57 */                   {hsl(240, 10, 3.9f), hsl(0, 0, 78)},
    /* 58 */                   {hsl(240, 4.8f, 95.9f), hsl(299, 0, 5.5f)},
    /* 59 */                   {hsl(240, 10, 3.9f), hsl(0, 0, 78)},
    /* 60 */                   {hsl(0, 0, 100), hsl(0, 0, 8)},
    /* 61 */                   {alpha(211, 97, 85, -0.8f), alpha(240, 3.7f, 15, -0.8f)},
    /* 62 */                   {hsl(211, 97, 85), hsl(240, 5.9f, 35.5f)},
    /* 63 */                   {hsl(240, 5, 96), hsl(240, 3.7f, 10)},
    /* 64 */                   {hsl(0, 0, 100), hsl(0, 0, 8)},
    /* 65 */                   {alpha(240, 10, 3.9f, -0.3f), alpha(0, 0, 78, -0.3f)},
    /* 66 */                   {hsl(240, 4.8f, 95), alpha(240, 3.7f, 15.9f, -0.5f)},
    /* 67 */                   {hsl(240, 7.7f, 94.5f), alpha(240, 3.7f, 16.9f, -0.5f)},
    /* 68 */                   {hsl(0, 0, 100), hsl(0, 0, 9.7f)},
    /* 69 */                   {hsl(240, 5.9f, 90), hsl(240, 3.7f, 15.9f)},
    /* 70 */                   {hsl(240, 5.9f, 78), hsl(240, 3.7f, 28)},
};
// clang-format on

}  // namespace

DefaultThemes build_default_themes() {
  DefaultThemes themes{{"Default Light", "Tovana", {}}, {"Default Dark", "Tovana", {}}};
  // Both sets and the table share one size, so one index serves all three. A table with too few
  // rows would still compile, and its missing rows would come out as plain black, the default
  // entry.
  for (std::size_t i = 0; i < kPaletteSize; ++i) {
    themes.light.colors[i] = kPalette[i].light.build();
    themes.dark.colors[i] = kPalette[i].dark.build();
  }
  return themes;
}

// The extra colour sets stay empty, and every other part of the theme is filled here.
Theme shadcn_theme_new() {
  Theme theme;
  using radix_themes::scale_by;
  // A factor of 1 keeps the base values. The same helper is used for all the scales, so a
  // different factor here would resize just that one.
  theme.font_sizes = scale_by(radix_themes::kFontSizeBase, 1.0f);
  theme.line_heights = scale_by(radix_themes::kLineHeightBase, 1.0f);
  theme.radius_scale = scale_by(radix_themes::kRadiusBase, 1.0f);
  theme.space = scale_by(radix_themes::kSpaceBase, 1.0f);
  // Both space scales are computed up front, so choosing the spacing later is only a matter of
  // which one is read. A base step of 32 becomes 32 * 0.875 = 28 here.
  theme.compact_space = scale_by(radix_themes::kSpaceBase, 0.875f);
  DefaultThemes sets = build_default_themes();
  // The local sets are not used again, so their names and colours are moved instead of copied.
  theme.light_colors = std::move(sets.light);
  theme.dark_colors = std::move(sets.dark);
  // The second value matters only for a custom radius; Medium takes its size from the radius
  // scale.
  theme.radius = {radix_themes::RadiusKind::Medium, 0.0f};
  theme.normal_spacing = true;
  theme.is_dark = false;
  return theme;
}

// Works on its own copy and returns it, so the caller's theme is unchanged and the result has to
// be kept.
Theme shadcn_theme_with_spacing(Theme theme, bool normal_spacing) {
  theme.normal_spacing = normal_spacing;
  return theme;
}

// Changes the theme in place, unlike the spacing function. Any appearance other than Dark selects
// light mode.
void shadcn_theme_set_appearance(Theme& theme, radix_themes::Appearance appearance) {
  theme.is_dark = appearance == radix_themes::Appearance::Dark;
}

// The reference points into the theme passed in, so that theme must outlive it; the result for a
// temporary theme must not be kept. A reference fetched earlier does not follow a later change of
// mode.
const ThemePolychromy& shadcn_theme_mode_color(const Theme& theme) {
  return theme.is_dark ? theme.dark_colors : theme.light_colors;
}

// There is a single radius scale, so compact spacing does not make corners tighter.
const std::array<float, 6>& shadcn_theme_radius_scale(const Theme& theme) { return theme.radius_scale; }

// The same index gives the normal or the compact step, so callers pick a step without asking which
// spacing is on. As with the colours, the reference lives only as long as the theme.
const std::array<float, 9>& shadcn_theme_space_scale(const Theme& theme) {
  return theme.normal_spacing ? theme.space : theme.compact_space;
}

}  // namespace shadcn_ui
