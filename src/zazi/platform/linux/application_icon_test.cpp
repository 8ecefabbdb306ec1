/*
 * Runs the PNG conversion on the embedded icon and on input that must fail, checking the length,
 * the size entries, a few chosen pixels and the error text.
 */
#include "zazi/platform/linux/application_icon.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zazi {
namespace {

TEST(ApplicationIcon, TheEmbeddedPngBecomesArgbCardinals) {
  auto icon = net_wm_icon_from_png(embedded_application_icon_png());
  ASSERT_TRUE(icon) << icon.error().message();
  ASSERT_EQ(icon->size(), 2u + 64u * 64u);
  EXPECT_EQ((*icon)[0], 64u);
  EXPECT_EQ((*icon)[1], 64u);
  // Skips the two size entries: at(32, 20) reads entry 2 + 20 * 64 + 32 = 1314.
  auto at = [&](int x, int y) { return (*icon)[2 + static_cast<std::size_t>(y) * 64 + x]; };
  EXPECT_EQ(at(0, 0) >> 24, 0u) << "the rounded corner is transparent";
  EXPECT_EQ(at(32, 20), 0xFFFFFFFFu) << "the speech bubble is opaque white";
  const unsigned long teal = at(6, 32);
  EXPECT_EQ(teal >> 24, 0xFFu);
  EXPECT_GT(teal & 0xFF, (teal >> 16) & 0xFF) << "more blue than red";
}

TEST(ApplicationIcon, BytesThatAreNoPngAreAnError) {
  constexpr std::string_view kNotPng = "GIF89a not a png";
  auto icon = net_wm_icon_from_png({reinterpret_cast<const std::uint8_t*>(kNotPng.data()), kNotPng.size()});
  ASSERT_FALSE(icon);
  EXPECT_NE(icon.error().message().find("unable to read the application icon"), std::string::npos);
  // The first half keeps the PNG signature, so unlike the text above it fails for missing data.
  auto png = embedded_application_icon_png();
  EXPECT_FALSE(net_wm_icon_from_png(png.first(png.size() / 2))) << "a cut-off file";
}

}  // namespace
}  // namespace zazi
