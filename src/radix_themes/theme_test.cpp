/*
 * Pins down the default theme's numbers, the lookups that turn a component's options into values,
 * the shadow tables of both appearances and the theme as an app global. Theme tests build a Theme
 * or ThemeColors, pass it with an option to a resolver and compare the result with a table of
 * cases. Resolvers that return a reference are checked by address, because equal values could not
 * tell which stored scale was picked. The shadow tests turn shadows into short texts through
 * shadow_text, so whole levels compare as readable strings. The last two tests need a
 * zazi::TestApp, since there the theme is looked up by type.
 */
#include "radix_themes/theme.h"

#include <gmock/gmock.h>

#include <limits>
#include <string>

#include "zazi/app/test_app.h"

namespace radix_themes {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(RadixTheme, DefaultScalesAreTheBaseValuesAndTheCompactOnesTheirFloatProducts) {
  // The compact scale is matched with exact float equality, so the expected values are computed
  // with the same float product, base times 0.825f. Decimal literals such as 3.3f are compared
  // through EXPECT_FLOAT_EQ instead, which allows for a last-bit rounding difference.
  const Theme t = radix_default_theme();
  EXPECT_THAT(t.space, ElementsAre(4, 8, 12, 16, 24, 32, 40, 48, 64));
  std::array<float, 9> compact{};
  const float base[] = {4, 8, 12, 16, 24, 32, 40, 48, 64};
  for (std::size_t i = 0; i < 9; ++i) compact[i] = base[i] * 0.825f;
  EXPECT_THAT(t.compact_space, ElementsAreArray(compact));
  EXPECT_FLOAT_EQ(t.compact_space[0], 3.3f);
  EXPECT_FLOAT_EQ(t.compact_space[8], 52.8f);
  EXPECT_THAT(t.line_heights, ElementsAre(16, 20, 24, 26, 28, 30, 36, 40, 60));
  EXPECT_THAT(t.font_sizes, ElementsAre(12, 14, 16, 18, 20, 24, 28, 35, 60));
  EXPECT_THAT(t.radius_scale, ElementsAre(3, 4, 6, 8, 12, 16));
  EXPECT_THAT(t.font_weights, ElementsAre(300, 400, 500, 600, 700));
  EXPECT_EQ(t.spacing, SpacingMode::Normal);
  EXPECT_EQ(t.radius, (RadiusChoice{RadiusKind::Medium, 0.0f}));
  EXPECT_EQ(t.colors.appearance, Appearance::Light);
  EXPECT_EQ(t.colors.accent, RadixColor::Indigo);
  EXPECT_EQ(t.colors.secondary, RadixColor::Cyan);
  EXPECT_EQ(t.colors.gray, GrayColor::Slate);
  // Equal addresses prove that the accessors hand out the theme's own members and not copies.
  EXPECT_EQ(&theme_radius_scale(t), &t.radius_scale);
  EXPECT_EQ(&theme_colors(t), &t.colors);
}

// The size option counts from 0 and indexes font_sizes and line_heights alike: option 2 gives 16
// and 24, the third entry of both. The last valid option is 8, where both values are 60.
TEST(RadixTheme, ASizeOptionIsTheTypeStepAfterIt) {
  const Theme t = radix_default_theme();
  struct Case {
    std::size_t size;
    float font_size, line_height;
  };
  for (const Case& c : {Case{0, 12, 16}, Case{2, 16, 24}, Case{4, 20, 28}, Case{7, 35, 40}, Case{8, 60, 60}}) {
    const TypeStep step = theme_type_step(t, c.size);
    EXPECT_EQ(step.font_size, c.font_size) << c.size;
    EXPECT_EQ(step.line_height, c.line_height) << c.size;
  }
}

// SpacingMode::Theme on the component defers to theme.spacing, while Compact or Normal wins over
// it. So a compact theme still yields the normal scale for a component that asks for Normal.
TEST(RadixTheme, SpacingResolvesTheThemeFirstThenEvenIsCompactAndOddNormal) {
  Theme normal = radix_default_theme();
  Theme compact = normal;
  // Changing the mode leaves both scales in place; the mode only decides which of them a lookup
  // returns.
  compact.spacing = SpacingMode::Compact;
  struct Case {
    const Theme* theme;
    SpacingMode mode;
    bool normal_scale;
  };
  for (const Case& c : {Case{&normal, SpacingMode::Theme, true}, Case{&normal, SpacingMode::Compact, false},
                        Case{&normal, SpacingMode::Normal, true}, Case{&compact, SpacingMode::Theme, false},
                        Case{&compact, SpacingMode::Normal, true}}) {
    const auto& scale = theme_space_scale(*c.theme, c.mode);
    EXPECT_EQ(&scale, c.normal_scale ? &c.theme->space : &c.theme->compact_space)
        << static_cast<int>(c.mode) << " on " << static_cast<int>(c.theme->spacing);
  }
  EXPECT_FLOAT_EQ(theme_space_scale(normal, SpacingMode::Theme).front(), 4.0f);
  EXPECT_FLOAT_EQ(theme_space_scale(normal, SpacingMode::Compact).back(), 52.8f);
}

// The named kinds scale the component's base: Small turns 4 into 3, Medium keeps 6 and Large turns
// 6 into 9. None gives 0, and Custom gives its own number whatever the base is. The kind Theme
// hands the decision to the theme's choice, so base 4 on the large theme becomes 6.
TEST(RadixTheme, RadiusChoicesResolveAgainstTheComponentsBaseStep) {
  const Theme medium = radix_default_theme();
  const Theme large = theme_with_radius(medium, RadiusKind::Large, 0.0f);
  const Theme none = theme_with_radius(medium, RadiusKind::None, 0.0f);
  const Theme custom = theme_with_radius(medium, RadiusKind::Custom, 9.5f);
  EXPECT_EQ(custom.radius, (RadiusChoice{RadiusKind::Custom, 9.5f}));
  // Changing the radius must carry the colours over untouched.
  EXPECT_EQ(custom.colors, medium.colors);
  struct Case {
    RadiusChoice choice;
    const Theme* theme;
    float base;
    float radius;
  };
  // Full is the largest finite float and not infinity, which the isfinite check at the end of the
  // test confirms.
  const float full = std::numeric_limits<float>::max();
  for (const Case& c : {
           // The number stored beside a kind other than Custom is ignored: None with 5.0 still
           // gives 0, and in the last case Theme with 1.0 takes the custom theme's 9.5.
           Case{{RadiusKind::None, 5.0f}, &medium, 4, 0},
           Case{{RadiusKind::Small}, &medium, 4, 3},
           Case{{RadiusKind::Medium}, &medium, 6, 6},
           Case{{RadiusKind::Large}, &medium, 6, 9},
           Case{{RadiusKind::Full}, &medium, 4, full},
           Case{{RadiusKind::Custom, 7.25f}, &medium, 4, 7.25f},
           Case{{RadiusKind::Theme}, &medium, 4, 4},
           Case{{RadiusKind::Theme}, &large, 4, 6},
           Case{{RadiusKind::Theme}, &none, 4, 0},
           Case{{RadiusKind::Theme, 1.0f}, &custom, 4, 9.5f},
       }) {
    EXPECT_EQ(resolve_radius(c.choice, c.base, *c.theme), c.radius)
        << static_cast<int>(c.choice.kind) << " on theme kind " << static_cast<int>(c.theme->radius.kind);
  }
  EXPECT_TRUE(std::isfinite(resolve_radius({RadiusKind::Full}, 4, medium)));
}

TEST(RadixTheme, ColoursMapToTheSlotOfTheSameName) {
  // The two enums are matched through their name tables, so a colour inserted in one list and
  // forgotten in the other shows up here as a name mismatch.
  for (std::size_t c = 0; c < kRadixColorCount; ++c) {
    const ColorSlot slot = slot_of(static_cast<RadixColor>(c));
    EXPECT_EQ(kSlotNames[static_cast<std::size_t>(slot)], kRadixColorNames[c]);
  }
  // Being usable in a static_assert, slot_of has to stay a constant expression.
  static_assert(slot_of(RadixColor::Gray) == ColorSlot::Gray);
  EXPECT_EQ(static_cast<int>(slot_of(RadixColor::Gray)), 25);
  EXPECT_EQ(static_cast<int>(slot_of(RadixColor::Indigo)), 9);
  EXPECT_EQ(static_cast<int>(slot_of(RadixColor::Sky)), 24);
  EXPECT_EQ(static_cast<int>(slot_of(RadixColor::Tomato)), 0);
  EXPECT_EQ(static_cast<int>(slot_of(RadixColor::Gold)), 17);
  // The six gray choices occupy consecutive slots from 25 on, in the order of GrayColor, so choice
  // 5 lands in slot 30.
  for (std::size_t g = 0; g < 6; ++g) {
    EXPECT_EQ(static_cast<std::size_t>(gray_slot(static_cast<GrayColor>(g))), 25 + g);
  }
}

TEST(RadixTheme, RolesPickTheThemesChoicesOrTheirFixedSlots) {
  // If the call returns by value, binding a reference to a member keeps the whole temporary Theme
  // alive to the end of the test, so the addresses compared below stay valid.
  const ThemeColors& c = radix_default_theme().colors;
  struct Case {
    ColorRole role;
    ColorSlot slot;
  };
  for (const Case& k : {Case{ColorRole::Accent, ColorSlot::Indigo}, Case{ColorRole::Secondary, ColorSlot::Cyan},
                        Case{ColorRole::Gray, ColorSlot::Slate}, Case{ColorRole::Blue, ColorSlot::Blue},
                        Case{ColorRole::Ruby, ColorSlot::Ruby}, Case{ColorRole::Yellow, ColorSlot::Yellow},
                        Case{ColorRole::Green, ColorSlot::Green}}) {
    EXPECT_EQ(&theme_color_scale(c, k.role), &c.slot(k.slot)) << static_cast<int>(k.role);
  }
  EXPECT_EQ(&theme_gray_scale(c), &c.slot(ColorSlot::Slate));
}

// A component's own colour counts only where the role leaves the choice open. Ruby with role
// Accent gives the ruby slot, but Ruby with role Blue still gives blue, and with role Gray it
// gives the theme's gray.
TEST(RadixTheme, AComponentsColourReplacesTheThemesOnlyForAccentAndSecondary) {
  ThemeColors c = radix_default_theme().colors;
  // Assigning the field alone is enough to move the gray role, because the slot is looked up from
  // it at each call. Sand also differs from the default Slate, so a lookup that ignored the field
  // would fail.
  c.gray = GrayColor::Sand;
  struct Case {
    RadixColor color;
    ColorRole role;
    ColorSlot slot;
  };
  for (const Case& k : {
           Case{RadixColor::Theme, ColorRole::Accent, ColorSlot::Indigo},
           Case{RadixColor::Ruby, ColorRole::Accent, ColorSlot::Ruby},
           Case{RadixColor::Gray, ColorRole::Accent, ColorSlot::Gray},
           // Role Secondary with the theme's colour is the theme's secondary, not its gray.
           Case{RadixColor::Theme, ColorRole::Secondary, ColorSlot::Cyan},
           Case{RadixColor::Mint, ColorRole::Secondary, ColorSlot::Mint},
           Case{RadixColor::Ruby, ColorRole::Gray, ColorSlot::Sand},
           Case{RadixColor::Theme, ColorRole::Gray, ColorSlot::Sand},
           Case{RadixColor::Ruby, ColorRole::Blue, ColorSlot::Blue},
           Case{RadixColor::Sky, ColorRole::Green, ColorSlot::Green},
       }) {
    EXPECT_EQ(&component_color_scale(k.color, k.role, c), &c.slot(k.slot))
        << static_cast<int>(k.color) << "/" << static_cast<int>(k.role);
  }
  EXPECT_EQ(&component_color_scale(RadixColor::Theme, ColorRole::Accent, c), &theme_color_scale(c, ColorRole::Accent));
  EXPECT_EQ(&color_scale_of(RadixColor::Theme, c), &c.slot(ColorSlot::Indigo));
  EXPECT_EQ(&color_scale_of(RadixColor::Amber, c), &c.slot(ColorSlot::Amber));
}

TEST(RadixTheme, AnAppearanceChangeReplacesOnlyTheColoursAndComesBackEqual) {
  Theme t = theme_with_radius(radix_default_theme(), RadiusKind::Large, 0.0f);
  // None of these choices is a default, so a change of appearance that fell back to the default
  // accent, secondary, gray, radius or spacing would be noticed.
  t.colors = radix_theme_new(Appearance::Light, RadixColor::Ruby, RadixColor::Teal, GrayColor::Mauve);
  t.spacing = SpacingMode::Compact;
  const Theme before = t;
  theme_set_appearance(t, Appearance::Dark);
  EXPECT_EQ(t.colors, radix_theme_new(Appearance::Dark, RadixColor::Ruby, RadixColor::Teal, GrayColor::Mauve));
  EXPECT_NE(t.colors, before.colors);
  // With the old colours put back, the theme must equal the earlier copy. That shows no field
  // outside colors was touched.
  Theme colourless = t;
  colourless.colors = before.colors;
  EXPECT_EQ(colourless, before);
  theme_set_appearance(t, Appearance::Light);
  EXPECT_EQ(t, before);
}

TEST(RadixTheme, ThePanelIsWhiteInLightAndTheGraysSecondStepInDark) {
  Theme t = radix_default_theme();
  EXPECT_EQ(theme_panel_color(t.colors), (Hsla{0.0f, 0.0f, 1.0f, 1.0f}));
  theme_set_appearance(t, Appearance::Dark);
  EXPECT_EQ(theme_panel_color(t.colors), t.colors.slot(ColorSlot::Slate).step(2));
}

// Colours of the shadow tables by name: "gN" alpha step N of the theme's gray, "bN" of black.
std::string shadow_text(const zazi::BoxShadow& s, const ThemeColors& c) {
  // The question mark survives when the colour is neither a gray nor a black step, and then fails
  // the comparison with the table visibly.
  std::string colour = "?";
  for (std::size_t n = 1; n <= 12; ++n) {
    if (s.color == theme_gray_scale(c).alpha(n)) colour = "g" + std::to_string(n);
  }
  // This loop runs second, so a colour that equals both a gray and a black step is named after the
  // black one.
  for (std::size_t n = 1; n <= 12; ++n) {
    if (s.color == c.black(n)) colour = "b" + std::to_string(n);
  }
  // std::to_string writes six decimals, and this trims them: 1.500000 becomes 1.5, and 40.000000
  // becomes 40. and then 40. The search stops at the point, so the zero of 40 itself is kept.
  auto num = [](float v) {
    std::string text = std::to_string(v);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  };
  return num(s.offset.x.value) + " " + num(s.offset.y.value) + " " + num(s.blur_radius.value) + " " +
         num(s.spread_radius.value) + " " + colour + (s.inset ? " inset" : "");
}

// The outer list has one entry per level, added before its shadows are visited, so an empty level
// would still hold its place.
std::vector<std::vector<std::string>> shadow_texts(const ShadowSet& set, const ThemeColors& c) {
  std::vector<std::vector<std::string>> out;
  for (const auto& level : set.levels) {
    out.emplace_back();
    for (const zazi::BoxShadow& s : level) out.back().push_back(shadow_text(s, c));
  }
  return out;
}

// The rows are levels 1 to 6, and order counts within a level too. A text reads x, y, blur, spread
// and colour, so "0 2 3 -2 g3" is offset 0 and 2, blur 3, spread -2 and the gray's alpha step 3.
TEST(RadixShadows, LightLevelsAreTheTableExactly) {
  const ThemeColors c = radix_theme_new(Appearance::Light, RadixColor::Indigo, RadixColor::Cyan, GrayColor::Slate);
  EXPECT_THAT(shadow_texts(light_shadows(c), c),
              ElementsAre(ElementsAre("0 0 0 1 g5 inset", "0 1.5 2 0 g2 inset", "0 1.5 2 0 b2 inset"),
                          ElementsAre("0 0 0 1 g3", "0 0 0 0.5 b1", "0 1 1 0 g2", "0 2 1 -1 b1", "0 1 3 0 b1"),
                          ElementsAre("0 0 0 1 g3", "0 2 3 -2 g3", "0 3 12 -4 b2", "0 4 16 -8 b2"),
                          ElementsAre("0 0 0 1 g3", "0 8 40 0 b1", "0 12 32 -16 g3"),
                          ElementsAre("0 0 0 1 g3", "0 12 60 0 b3", "0 12 32 -16 g5"),
                          ElementsAre("0 0 0 1 g3", "0 12 60 0 b3", "0 16 64 0 g2", "0 16 36 -20 g7")));
  // theme_shadows gets no appearance argument; it chooses the table from the colours it is given.
  EXPECT_EQ(shadow_texts(theme_shadows(c), c), shadow_texts(light_shadows(c), c));
}

// The dark table is not the light one with other colours: its first level has a fourth inset
// shadow, and the black steps go up to 11.
TEST(RadixShadows, DarkLevelsAreTheTableExactly) {
  const ThemeColors c = radix_theme_new(Appearance::Dark, RadixColor::Indigo, RadixColor::Cyan, GrayColor::Slate);
  EXPECT_THAT(shadow_texts(dark_shadows(c), c),
              ElementsAre(ElementsAre("0 0 0 1 g3 inset", "0 1.5 2 0 g3 inset", "0 1.5 2 0 b5 inset", "0 0 0 1 g4 inset"),
                          ElementsAre("0 0 0 1 g6", "0 0 0 0.5 b3", "0 1 1 0 b6", "0 2 1 -1 b6", "0 1 3 0 b5"),
                          ElementsAre("0 0 0 1 g6", "0 2 3 -2 b3", "0 3 12 -4 b6", "0 4 16 -8 b7"),
                          ElementsAre("0 0 0 1 g6", "0 8 40 0 b3", "0 12 32 -16 b5"),
                          ElementsAre("0 0 0 1 g6", "0 12 60 0 b5", "0 12 32 -16 b7"),
                          ElementsAre("0 0 0 1 g6", "0 12 60 0 b4", "0 16 64 0 b6", "0 16 36 -20 b11")));
  EXPECT_EQ(shadow_texts(theme_shadows(c), c), shadow_texts(dark_shadows(c), c));
}

TEST(RadixShadows, TheGrayChoiceRecoloursTheGrayShadowsOnly) {
  const ThemeColors slate = radix_theme_new(Appearance::Light, RadixColor::Indigo, RadixColor::Cyan, GrayColor::Slate);
  const ThemeColors sand = radix_theme_new(Appearance::Light, RadixColor::Indigo, RadixColor::Cyan, GrayColor::Sand);
  const ShadowSet a = light_shadows(slate);
  const ShadowSet b = light_shadows(sand);
  const ThemeColorScale& g = theme_gray_scale(slate);
  for (std::size_t level = 0; level < 6; ++level) {
    // A fatal check, because the loop below uses the same index in both sets.
    ASSERT_EQ(a.levels[level].size(), b.levels[level].size());
    for (std::size_t i = 0; i < a.levels[level].size(); ++i) {
      bool gray = false;
      for (std::size_t n = 1; n <= 12; ++n) gray |= a.levels[level][i].color == g.alpha(n);
      // A shadow may change colour between the two grays exactly when its colour is one of slate's
      // alpha steps. The rule works in both directions, so a black shadow that changed and a gray
      // one that did not would both fail.
      EXPECT_EQ(a.levels[level][i].color == b.levels[level][i].color, !gray) << level + 1 << "/" << i;
    }
  }
}

TEST(RadixThemeGlobal, ComponentsReadTheInstalledTheme) {
  zazi::TestApp t;
  // Medium with 0 is the default radius already, so the installed theme equals the default one.
  t.update([](zazi::App& app) { app.set_global(theme_with_radius(radix_default_theme(), RadiusKind::Medium, 0.0f)); });
  EXPECT_EQ(t.with_app([](zazi::App& app) { return app.global<Theme>().colors.accent; }), RadixColor::Indigo);
}

// The app is built inside the death statement, so it lives and dies in the child process. The
// pattern is matched against that process's error output and fixes the type name as it is printed
// there.
TEST(RadixThemeGlobalDeathTest, AMissingThemeIsFatalWithItsTypeName) {
  EXPECT_DEATH(
      {
        zazi::TestApp t;
        t.with_app([](zazi::App& app) { (void)app.global<Theme>(); });
      },
      "no global of type radix_themes::xtheme::theme::Theme exists");
}

}  // namespace
}  // namespace radix_themes
