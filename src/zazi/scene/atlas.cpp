/*
 * Picks the texture kind an atlas key belongs in and hashes keys by folding their fields one after
 * another into a running seed, so keys that compare equal hash alike.
 */
#include "zazi/scene/atlas.h"

namespace {

// The result depends on argument order, so a 16×32 icon and a 32×16 one generally hash apart; a
// zero value still changes the seed.
std::size_t mix(std::size_t seed, std::size_t value) noexcept {
  return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// Equal floats hash alike: both zeros by the bits of +0.
std::size_t float_bits(float f) noexcept { return f == 0.0f ? 0u : std::bit_cast<std::uint32_t>(f); }

}  // namespace

namespace zazi {

AtlasTextureKind atlas_key_texture_kind(const AtlasKey& key) noexcept {
  if (const auto* glyph = std::get_if<AtlasGlyphKey>(&key)) {
    return glyph->params.is_emoji ? AtlasTextureKind::Polychrome : AtlasTextureKind::Monochrome;
  }
  if (std::holds_alternative<AtlasSvgKey>(key)) return AtlasTextureKind::Monochrome;
  // Only image keys get here.
  return AtlasTextureKind::Polychrome;
}

}  // namespace zazi

std::size_t std::hash<zazi::GlyphRasterParams>::operator()(const zazi::GlyphRasterParams& p) const noexcept {
  std::size_t h = std::hash<std::uint64_t>{}(p.font_id.value);
  h = mix(h, p.glyph_id);
  h = mix(h, float_bits(p.font_size));
  h = mix(h, float_bits(p.scale_factor));
  // Each variant is one byte, so the two never overlap: x = 1, y = 2 packs to 258.
  h = mix(h, (std::size_t{p.subpixel_variant.x} << 8) | p.subpixel_variant.y);
  return mix(h, p.is_emoji ? 1u : 0u);
}

std::size_t std::hash<zazi::AtlasSvgKey>::operator()(const zazi::AtlasSvgKey& k) const noexcept {
  std::size_t h = std::hash<xstd::SharedString>{}(k.path);
  h = mix(h, static_cast<std::uint32_t>(k.size.width.value));
  return mix(h, static_cast<std::uint32_t>(k.size.height.value));
}

std::size_t std::hash<zazi::AtlasImageKey>::operator()(const zazi::AtlasImageKey& k) const noexcept {
  // Frames of one image start from the same seed and differ by index.
  return mix(std::hash<std::uint64_t>{}(k.image_id), k.frame_index);
}
