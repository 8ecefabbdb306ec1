#pragma once
// Raster decoders over the system's image libraries. Every decoder yields straight RGBA frames and
// refuses a picture whose declared size is beyond its limit before it decodes any pixel.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/image/image.h"

namespace zazi {

// One decoded picture must fit in this many bytes of RGBA.
inline constexpr std::uint64_t kRasterAllocationLimit = 536'870'912;
// The GIF decoder's limit for its canvas; all frames of one image together stay below the raster
// limit.
inline constexpr std::uint64_t kGifMemoryLimit = 50'000'000;
// A progressive JPEG with more scans than this is refused: encoders write ten to a few dozen, and
// each scan passes over the whole picture again (300 scans of a 4096 px square take most of a second).
inline constexpr int kJpegScanLimit = 100;

// The decodes running at one time, on every thread, together hold at most this many bytes of
// pixels: several large pictures arriving at once are refused, not all allocated.
inline constexpr std::uint64_t kDecodingLimit = 1ull << 30;

// One decode's share of that total, taken as its buffers are sized and given back when it ends.
class DecodeBudget {
 public:
  DecodeBudget() = default;
  DecodeBudget(const DecodeBudget&) = delete;
  DecodeBudget& operator=(const DecodeBudget&) = delete;
  ~DecodeBudget();
  // Adds `bytes` to this decode's share; the refusal when the total would pass the limit.
  std::optional<std::string> take(std::uint64_t bytes);
  // The bytes held by every decode now.
  static std::uint64_t in_flight();

 private:
  std::uint64_t held_ = 0;
};

struct RgbaFrame {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  FrameDelay delay;
};

using DecodeResult = tl::expected<std::vector<RgbaFrame>, std::string>;

DecodeResult decode_png(std::span<const std::uint8_t> bytes);
DecodeResult decode_jpeg(std::span<const std::uint8_t> bytes);
// Every frame composed onto the canvas, with its own delay.
DecodeResult decode_gif(std::span<const std::uint8_t> bytes);
// Every frame of an animation with its delay, or the one picture.
DecodeResult decode_webp(std::span<const std::uint8_t> bytes);
DecodeResult decode_tiff(std::span<const std::uint8_t> bytes);
DecodeResult decode_bmp(std::span<const std::uint8_t> bytes);
// The largest picture of the icon (PNG or bitmap entries).
DecodeResult decode_ico(std::span<const std::uint8_t> bytes);

// The decoder for a recognised format; "image format unsupported: <Name>" for formats without one.
DecodeResult decode_raster(DecoderFormat format, std::span<const std::uint8_t> bytes);

// The raster decoder of an encoded image's format; none for SVG.
std::optional<DecoderFormat> decoder_format_of(ImageFormat format);

// A PNG file of the frame's straight RGBA pixels.
tl::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaFrame& frame);
// The first picture of an encoded raster image as a PNG file (what the clipboard offers other
// programs for every raster format); the decoder's or encoder's error. Not for SVG.
tl::expected<std::vector<std::uint8_t>, std::string> convert_image_to_png(std::span<const std::uint8_t> bytes,
                                                                         ImageFormat format);
// Makes convert_image_to_png what the platform's clipboard converts pictures with.
void install_clipboard_png_converter();

}  // namespace zazi
