#pragma once
// Rasterising one SVG document with the system's SVG library, and the answer the SVG helper process
// (zazi-svg-render) gives its parent. Plain C++ over librsvg and cairo: the helper, built apart
// from the framework's libraries, compiles this file too.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace zazi {

// No side of a pixmap beyond this, and no pixmap beyond this many bytes.
inline constexpr std::uint32_t kSvgMaxSide = 16'384;
inline constexpr std::uint64_t kSvgMaxBytes = 256ull * 1024 * 1024;

// Premultiplied RGBA, rows top to bottom.
struct SvgPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// The scale is `scale` when it is above 0, else the one that makes the width `device_width`. The
// error is the parser's, the size limits', or the renderer's.
tl::expected<SvgPixels, std::string> rasterize_svg(std::span<const std::uint8_t> bytes, double scale,
                                                    std::uint32_t device_width);

// The helper's answer on its standard output: "ZSV1", then 0, width, height and the pixels, or 1, a
// length and an error text (all numbers 32-bit little-endian).
inline constexpr std::string_view kSvgAnswerMagic = "ZSV1";
inline constexpr std::size_t kSvgAnswerMaxError = 4096;
std::vector<std::uint8_t> svg_answer(const tl::expected<SvgPixels, std::string>& result);
// An answer as read back: the right magic, a kind, sizes within the limits and exactly the bytes its
// numbers announce; none for anything else.
std::optional<tl::expected<SvgPixels, std::string>> read_svg_answer(std::vector<std::uint8_t> answer);

}  // namespace zazi
