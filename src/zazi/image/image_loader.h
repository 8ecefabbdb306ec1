#pragma once
// The two image loaders: one decodes an in-memory image, the other fetches or reads an image
// resource and decodes it. Both are futures; the asset logger wraps either and logs its failure.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <variant>

#include <tl/expected.hpp>

#include "http_client/http_client.h"
#include "http_client/public_address.h"
#include "xstd/shared_string.h"
#include "zazi/future/future.h"
#include "zazi/image/asset_source.h"
#include "zazi/image/image.h"
#include "zazi/image/svg.h"

namespace zazi {

// SVG pictures are rasterised at twice their size and tagged so, on both loader paths.
inline constexpr float kSvgImageScale = 2.0f;
// Redirects an image fetch follows, each to an https address.
inline constexpr int kImageRedirectLimit = 5;
// The bytes an image fetch reads, as the page fetcher: a longer body is refused, not decoded.
inline constexpr std::size_t kImageFetchLimit = 2u << 20;
// A picture read from a path is a regular file of at most this many bytes.
inline constexpr std::uintmax_t kImageFileLimit = 64u << 20;

struct ImageUri {
  xstd::SharedString uri;
};
struct ImagePath {
  std::filesystem::path path;
};
struct ImageEmbedded {
  xstd::SharedString path;
};
using ImageResource = std::variant<ImageUri, ImagePath, ImageEmbedded>;

// Decodes by the image's own format; any failure is the decoder's text.
tl::expected<std::shared_ptr<RenderImage>, Error> image_decode(const Image& image, const SvgRenderer& svg);

// Whose an SVG document is: the program's own (its embedded assets) are rasterised in this process,
// any other by the SVG helper process.
enum class SvgOrigin : std::uint8_t { Outside, Own };

// Bytes of unknown format: the raster format their signature names, else SVG when they look like
// XML; anything else is refused without reaching the SVG parser.
ImageResult decode_image_bytes(std::span<const std::uint8_t> bytes, const SvgRenderer& svg,
                               SvgOrigin origin = SvgOrigin::Outside);

// What an image load may reach. Paths load only inside `files_dir`; fetches connect only to an
// address `allow_peer_address` accepts, on every hop (public addresses by default, as the page
// fetcher).
struct ImageLoadServices {
  std::shared_ptr<const http_client::HttpClient> http;
  std::shared_ptr<const AssetSource> assets;
  std::shared_ptr<const SvgRenderer> svg;
  std::filesystem::path files_dir;
  std::function<bool(const std::string& address)> allow_peer_address = [](const std::string& address) {
    return http_client::is_public_address(address);
  };
};

Future<ImageResult> image_decoder_load(std::shared_ptr<const Image> image, std::shared_ptr<const SvgRenderer> svg);
Future<ImageResult> image_asset_loader_load(ImageResource resource, ImageLoadServices services);
// Logs a failed load at error level ("Failed to load asset: " and the error) and passes it on.
Future<ImageResult> asset_logger(Future<ImageResult> load);

}  // namespace zazi
