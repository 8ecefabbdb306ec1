#pragma once
// The sprite atlas as the painters and the renderer see it: the key of a rasterised picture, the tile
// record that sprites carry to the GPU, and the interface a renderer's atlas implements.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "geometry/geometry.h"
#include "xstd/shared_string.h"
#include "zazi/future/error.h"

namespace zazi {

// Index into the platform text system's font list.
struct FontId {
  std::uint64_t value = 0;
  friend constexpr bool operator==(FontId, FontId) = default;
  friend constexpr auto operator<=>(FontId, FontId) = default;
};

// Whole device pixels as the atlas and the renderer count them.
using DevicePixels = geometry::PhysicalPixels;

// The key of one rasterised glyph. The floats compare as floats and hash by their bits.
struct GlyphRasterParams {
  FontId font_id;
  std::uint32_t glyph_id = 0;
  float font_size = 0.0f;  // logical pixels
  float scale_factor = 1.0f;
  geometry::Point<std::uint8_t> subpixel_variant;
  bool is_emoji = false;
  friend constexpr bool operator==(const GlyphRasterParams&, const GlyphRasterParams&) = default;
};

enum class AtlasTextureKind : std::uint32_t { Monochrome = 0, Polychrome = 1 };

constexpr std::uint32_t atlas_bytes_per_pixel(AtlasTextureKind kind) noexcept {
  return kind == AtlasTextureKind::Monochrome ? 1u : 4u;
}

struct AtlasTextureId {
  std::uint32_t index = 0;  // the texture's slot in its kind's list
  AtlasTextureKind kind = AtlasTextureKind::Monochrome;
  friend constexpr bool operator==(AtlasTextureId, AtlasTextureId) = default;
};
static_assert(sizeof(AtlasTextureId) == 8);

// The tile a painter receives: which texture, the packer's allocation id, and the pixel rectangle
// inside the texture (its size is what the fill callback reported).
struct AtlasTile {
  AtlasTextureId texture_id;
  std::uint32_t tile_id = 0;
  std::uint32_t padding = 0;
  geometry::Bounds<DevicePixels> bounds;
  friend constexpr bool operator==(const AtlasTile&, const AtlasTile&) = default;
};

struct AtlasGlyphKey {
  GlyphRasterParams params;
  friend bool operator==(const AtlasGlyphKey&, const AtlasGlyphKey&) = default;
};
struct AtlasSvgKey {
  xstd::SharedString path;
  geometry::Size<DevicePixels> size;
  friend bool operator==(const AtlasSvgKey&, const AtlasSvgKey&) = default;
};
struct AtlasImageKey {
  std::uint64_t image_id = 0;
  std::size_t frame_index = 0;
  friend bool operator==(const AtlasImageKey&, const AtlasImageKey&) = default;
};

using AtlasKey = std::variant<AtlasGlyphKey, AtlasSvgKey, AtlasImageKey>;

// Emoji glyphs and image frames are colour; other glyphs and SVG masks are one byte per pixel.
AtlasTextureKind atlas_key_texture_kind(const AtlasKey& key) noexcept;

// What a fill callback hands the atlas: rows top to bottom, width × bytes-per-pixel bytes each, no
// padding. Bytes are either owned or lent for the duration of the call.
struct AtlasFill {
  geometry::Size<DevicePixels> size;
  std::vector<std::uint8_t> owned;
  std::span<const std::uint8_t> lent;

  static AtlasFill owning(geometry::Size<DevicePixels> size, std::vector<std::uint8_t> bytes) {
    AtlasFill fill;
    fill.size = size;
    fill.owned = std::move(bytes);
    return fill;
  }
  static AtlasFill lending(geometry::Size<DevicePixels> size, std::span<const std::uint8_t> bytes) {
    AtlasFill fill;
    fill.size = size;
    fill.lent = bytes;
    return fill;
  }
  std::span<const std::uint8_t> bytes() const noexcept {
    return owned.empty() ? lent : std::span<const std::uint8_t>(owned);
  }
};

// Error, nothing (the atlas stays unchanged), or the picture.
using AtlasFillResult = tl::expected<std::optional<AtlasFill>, Error>;
using AtlasFillCallback = std::function<AtlasFillResult()>;

// The renderer's atlas. Implementations serialise every call (the callback included); the callback
// must not call the same atlas.
class PlatformAtlas {
 public:
  virtual ~PlatformAtlas() = default;
  // The key's tile; otherwise calls `fill` once and stores what it gives. "failed to allocate" when
  // no texture can take the size.
  virtual tl::expected<std::optional<AtlasTile>, Error> get_or_insert_with(const AtlasKey& key,
                                                                           const AtlasFillCallback& fill) = 0;
  // Forgets the key; its texture is released when it held the last key.
  virtual void remove(const AtlasKey& key) = 0;
  // Grows whenever a tile handed out before may have stopped being the key's tile (a key removed,
  // the textures dropped). A caller that keeps tiles between calls keeps them only while it stays.
  virtual std::uint64_t generation() const noexcept = 0;
};

}  // namespace zazi

template <>
struct std::hash<zazi::FontId> {
  std::size_t operator()(zazi::FontId id) const noexcept { return std::hash<std::uint64_t>{}(id.value); }
};
template <>
struct std::hash<zazi::GlyphRasterParams> {
  std::size_t operator()(const zazi::GlyphRasterParams& p) const noexcept;
};
template <>
struct std::hash<zazi::AtlasGlyphKey> {
  std::size_t operator()(const zazi::AtlasGlyphKey& k) const noexcept {
    return std::hash<zazi::GlyphRasterParams>{}(k.params);
  }
};
template <>
struct std::hash<zazi::AtlasSvgKey> {
  std::size_t operator()(const zazi::AtlasSvgKey& k) const noexcept;
};
template <>
struct std::hash<zazi::AtlasImageKey> {
  std::size_t operator()(const zazi::AtlasImageKey& k) const noexcept;
};
