/*
 * Pins the centring arithmetic, the light and dark threshold and the text forms to fixed expected
 * values. The placement table runs each pair of display and window size through the centring
 * function and compares origin and size separately, so a failure shows which of the two changed.
 */
#include "zizurez/appearance.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zizurez {
namespace {

using geometry::px;

TEST(CenteredWindowBounds, Placements) {
  struct Case {
    std::optional<DisplayInfo> display;
    float width, height;
    float x, y;
  };
  auto display = [](float x, float y, float w, float h) {
    return std::optional<DisplayInfo>(DisplayInfo{{{px(x), px(y)}, {px(w), px(h)}}});
  };
  for (const Case& c : {
           // The origin is the display origin plus half the display size minus half the window
           // size: the second row gives x = 1920 + 640 - 450 = 2110. A window larger than its
           // display goes negative, 960 - 1000 = -40, and odd sizes keep their half pixel.
           Case{display(0, 0, 1920, 1080), 900, 576, 510, 252},
           Case{display(1920, 0, 1280, 1024), 900, 576, 2110, 224},
           Case{display(0, 0, 1920, 1080), 2000, 1200, -40, -60},
           Case{std::nullopt, 900, 576, 0, 0},
           Case{display(-1280, 100, 1280, 800), 801, 601, -1280 + 640 - 400.5f, 100 + 400 - 300.5f},
       }) {
    auto b = centered_window_bounds(c.display, px(c.width), px(c.height));
    EXPECT_EQ(b.origin, geometry::point(px(c.x), px(c.y))) << b;
    EXPECT_EQ(b.size, geometry::size(px(c.width), px(c.height)));
  }
}

TEST(Appearance, FromWindowCode) {
  EXPECT_EQ(appearance_from_window(0), Appearance::Light);
  EXPECT_EQ(appearance_from_window(1), Appearance::Light);
  EXPECT_EQ(appearance_from_window(2), Appearance::Dark);
  EXPECT_EQ(appearance_from_window(255), Appearance::Dark);
}

TEST(Appearance, TextForms) {
  EXPECT_EQ(display_name(ThemeMode::Light), "Light");
  EXPECT_EQ(display_name(ThemeMode::Dark), "Dark");
  EXPECT_EQ(display_name(ThemeMode::System), "System");
  EXPECT_EQ(static_cast<int>(ThemeMode::System), 2);
  std::ostringstream os;
  os << Appearance::Dark << " " << Appearance::Light;
  EXPECT_EQ(os.str(), "Dark Light");
}

}  // namespace
}  // namespace zizurez
