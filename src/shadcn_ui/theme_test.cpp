/*
 * Checks the theme that shadcn_theme_new returns, the helpers that pick its colours and scales,
 * the two built-in palettes, and the failure when the theme global is absent. The theme cases
 * change spacing or appearance and read the result back through the helpers. The palette cases
 * call build_default_themes directly and read entries by index or by named accessor. Each case
 * builds its own values, so the order of the cases does not matter.
 */
#include "shadcn_ui/theme.h"

#include <gmock/gmock.h>

#include "zazi/app/test_app.h"

namespace shadcn_ui {
namespace {

using ::testing::ElementsAre;

TEST(ShadcnTheme, ANewThemeHasTheBuiltInSetsInLightModeWithNormalSpacing) {
  const Theme t = shadcn_theme_new();
  EXPECT_EQ(t.light_colors.name, "Default Light");
  EXPECT_EQ(t.dark_colors.name, "Default Dark");
  EXPECT_EQ(t.light_colors.author, "Tovana");
  EXPECT_EQ(t.dark_colors.author, "Tovana");
  EXPECT_TRUE(t.extra_colors.empty());
  EXPECT_EQ(t.radius, (radix_themes::RadiusChoice{radix_themes::RadiusKind::Medium, 0.0f}));
  EXPECT_TRUE(t.normal_spacing);
  EXPECT_FALSE(t.is_dark);
  // Addresses are compared, so the helper has to return a reference into the theme it was given; a
  // copy with equal colours would fail. The radius scale is held to the same rule.
  EXPECT_EQ(&shadcn_theme_mode_color(t), &t.light_colors);
  EXPECT_EQ(&shadcn_theme_radius_scale(t), &t.radius_scale);
  EXPECT_THAT(t.radius_scale, ElementsAre(3, 4, 6, 8, 12, 16));
  EXPECT_THAT(t.font_sizes, ElementsAre(12, 14, 16, 18, 20, 24, 28, 35, 60));
  EXPECT_THAT(t.line_heights, ElementsAre(16, 20, 24, 26, 28, 30, 36, 40, 60));
  // A second, separate build has to compare equal, so building the sets must give the same values
  // each time.
  const DefaultThemes sets = build_default_themes();
  EXPECT_EQ(sets.light, t.light_colors);
  EXPECT_EQ(sets.dark, t.dark_colors);
}

TEST(ShadcnTheme, TheSpaceScaleIsNormalUntilCompactSpacingIsChosen) {
  const Theme t = shadcn_theme_new();
  EXPECT_THAT(shadcn_theme_space_scale(t), ElementsAre(4, 8, 12, 16, 24, 32, 40, 48, 64));
  const Theme compact = shadcn_theme_with_spacing(t, false);
  // Each compact step is 0.875 of the normal one: 4 becomes 3.5 and 64 becomes 56. These values
  // are exact in a float, so plain equality is enough.
  EXPECT_THAT(shadcn_theme_space_scale(compact), ElementsAre(3.5f, 7, 10.5f, 14, 21, 28, 35, 42, 56));
  // Switching back must give a theme equal to the first, so a change of spacing may leave no other
  // trace.
  EXPECT_EQ(shadcn_theme_with_spacing(compact, true), t);
}

TEST(ShadcnTheme, TheModeFollowsTheAppearance) {
  Theme t = shadcn_theme_new();
  shadcn_theme_set_appearance(t, radix_themes::Appearance::Dark);
  EXPECT_TRUE(t.is_dark);
  EXPECT_EQ(shadcn_theme_mode_color(t).name, "Default Dark");
  shadcn_theme_set_appearance(t, radix_themes::Appearance::Light);
  EXPECT_EQ(shadcn_theme_mode_color(t).name, "Default Light");
}

TEST(ShadcnPalette, SpotColoursAreBuiltAsTheirTableSays) {
  const DefaultThemes s = build_default_themes();
  const Hsla c34 = s.light.colors[34];
  const Hsla c13 = s.light.colors[13];
  // Entry 34 takes hue, saturation and lightness from entry 13 and differs in alpha alone, 1.0
  // against 0.7.
  EXPECT_EQ((Hsla{c13.h, c13.s, c13.l, 1.0f}), c34);
  EXPECT_NEAR(c13.a, 0.7f, 1e-6f);
  for (const ThemePolychromy* set : {&s.light, &s.dark}) {
    EXPECT_EQ(set->colors[55], (Hsla{0.0f, 0.0f, 0.0f, 0.0f})) << set->name;
    for (std::size_t i = 0; i < kPaletteSize; ++i) {
      EXPECT_GE(set->colors[i].a, 0.0f);
      EXPECT_LE(set->colors[i].h, 1.0f) << set->name << " " << i;
    }
  }
  EXPECT_EQ(s.light.colors[26], s.dark.colors[26]);
  EXPECT_EQ(s.light.colors[27], s.dark.colors[27]);
  EXPECT_NEAR(s.light.colors[26].l, 0.424f, 1e-6f);
  EXPECT_NEAR(s.light.colors[27].l, 0.624f, 1e-6f);
  // Hue is stored as a fraction of a full turn, so 221 degrees is 221/360, and 1 is the upper
  // limit checked in the loop.
  EXPECT_EQ(s.light.link(), (Hsla{221.0f / 360.0f, 0.83f, 0.53f, 1.0f}));
  EXPECT_NEAR(s.dark.colors[52].a, 0.1f, 1e-6f);
  EXPECT_NEAR(s.light.colors[52].a, 0.1f, 1e-6f);
  EXPECT_NEAR(s.light.colors[23].a, 0.25f, 1e-6f);
  EXPECT_NEAR(s.dark.colors[23].a, 0.1f, 1e-6f);
}

TEST(ShadcnPalette, TheNamedColoursAreTheirEntries) {
  const ThemePolychromy light = build_default_themes().light;
  const ThemePolychromy dark = build_default_themes().dark;
  // Expected values are written with the hue in degrees, then converted; the comparisons after
  // that are exact, without a tolerance.
  auto hsl = [](float h, float s, float l) { return color::hsl_degrees(h, s, l); };
  EXPECT_EQ(light.border(), hsl(240, 5, 96));
  EXPECT_EQ(light.primary(), hsl(223, 5.9f, 10));
  EXPECT_EQ(light.primary_pressed(), hsl(223, 1.9f, 25));
  EXPECT_EQ(light.primary_text(), hsl(223, 0, 98));
  EXPECT_EQ(light.primary_hover(), hsl(223, 5.9f, 15));
  EXPECT_EQ(light.popup(), hsl(0, 0, 100));
  EXPECT_EQ(light.placeholder(), hsl(240, 3.8f, 46.1f));
  EXPECT_EQ(light.secondary(), hsl(240, 5.9f, 96.9f));
  EXPECT_EQ(light.secondary_pressed(), hsl(240, 5.9f, 90));
  EXPECT_EQ(light.secondary_text(), hsl(240, 59, 10));
  EXPECT_EQ(light.secondary_hover(), hsl(240, 5.9f, 98));
  EXPECT_EQ(dark.border(), hsl(240, 3.7f, 15.9f));
  EXPECT_EQ(dark.primary(), hsl(223, 0, 98));
  EXPECT_EQ(dark.primary_text(), hsl(223, 5.9f, 10));
  EXPECT_EQ(dark.popup(), hsl(0, 0, 10));
  EXPECT_EQ(dark.placeholder(), hsl(240, 5, 64.9f));
  EXPECT_EQ(dark.secondary(), hsl(240, 0, 13));
  EXPECT_EQ(dark.secondary_text(), hsl(0, 0, 78));
  EXPECT_EQ(dark.secondary_hover(), hsl(240, 0, 15));
}

TEST(ShadcnThemeGlobalDeathTest, AMissingThemeIsFatalWithItsTypeName) {
  // The block runs in a child process, so its abort does not end the test run, and the text is
  // matched against what the child writes to stderr.
  EXPECT_DEATH(
      {
        zazi::TestApp t;
        t.with_app([](zazi::App& app) { (void)app.global<Theme>(); });
      },
      "no global of type shadcn_ui::xtheme::theme::Theme exists");
}

}  // namespace
}  // namespace shadcn_ui
