/*
 * Tests the PNG round trip, the per-channel comparison and the golden check on small generated
 * images, with the files in a temporary folder.
 */
#include "zazi/renderer/image.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "xstd/test_temp_dir.h"

namespace zazi {
namespace {

// Bytes run 0, 7, 14 and so on, wrapping at 256 (byte 37 is 259, stored as 3), so neighbouring
// channels and pixels differ and a swap would show.
RgbaImage gradient(int w, int h) {
  RgbaImage image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4))};
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 7);
  return image;
}

TEST(Image, PngRoundTripKeepsEveryByte) {
  xstd::testing::TempDir dir;
  RgbaImage image = gradient(5, 3);
  ASSERT_TRUE(write_png(dir.path() / "a.png", image).has_value());
  auto back = read_png(dir.path() / "a.png");
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(back->width, 5);
  EXPECT_EQ(back->height, 3);
  // The alpha bytes vary too (the first is 21), so this also shows that read_png keeps a file's
  // own alpha.
  EXPECT_EQ(back->pixels, image.pixels);
  EXPECT_FALSE(read_png(dir.path() / "missing.png").has_value());
  EXPECT_FALSE(write_png(dir.path() / "b.png", RgbaImage{2, 2, {}}).has_value());
}

TEST(Image, ComparisonCountsPixelsOverTheTolerance) {
  RgbaImage a = gradient(4, 4);
  RgbaImage b = a;
  // Byte 1 lies in pixel 0 and stays at the tolerance of 2; byte 9 lies in pixel 2 and exceeds it,
  // so one pixel counts.
  b.pixels[1] = static_cast<std::uint8_t>(b.pixels[1] + 2);
  b.pixels[9] = static_cast<std::uint8_t>(b.pixels[9] + 5);
  ImageDifference d = compare_images(a, b, 2);
  EXPECT_TRUE(d.same_size);
  EXPECT_EQ(d.max_channel_difference, 5);
  EXPECT_EQ(d.pixels_over_tolerance, 1u);
  EXPECT_FALSE(compare_images(a, gradient(4, 3), 2).same_size);
}

TEST(Image, GoldenCheckPassesWithinToleranceAndNamesAFailure) {
  xstd::testing::TempDir dir;
  RgbaImage image = gradient(4, 4);
  ASSERT_TRUE(write_png(dir.path() / "g.png", image).has_value());
  ASSERT_TRUE(check_golden(image, dir.path() / "g.png", 0).has_value());
  RgbaImage changed = image;
  changed.pixels[0] = static_cast<std::uint8_t>(changed.pixels[0] + 30);
  auto failed = check_golden(changed, dir.path() / "g.png", 2);
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().message().find("1 pixels differ by more than 2"), std::string::npos) << failed.error().message();
  EXPECT_FALSE(check_golden(image, dir.path() / "none.png", 2).has_value());
}

}  // namespace
}  // namespace zazi
