#pragma once
// Encoded images in memory, the decoded frames the renderer's colour sprites draw (blue, green, red,
// alpha, straight alpha), and the errors of loading them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "xstd/small_vector.h"
#include "zazi/platform/clipboard.h"

namespace zazi {

// ImageFormat (Png, Jpeg, Webp, Gif, Svg, Bmp, Tiff) is the clipboard's.
inline std::string_view image_format_name(ImageFormat format) { return debug_name(format); }

// An encoded image; equal bytes give equal ids.
struct Image {
  ImageFormat format = ImageFormat::Png;
  std::vector<std::uint8_t> bytes;
  std::uint64_t id = 0;
};
Image image_from_bytes(ImageFormat format, std::vector<std::uint8_t> bytes);

// What the signature of an image file says it is.
enum class DecoderFormat : std::uint8_t {
  Png,
  Jpeg,
  Gif,
  WebP,
  Pnm,
  Tiff,
  Tga,
  Dds,
  Bmp,
  Ico,
  Hdr,
  OpenExr,
  Farbfeld,
  Avif,
  Qoi,
};
std::string_view decoder_format_name(DecoderFormat format);
// The format the leading bytes name, if any.
std::optional<DecoderFormat> guess_decoder_format(std::span<const std::uint8_t> bytes);
// PNG, JPEG, GIF, WebP, TIFF and BMP; any other is "image format unsupported: <Name>".
tl::expected<ImageFormat, std::string> image_format_from_decoder_format(DecoderFormat format);
// Text that starts, after an optional byte-order mark and white space, with '<'.
bool looks_like_xml(std::span<const std::uint8_t> bytes);

// Milliseconds as a ratio; 0/1 for a still image.
struct FrameDelay {
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 1;
  friend constexpr bool operator==(FrameDelay, FrameDelay) = default;
};

struct ImageFrame {
  std::vector<std::uint8_t> pixels;  // 4 bytes per pixel, rows top to bottom
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  FrameDelay delay;
};

using ImageId = std::uint64_t;
// One process-wide counter, shared by every loader and thread.
ImageId next_image_id();

struct RenderImage {
  xstd::SmallVector<ImageFrame, 1> frames;
  ImageId id = 0;
  float scale_factor = 1.0f;

  std::size_t frame_count() const { return frames.size(); }
};

struct ImageCacheError {
  enum class Kind : std::uint8_t { Other, Io, BadStatus, Asset, Image, Svg };
  Kind kind = Kind::Other;
  std::string message;  // BadStatus: the body's first line
  std::string uri;      // BadStatus only
  std::uint16_t status = 0;

  static ImageCacheError other(std::string m) { return {Kind::Other, std::move(m), {}, 0}; }
  static ImageCacheError io(std::string m) { return {Kind::Io, std::move(m), {}, 0}; }
  static ImageCacheError asset(std::string m) { return {Kind::Asset, std::move(m), {}, 0}; }
  static ImageCacheError image(std::string m) { return {Kind::Image, std::move(m), {}, 0}; }
  static ImageCacheError svg(std::string m) { return {Kind::Svg, std::move(m), {}, 0}; }
  static ImageCacheError bad_status(std::string uri, std::uint16_t status, std::string body) {
    return {Kind::BadStatus, std::move(body), std::move(uri), status};
  }
  // "image error: …", "unexpected http status for <uri>: <status>, body: <body>", …
  std::string display() const;
};

using ImageResult = tl::expected<std::shared_ptr<RenderImage>, ImageCacheError>;

}  // namespace zazi
