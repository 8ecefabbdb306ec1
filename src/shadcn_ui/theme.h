#pragma once
// The shadcn theme: the global the shadcn components read while they render. Its two colour sets
// (light and dark, 71 colours each) are literal hue, saturation and lightness values built in code;
// beside them a radius choice and the radius, type and two space scales.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "color/color.h"
#include "radix_themes/theme.h"
#include "xstd/type_name.h"

namespace shadcn_ui {

using color::Hsla;

inline constexpr std::size_t kPaletteSize = 71;

// The palette entries the components read, by index; the others travel with the set unread.
namespace palette {
inline constexpr std::size_t kBorder = 0;
inline constexpr std::size_t kPrimary = 2;
inline constexpr std::size_t kPrimaryPressed = 3;
inline constexpr std::size_t kPrimaryText = 4;
inline constexpr std::size_t kPrimaryHover = 5;
inline constexpr std::size_t kPopup = 9;
inline constexpr std::size_t kLink = 25;
inline constexpr std::size_t kPlaceholder = 35;
inline constexpr std::size_t kSecondary = 41;
inline constexpr std::size_t kSecondaryPressed = 42;
inline constexpr std::size_t kSecondaryText = 43;
inline constexpr std::size_t kSecondaryHover = 44;
}  // namespace palette

struct ThemePolychromy {
  std::string name;
  std::optional<std::string> author;
  std::array<Hsla, kPaletteSize> colors{};

  Hsla border() const { return colors[palette::kBorder]; }
  Hsla primary() const { return colors[palette::kPrimary]; }
  Hsla primary_pressed() const { return colors[palette::kPrimaryPressed]; }
  Hsla primary_text() const { return colors[palette::kPrimaryText]; }
  Hsla primary_hover() const { return colors[palette::kPrimaryHover]; }
  Hsla popup() const { return colors[palette::kPopup]; }
  Hsla link() const { return colors[palette::kLink]; }
  Hsla placeholder() const { return colors[palette::kPlaceholder]; }
  Hsla secondary() const { return colors[palette::kSecondary]; }
  Hsla secondary_pressed() const { return colors[palette::kSecondaryPressed]; }
  Hsla secondary_text() const { return colors[palette::kSecondaryText]; }
  Hsla secondary_hover() const { return colors[palette::kSecondaryHover]; }
  friend bool operator==(const ThemePolychromy&, const ThemePolychromy&) = default;
};

struct Theme {
  ThemePolychromy dark_colors;
  ThemePolychromy light_colors;
  std::vector<ThemePolychromy> extra_colors;
  // Never Theme itself: this is what components with the radius choice Theme inherit.
  radix_themes::RadiusChoice radius;
  std::array<float, 6> radius_scale{};
  std::array<float, 9> font_sizes{};
  std::array<float, 9> line_heights{};
  std::array<float, 9> space{};
  std::array<float, 9> compact_space{};
  bool normal_spacing = true;
  bool is_dark = false;
  friend bool operator==(const Theme&, const Theme&) = default;
};

struct DefaultThemes {
  ThemePolychromy light;
  ThemePolychromy dark;
};

// "Default Light" and "Default Dark", both by "Tovana".
DefaultThemes build_default_themes();
// The built-in sets, Medium radius, normal spacing, light mode.
Theme shadcn_theme_new();
Theme shadcn_theme_with_spacing(Theme theme, bool normal_spacing);
// The mode follows the appearance the application shows.
void shadcn_theme_set_appearance(Theme& theme, radix_themes::Appearance appearance);

const ThemePolychromy& shadcn_theme_mode_color(const Theme& theme);
const std::array<float, 6>& shadcn_theme_radius_scale(const Theme& theme);
const std::array<float, 9>& shadcn_theme_space_scale(const Theme& theme);

}  // namespace shadcn_ui

XSTD_TYPE_NAME(shadcn_ui::Theme, "shadcn_ui::xtheme::theme::Theme");
