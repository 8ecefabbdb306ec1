/*
 * Writes and reads eight-bit RGBA images as PNG through libpng, and compares a rendered frame with
 * a stored golden. check_golden ties the parts together: it reads the golden with read_png, hands
 * both images to compare_images and, on failure, saves the actual frame with write_png; in rewrite
 * mode it only writes. libpng reports errors by longjmp, so both PNG functions set their jump
 * target before they start on the file and free the libpng structs on each way out.
 */
#include "zazi/renderer/image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "xstd/str.h"

namespace zazi {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// True only for an exact match: against "1", a variable that is unset, empty or "true" gives
// false.
bool env_is(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && std::strcmp(set, value) == 0;
}

}  // namespace

tl::expected<void, Error> write_png(const std::filesystem::path& path, const RgbaImage& image) {
  // Checked before the file is created, so a bad image does not truncate an existing one. A 5x3
  // image needs 5 * 3 * 4 = 60 bytes; the factors are widened first so that the product is not
  // computed as an int.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return tl::unexpected(Error("image has no pixels or a wrong pixel count"));
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return tl::unexpected(Error(xstd::str("cannot create ", path.string())));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A null info covers both failures, as it stays null when png is null.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return tl::unexpected(Error("out of memory for the PNG writer"));
  }
  // A libpng error in a call below jumps back here with a non-zero value. The structs are freed by
  // hand, while File closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return tl::unexpected(Error(xstd::str("writing ", path.string(), " failed")));
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < image.height; ++y) {
    png_write_row(png, const_cast<png_bytep>(image.pixel(0, y)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Bytes still in stdio's buffer go out here, so a full disk may show only now; FileCloser
  // ignores what fclose returns.
  if (std::fflush(file.get()) != 0) return tl::unexpected(Error(xstd::str("writing ", path.string(), " failed")));
  return {};
}

tl::expected<RgbaImage, Error> read_png(const std::filesystem::path& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return tl::unexpected(Error(xstd::str("cannot open ", path.string())));
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return tl::unexpected(Error("out of memory for the PNG reader"));
  }
  RgbaImage image;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return tl::unexpected(Error(xstd::str(path.string(), " is not a readable PNG")));
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // These four turn palette, grey, 16-bit and alpha-less files into eight-bit RGBA, with alpha 255
  // where the file has none. They must precede png_read_update_info, which makes png_get_rowbytes
  // report the converted row.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  image.width = static_cast<std::int32_t>(png_get_image_width(png, info));
  image.height = static_cast<std::int32_t>(png_get_image_height(png, info));
  // png_read_row writes this many bytes per row, so a larger value would run past the pixels
  // allocated below.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(image.width) * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return tl::unexpected(Error(xstd::str(path.string(), " has an unexpected pixel layout")));
  }
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  for (std::int32_t y = 0; y < image.height; ++y) {
    png_read_row(png, const_cast<png_bytep>(image.pixel(0, y)), nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

// A pixel counts once, by its worst channel: with tolerance 2, a difference of 2 passes and 3
// counts. When the sizes differ the counts stay zero, so callers look at same_size first.
ImageDifference compare_images(const RgbaImage& actual, const RgbaImage& expected, int tolerance) {
  ImageDifference difference;
  if (actual.width != expected.width || actual.height != expected.height ||
      actual.pixels.size() != expected.pixels.size()) {
    difference.same_size = false;
    return difference;
  }
  for (std::size_t i = 0; i < actual.pixels.size(); i += 4) {
    int worst = 0;
    for (std::size_t c = 0; c < 4; ++c) {
      int d = std::abs(static_cast<int>(actual.pixels[i + c]) - static_cast<int>(expected.pixels[i + c]));
      if (d > worst) worst = d;
    }
    if (worst > difference.max_channel_difference) difference.max_channel_difference = worst;
    if (worst > tolerance) ++difference.pixels_over_tolerance;
  }
  return difference;
}

tl::expected<void, Error> check_golden(const RgbaImage& actual, const std::filesystem::path& golden, int tolerance) {
  if (env_is("TOVANA_REWRITE_GOLDENS", "1")) {
    if (std::getenv("CI") != nullptr) return tl::unexpected(Error("goldens are never rewritten under CI"));
    std::error_code ignored;
    std::filesystem::create_directories(golden.parent_path(), ignored);
    return write_png(golden, actual);
  }
  std::string problem;
  auto expected = read_png(golden);
  if (!expected) {
    problem = expected.error().message();
  } else {
    ImageDifference difference = compare_images(actual, *expected, tolerance);
    if (!difference.same_size) {
      problem = xstd::str("size ", actual.width, "x", actual.height, " differs from the golden's ", expected->width,
                          "x", expected->height);
    } else if (difference.pixels_over_tolerance > 0) {
      problem = xstd::str(difference.pixels_over_tolerance, " pixels differ by more than ", tolerance,
                          " (largest difference ", difference.max_channel_difference, ")");
    }
  }
  if (problem.empty()) return {};
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "tovana-golden";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // A failure to save this frame is dropped, so that the caller still gets the comparison's own
  // problem.
  std::filesystem::path written = folder / golden.filename();
  (void)write_png(written, actual);
  return tl::unexpected(Error(xstd::str(golden.filename().string(), ": ", problem, "; actual frame in ", written.string())));
}

}  // namespace zazi
