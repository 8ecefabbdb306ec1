#pragma once
// RGBA8 images read back from offscreen targets, their PNG form, and the golden-frame comparison
// that tests use.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"

namespace zazi {

// Rows top to bottom, four bytes per pixel (R, G, B, A), no row padding. Alpha is premultiplied, as
// the renderer's targets hold it.
struct RgbaImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;

  const std::uint8_t* pixel(std::int32_t x, std::int32_t y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
};

tl::expected<void, Error> write_png(const std::filesystem::path& path, const RgbaImage& image);
tl::expected<RgbaImage, Error> read_png(const std::filesystem::path& path);

struct ImageDifference {
  bool same_size = true;
  int max_channel_difference = 0;     // largest |a - b| over every channel of every pixel
  std::size_t pixels_over_tolerance = 0;
};
ImageDifference compare_images(const RgbaImage& actual, const RgbaImage& expected, int tolerance);

// Compares `actual` with the PNG at `golden`. A missing golden or a difference above `tolerance` in
// any channel is an error naming the pixel counts; the actual frame is then written beside the
// temporary folder's copy ("<tmp>/tovana-golden/<name>") for a look. With TOVANA_REWRITE_GOLDENS=1
// (refused under CI) the golden is rewritten instead and the comparison passes.
tl::expected<void, Error> check_golden(const RgbaImage& actual, const std::filesystem::path& golden, int tolerance);

}  // namespace zazi
