// Filling the theme's colour part from the colour library's named scales.
#include <cstdint>

#include "color/color_scale.h"
#include "radix_themes/theme.h"
#include "xstd/fatal.h"

namespace radix_themes {

namespace {

// The light surface tints, red-green-blue bytes, in slot order.
constexpr std::array<std::uint32_t, kSlotCount> kLightSurfaces = {
    0xFFF6F5, 0xFFF5F5, 0xFFF5F6, 0xFEF5F8, 0xFEF5FA, 0xFDF5FD, 0xFAF5FE, 0xF9F6FF, 0xF6F6FF, 0xF5F8FF, 0xF1F9FF,
    0xEFF9FA, 0xF0FAF8, 0xF1FAF5, 0xF1FAF4, 0xF3FAF3, 0xFDF5F3, 0xF9F8EF, 0xFBF8F4, 0xFFF5E9, 0xFEFAE4, 0xFEFBE4,
    0xF6F9F0, 0xEFFAF8, 0xEEF9FD, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
};
constexpr std::uint32_t kLightSurfaceAlpha = 0xCC;
constexpr std::uint32_t kDarkSurfaceAlpha = 0x80;

// Step 9 of these is so bright in both appearances that white on it cannot be read.
constexpr bool has_dark_contrast(ColorSlot slot) {
  switch (slot) {
    case ColorSlot::Amber:
    case ColorSlot::Yellow:
    case ColorSlot::Lime:
    case ColorSlot::Mint:
    case ColorSlot::Sky:
      return true;
    default:
      return false;
  }
}

const color::ColorScaleSet& family_named(const color::ColorScales& scales, std::string_view name) {
  for (const color::ColorScaleSet& set : scales.families) {
    if (set.name == name) return set;
  }
  xstd::fatal("colour family should exist: " + std::string(name));
}

AlphaScale steps_of(const color::ColorScale& scale) { return scale.steps; }

}  // namespace

ThemeColors radix_theme_new(Appearance appearance, RadixColor accent, RadixColor secondary, GrayColor gray) {
  const color::ColorScales& library = color::color_scales();
  const std::uint8_t dark = appearance == Appearance::Light ? 0 : 1;
  // Text on the bright step-9 fills: the darkest step of the theme's gray, as the light scale has it.
  const Hsla dark_contrast = family_named(library, kSlotNames[kFirstGraySlot + static_cast<std::size_t>(gray)])
                                 .light.step(12);
  ThemeColors colors;
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    const color::ColorScaleSet& set = family_named(library, kSlotNames[i]);
    const color::ColorScale& solid = color::scale_set_solid(set, dark);
    const color::ColorScale& alpha = color::scale_set_alpha(set, dark);
    ThemeColorScale& scale = colors.scales[i];
    for (std::size_t n = 0; n < 12; ++n) {
      scale.colors[n] = solid.steps[n];
      scale.colors[12 + n] = alpha.steps[n];
    }
    scale.colors[ThemeColorScale::kFill] = solid.step(9);
    scale.colors[ThemeColorScale::kContrast] =
        has_dark_contrast(static_cast<ColorSlot>(i)) ? dark_contrast : color::white();
    // The light tints would glare on a dark panel: there the surface is the scale's own dark step 3.
    scale.colors[ThemeColorScale::kSurface] =
        dark == 0 ? color::rgba_to_hsla(color::rgba(kLightSurfaces[i] << 8 | kLightSurfaceAlpha))
                  : color::hsla_with_alpha(solid.step(3), kDarkSurfaceAlpha / 255.0f);
    scale.colors[ThemeColorScale::kTrack] = solid.step(9);
  }
  colors.black_alpha = steps_of(library.black_alpha);
  colors.white_alpha = steps_of(library.white_alpha);
  colors.accent = accent;
  colors.secondary = secondary;
  colors.gray = gray;
  colors.appearance = appearance;
  return colors;
}

}  // namespace radix_themes
