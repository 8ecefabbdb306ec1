/*
 * Turns rows of twelve hex texts into Hsla scales and assembles them into the shared palette. A
 * text passes through parse_hex_color and then rgba_to_hsla, and the finished ColorScales sits in
 * a static that readers get by reference.
 */
#include "color/color_scale.h"

#include "xstd/fatal.h"

namespace color {

namespace {

struct FamilyTexts {
  std::string_view name;
  // light, light translucent, dark, dark translucent: twelve steps each.
  std::string_view texts[48];
};

#include "color/palette_data.inc"

}  // namespace

ColorScale color_scale_from_hex(std::span<const std::string_view, 12> texts) {
  ColorScale scale;
  for (std::size_t i = 0; i < 12; ++i) {
    auto parsed = parse_hex_color(texts[i]);
    if (!parsed) xstd::fatal("color should be valid: " + parsed.error());
    scale.steps[i] = rgba_to_hsla(*parsed);
  }
  return scale;
}

ColorScales build_color_scales() {
  ColorScales scales;
  for (std::size_t f = 0; f < kFamilyCount; ++f) {
    const FamilyTexts& family = kFamilyTexts[f];
    ColorScaleSet& set = scales.families[f];
    set.name = family.name;
    // k picks a block of twelve among the 48 texts: part(2) starts at index 24, the solid dark
    // scale. ColorScaleSet declares its scales in another order than the texts, so the assignments
    // below must go by name.
    auto part = [&](std::size_t k) { return std::span<const std::string_view, 12>(family.texts + 12 * k, 12); };
    set.light = color_scale_from_hex(part(0));
    set.light_alpha = color_scale_from_hex(part(1));
    set.dark = color_scale_from_hex(part(2));
    set.dark_alpha = color_scale_from_hex(part(3));
  }
  scales.black_alpha = color_scale_from_hex(std::span<const std::string_view, 12>(kBlackAlphaTexts));
  scales.white_alpha = color_scale_from_hex(std::span<const std::string_view, 12>(kWhiteAlphaTexts));
  return scales;
}

const ColorScales& color_scales() {
  // A function-local static: built once, concurrent first readers block until it is ready.
  static const ColorScales scales = build_color_scales();
  return scales;
}

}  // namespace color
