// The inputs that crashed, hung or exhausted the decoders (tests/fixtures/probe): each ends quickly
// with an error, and the process lives on.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "zazi/image/decoders.h"
#include "zazi/image/image_loader.h"
#include "zazi/image/svg.h"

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
  };
  SvgRenderer svg(std::make_shared<EmptyAssetSource>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const double start = thread_seconds();
    ImageResult result = decode_image_bytes(probe_fixture(c.file), svg);
    EXPECT_LT(thread_seconds() - start, 1.0);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ImageCacheError::Kind::Image);
    EXPECT_TRUE(result.error().message.starts_with(c.error)) << result.error().message;
  }
}

}  // namespace
}  // namespace zazi
