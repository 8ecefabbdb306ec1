/*
 * Builds the default theme and answers the lookups components make while rendering. Colours come
 * from radix_theme_new, while the number scales are the base tables times a factor. The role
 * lookups meet in component_color_scale, which picks a slot of the colour set. Scales are returned
 * by reference into the caller's Theme or ThemeColors, so they must not outlive it, and replacing
 * the colours changes what they show.
 */
#include "radix_themes/theme.h"

#include <limits>

#include "xstd/fatal.h"

namespace radix_themes {

namespace {
// Applied to space only: a 16 pixel step becomes 13.2.
constexpr float kCompactFactor = 0.825f;
}  // namespace

Theme radix_default_theme() {
  Theme theme;
  theme.colors = radix_theme_new(Appearance::Light, RadixColor::Indigo, RadixColor::Cyan, GrayColor::Slate);
  theme.space = scale_by(kSpaceBase, 1.0f);
  theme.compact_space = scale_by(kSpaceBase, kCompactFactor);
  theme.line_heights = scale_by(kLineHeightBase, 1.0f);
  theme.radius_scale = scale_by(kRadiusBase, 1.0f);
  theme.font_sizes = scale_by(kFontSizeBase, 1.0f);
  theme.spacing = SpacingMode::Normal;
  theme.radius = {RadiusKind::Medium, 0.0f};
  theme.font_weights = {300, 400, 500, 600, 700};
  return theme;
}

// Works on its own copy, so the caller's theme is unchanged. The custom value is stored for any
// kind but read for Custom only.
Theme theme_with_radius(Theme theme, RadiusKind kind, float custom) {
  theme.radius = {kind, custom};
  return theme;
}

void theme_set_appearance(Theme& theme, Appearance appearance) {
  const ThemeColors& c = theme.colors;
  // c refers to the colours being replaced; the new set is built in full before the assignment
  // overwrites them.
  theme.colors = radix_theme_new(appearance, c.accent, c.secondary, c.gray);
}

const ThemeColors& theme_colors(const Theme& theme) { return theme.colors; }
const std::array<float, 6>& theme_radius_scale(const Theme& theme) { return theme.radius_scale; }

const ThemeColorScale& theme_color_scale(const ThemeColors& colors, ColorRole role) {
  return component_color_scale(RadixColor::Theme, role, colors);
}

// The component's colour counts for Accent and Secondary only: Ruby with role Gray still gives the
// theme's gray.
const ThemeColorScale& component_color_scale(RadixColor color, ColorRole role, const ThemeColors& colors) {
  switch (role) {
    case ColorRole::Accent:
      // The theme's own accent must be a real colour; Theme has no entry in the name table, and
      // slot_of would throw.
      return colors.slot(slot_of(color == RadixColor::Theme ? colors.accent : color));
    case ColorRole::Secondary:
      return colors.slot(slot_of(color == RadixColor::Theme ? colors.secondary : color));
    case ColorRole::Gray:
      return theme_gray_scale(colors);
    case ColorRole::Blue:
      return colors.slot(ColorSlot::Blue);
    case ColorRole::Ruby:
      return colors.slot(ColorSlot::Ruby);
    case ColorRole::Yellow:
      return colors.slot(ColorSlot::Yellow);
    case ColorRole::Green:
      return colors.slot(ColorSlot::Green);
  }
  xstd::fatal("colour role out of range");
}

const ThemeColorScale& color_scale_of(RadixColor color, const ThemeColors& colors) {
  return component_color_scale(color, ColorRole::Accent, colors);
}

const std::array<float, 9>& theme_space_scale(const Theme& theme, SpacingMode mode) {
  const SpacingMode resolved = mode == SpacingMode::Theme ? theme.spacing : mode;
  // Compact is 0 and Normal 1. A theme whose own mode is Theme, 2, is even and so gets the compact
  // scale.
  return (static_cast<std::uint8_t>(resolved) & 1) != 0 ? theme.space : theme.compact_space;
}

const ThemeColorScale& theme_gray_scale(const ThemeColors& colors) { return colors.slot(gray_slot(colors.gray)); }

Hsla theme_panel_color(const ThemeColors& colors) {
  return colors.appearance == Appearance::Dark ? theme_gray_scale(colors).step(2) : color::white();
}

TypeStep theme_type_step(const Theme& theme, std::size_t size) {
  // Counts from 0: size 2 in the default theme is 16 on a line of 24. A size above 8 throws
  // std::out_of_range.
  return {theme.font_sizes.at(size), theme.line_heights.at(size)};
}

// With a base of 8, Small gives 6 and Large 12. Custom ignores the base.
float resolve_radius(RadiusChoice choice, float base, const Theme& theme) {
  switch (choice.kind) {
    case RadiusKind::None:
      return 0.0f;
    case RadiusKind::Small:
      return base * 0.75f;
    case RadiusKind::Medium:
      return base;
    case RadiusKind::Large:
      return base * 1.5f;
    case RadiusKind::Full:
      return std::numeric_limits<float>::max();
    case RadiusKind::Custom:
      return choice.custom;
    case RadiusKind::Theme:
      // The theme never stores Theme itself; were it to, its own choice would be Medium.
      if (theme.radius.kind == RadiusKind::Theme) return base;
      // Recurses once at most, since the line above has ruled out Theme as the theme's kind.
      return resolve_radius(theme.radius, base, theme);
  }
  xstd::fatal("radius kind out of range");
}

}  // namespace radix_themes
