#pragma once
// SVG rasterising: icons become coverage masks at a device-pixel size, image files become colour
// pixmaps at a scale factor.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "geometry/geometry.h"
#include "zazi/future/error.h"
#include "zazi/image/asset_source.h"

namespace zazi {

// No side of a pixmap beyond this, and no pixmap beyond this many bytes.
inline constexpr std::uint32_t kSvgMaxSide = 16'384;
inline constexpr std::uint64_t kSvgMaxBytes = 256ull * 1024 * 1024;

struct SvgDeviceSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend constexpr bool operator==(SvgDeviceSize, SvgDeviceSize) = default;
};
// A device size (the width decides the scale, so the document's aspect ratio holds) or a factor.
using SvgSize = std::variant<SvgDeviceSize, float>;

// Premultiplied RGBA, rows top to bottom.
struct Pixmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

struct SvgMask {
  SvgDeviceSize size;
  std::vector<std::uint8_t> alpha;  // width × height bytes
};

class SvgRenderer {
 public:
  explicit SvgRenderer(std::shared_ptr<const AssetSource> assets);

  // The asset at `path` as a coverage mask; nothing when the asset source has no such path.
  tl::expected<std::optional<SvgMask>, Error> render(std::string_view path, SvgDeviceSize size) const;
  // The document in `bytes` rasterised; the error is the parser's (or the size limit's).
  tl::expected<Pixmap, Error> render_pixmap(std::span<const std::uint8_t> bytes, SvgSize size) const;

 private:
  std::shared_ptr<const AssetSource> assets_;
};

SvgRenderer new_svg_renderer(std::shared_ptr<const AssetSource> assets);

}  // namespace zazi
