#pragma once
// Twelve-step colour scales and the built-in palette: 31 families of four scales (solid and translucent,
// light and dark) and the translucent black and white scales, built once on first use and then shared
// read-only.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "color/color.h"

namespace color {

struct ColorScale {
  std::array<Hsla, 12> steps{};
  // Steps are numbered 1 to 12.
  constexpr Hsla step(std::size_t n) const { return steps[n - 1]; }
  friend constexpr bool operator==(const ColorScale&, const ColorScale&) = default;
};

struct ColorScaleSet {
  std::string_view name;
  ColorScale light;
  ColorScale dark;
  ColorScale light_alpha;
  ColorScale dark_alpha;
};

// The families in palette order; the first six are the grey families.
enum class ColorFamily : std::uint8_t {
  Gray, Mauve, Slate, Sage, Olive, Sand, Gold, Bronze, Brown, Yellow, Amber, Orange, Tomato, Red, Ruby,
  Crimson, Pink, Plum, Purple, Violet, Iris, Indigo, Blue, Cyan, Teal, Jade, Green, Grass, Lime, Mint, Sky,
};
inline constexpr std::size_t kFamilyCount = 31;

struct ColorScales {
  std::array<ColorScaleSet, kFamilyCount> families;
  ColorScale black_alpha;
  ColorScale white_alpha;

  const ColorScaleSet& family(ColorFamily f) const { return families[static_cast<std::size_t>(f)]; }
};

// Each text parsed as hex and converted to Hsla; a text that does not parse is fatal.
ColorScale color_scale_from_hex(std::span<const std::string_view, 12> texts);

// Flag 0 is the light appearance, any other value dark.
constexpr const ColorScale& scale_set_solid(const ColorScaleSet& set, std::uint8_t dark) {
  return dark == 0 ? set.light : set.dark;
}
constexpr const ColorScale& scale_set_alpha(const ColorScaleSet& set, std::uint8_t dark) {
  return dark == 0 ? set.light_alpha : set.dark_alpha;
}

ColorScales build_color_scales();

// The process palette, built by its first reader; concurrent first readers wait for it.
const ColorScales& color_scales();

}  // namespace color
