// The inputs that crashed, hung or exhausted the decoders (tests/fixtures/probe): each ends quickly
// with an error, and the process lives on.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>

#include "zazi/image/decoders.h"
#include "zazi/image/image_loader.h"
#include "zazi/image/svg.h"
#include "xstd/allocation_test_support.h"

namespace zazi {
namespace {

std::vector<std::uint8_t> probe_fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(TOVANA_SOURCE_DIR) / "tests/fixtures/probe" / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// CPU time of this thread: the bound holds however loaded the machine is.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

using xstd::testing::largest_allocation;

TEST(HostileImages, EveryRasterReproducerFailsWithItsOwnError) {
  struct Case {
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {"crash-gif-ends-after-image-descriptor-29B.gif", "GIF: the file is truncated or corrupt"},
      {"crash-gif-fuzzer-1-43B.gif", "GIF: the file is truncated or corrupt"},
      {"crash-gif-fuzzer-2-67B.gif", "GIF: the file is truncated or corrupt"},
      {"crash-gif-fuzzer-3-120B.gif", "GIF: the file is truncated or corrupt"},
      {"crash-gif-fuzzer-4-452B.gif", "GIF: the file is truncated or corrupt"},
      {"slow-jpeg-progressive-2000-scans.jpg", "JPEG: the file has more than 100 scans"},
      {"webp-anim-canvas-allocated-before-size-check-188B.webp", "image of "},
  };
  SvgRenderer svg(std::make_shared<EmptyAssetSource>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> bytes = probe_fixture(c.file);
    const double start = thread_seconds();
    std::optional<ImageResult> decoded;
    // Refused before the declared size is allocated (the JPEG's coefficients are its own).
    std::size_t allocated = largest_allocation([&] { decoded = decode_image_bytes(bytes, svg); });
    EXPECT_LT(allocated, std::size_t{128} << 20);
    EXPECT_LT(thread_seconds() - start, 1.0);
    ImageResult& result = *decoded;
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ImageCacheError::Kind::Image);
    EXPECT_TRUE(result.error().message.starts_with(c.error)) << result.error().message;
  }
}

// The documents that ended the process inside the SVG library, and the two bombs: each is an svg
// error, refused by the check or reported from the helper process.
TEST(HostileImages, EverySvgReproducerFailsWithItsOwnError) {
  struct Case {
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {"crash-abort-empty-surface-166B.svg", "SVG: the renderer failed"},
      {"crash-abort-text-height-144B.svg", "SVG: the renderer failed"},
      {"slow-one-text-run-16KB.svg", "SVG: a text element holds more than 4096 characters"},
      {"slow-entity-expansion-into-text-8KB.svg", "SVG: the document's entities expand to more than 65536 bytes"},
  };
  SvgRenderer svg(std::make_shared<EmptyAssetSource>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> bytes = probe_fixture(c.file);
    const double start = thread_seconds();
    ImageResult result = decode_image_bytes(bytes, svg);
    EXPECT_LT(thread_seconds() - start, 1.0);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ImageCacheError::Kind::Svg);
    EXPECT_TRUE(result.error().message.starts_with(c.error)) << result.error().message;
    // A picture pasted from the clipboard takes the same path.
    auto pasted = image_decode(image_from_bytes(ImageFormat::Svg, bytes), svg);
    ASSERT_FALSE(pasted.has_value());
    EXPECT_TRUE(pasted.error().message().starts_with(c.error)) << pasted.error().message();
  }
}

// A progressive JPEG as encoders write them (libjpeg's own progression, ten scans).
std::vector<std::uint8_t> progressive_jpeg(int width, int height) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < width; ++x) {
      row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(x * 255 / width);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(cinfo.next_scanline * 255 / cinfo.image_height);
      row[static_cast<std::size_t>(x) * 3 + 2] = 128;
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

TEST(HostileImages, AProgressiveJpegWithAFewScansStillDecodes) {
  auto frames = decode_jpeg(progressive_jpeg(64, 48));
  ASSERT_TRUE(frames.has_value()) << frames.error();
  EXPECT_EQ(frames->at(0).width, 64u);
  EXPECT_EQ(frames->at(0).height, 48u);
}

}  // namespace
}  // namespace zazi
