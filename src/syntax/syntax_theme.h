#pragma once
// Code colour themes: the theme value types, resolution of a theme file against its parents, style
// parsing, and the conversion of theme colours to UI colours.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <tl/expected.hpp>
#include <toml++/toml.h>

#include "color/color.h"
#include "xstd/shared_string.h"

namespace syntax::syntax_theme {

enum class ThemeMode : std::uint8_t { Light = 0, Dark = 1 };

struct Color {
  enum class Kind : std::uint8_t {
    Reset = 0, Black, Red, Green, Yellow, Blue, Magenta, Cyan, Gray, LightRed, LightGreen, LightYellow,
    LightBlue, LightMagenta, LightCyan, LightGray, White, Rgb, Indexed,
  };
  Kind kind = Kind::Reset;
  // Rgb: the three bytes; Indexed: the index in `r`.
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  static constexpr Color named(Kind k) noexcept { return {k, 0, 0, 0}; }
  static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept { return {Kind::Rgb, r, g, b}; }
  static constexpr Color indexed(std::uint8_t i) noexcept { return {Kind::Indexed, i, 0, 0}; }
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

// One flag of the 16-bit modifier set.
enum class Modifier : std::uint16_t {
  Bold = 1, Dim = 2, Italic = 4, SlowBlink = 16, RapidBlink = 32, Reversed = 64, Hidden = 128, CrossedOut = 256,
};

enum class UnderlineStyle : std::uint8_t { Line = 0, Curl = 1, Dotted = 2, Dashed = 3, DoubleLine = 4 };

struct Style {
  std::optional<Color> fg = std::nullopt;
  std::optional<Color> bg = std::nullopt;
  std::optional<Color> underline_color = std::nullopt;
  std::optional<UnderlineStyle> underline_style = std::nullopt;
  std::vector<Modifier> modifiers = {};  // file order, duplicates kept
  friend bool operator==(const Style&, const Style&) = default;
};

using Palette = std::unordered_map<std::string, Color>;
using Styles = std::unordered_map<std::string, Style>;
// Parsed theme files by file stem.
using Sources = std::unordered_map<std::string, toml::table>;

// The 17 named colours every theme can use.
const Palette& default_palette();

// The theme `name` with its parents merged in; fails on a missing theme, a cycle or a bad `inherits`.
tl::expected<toml::table, std::string> compute_syntax_theme(const std::string& name, const Sources& sources,
                                                            std::unordered_set<std::string>& visited);
// `right` merged over `left`, tables and named array elements down to `depth` levels.
std::unique_ptr<toml::node> merge_theme_values(const toml::node& left, const toml::node& right, unsigned depth);
// Every style key of a resolved theme; faulty styles are logged and kept as far as they were filled.
Styles compute_syntax_theme_styles(std::string_view name, const toml::node& value);

tl::expected<Palette, std::string> parse_palette(const toml::node& value);
tl::expected<void, std::string> parse_style(const Palette& palette, Style& style, const toml::node& value);
tl::expected<Color, std::string> resolve_color(const Palette& palette, const toml::node& value);
tl::expected<Color, std::string> parse_palette_color(std::string_view text);
tl::expected<Modifier, std::string> parse_modifier(std::string_view text);
tl::expected<UnderlineStyle, std::string> parse_underline_style(std::string_view text);

// Indexed colours go through the 256-colour terminal table (0-15 the named colours above).
color::Rgba color_to_rgba(Color c) noexcept;

// A value in TOML form, as error texts quote it ("3", "\"blink\"").
std::string toml_text(const toml::node& value);

std::string debug_string(const Color& c);      // Red | Rgb(1, 2, 3) | Indexed(12)
std::string debug_string(Modifier m);          // BOLD
std::string debug_string(const Style& s);      // Style { fg: Some(..), .. }

}  // namespace syntax::syntax_theme

namespace syntax {

// One code colour theme.
struct SyntaxTheme {
  xstd::SharedString name;
  std::optional<syntax_theme::ThemeMode> theme_mode;
  syntax_theme::Styles styles;
  friend bool operator==(const SyntaxTheme&, const SyntaxTheme&) = default;
};

// SyntaxTheme { name: "..", theme_mode: None, styles: {..} }, style keys in byte order.
std::string debug_string(const SyntaxTheme& theme);

}  // namespace syntax
