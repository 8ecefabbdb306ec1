/*
 * Builds font descriptions, reads font data whichever way it is held, and hashes a Font from its
 * family, features, fallbacks, weight and style by content, so equal lists behind different
 * pointers give equal hashes.
 */
#include "zazi/text/font.h"

#include <bit>

#include "zazi/text/platform_text_system.h"

namespace zazi {

namespace {
void hash_mix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }
}  // namespace

Font font(xstd::SharedString family) {
  Font f;
  f.family = std::move(family);
  return f;
}

std::shared_ptr<const std::vector<FontFeature>> font_features(std::vector<FontFeature> features) {
  return std::make_shared<const std::vector<FontFeature>>(std::move(features));
}
std::shared_ptr<const std::vector<xstd::SharedString>> font_fallbacks(std::vector<xstd::SharedString> families) {
  return std::make_shared<const std::vector<xstd::SharedString>>(std::move(families));
}

std::span<const std::uint8_t> FontData::view() const {
  // Borrowed bytes come back as they are; an owned vector is viewed in place, so that view lasts
  // only as long as this object's bytes.
  if (const auto* span = std::get_if<std::span<const std::uint8_t>>(&bytes)) return *span;
  return std::get<std::vector<std::uint8_t>>(bytes);
}

}  // namespace zazi

std::size_t std::hash<zazi::Font>::operator()(const zazi::Font& font) const noexcept {
  std::size_t h = std::hash<std::string_view>{}(font.family.view());
  for (const auto& feature : *font.features) {
    zazi::hash_mix(h, std::hash<std::string_view>{}(feature.tag.view()));
    zazi::hash_mix(h, feature.value);
  }
  // Tells no fallbacks from an empty fallback list, which the loop below would leave alike.
  zazi::hash_mix(h, font.fallbacks.has_value());
  if (font.fallbacks) {
    for (const auto& family : **font.fallbacks) zazi::hash_mix(h, std::hash<std::string_view>{}(family.view()));
  }
  zazi::hash_mix(h, std::bit_cast<std::uint32_t>(font.weight.value));
  zazi::hash_mix(h, static_cast<std::size_t>(font.style));
  return h;
}
