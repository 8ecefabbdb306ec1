// Golden frames of the title bar in the radix theme's light and dark colours at scale 1 and 2: above,
// a window as it opens with the pointer over Close; below, the same window maximised with Minimize
// held down.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "radix_themes/theme.h"
#include "title_bar/title_bar.h"
#include "title_bar/title_bar_test_support.h"
#include "zazi/elements/component.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/elements/img_assets.h"
#include "zazi/renderer/golden_test_support.h"

namespace title_bar {
namespace {

using namespace zazi;

// The window is as tall as the bar's default height, so the frame shows the bar and nothing below
// it.
constexpr float kWidth = 320.0f;
constexpr float kHeight = 34.0f;

// One set of parameters. `name` picks the golden file and is also the test's suffix, so it must be
// unique and keep to letters, digits and underscores.
struct GoldenCase {
  std::string name;
  radix_themes::Appearance appearance;
  float scale;
  // GoogleTest finds this when it prints a parameter, so a failure shows the case's name.
  friend void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }
};

// One frame of a window holding a title bar over the theme's gray, its title on the left.
RgbaImage frame(const GoldenCase& c, bool maximized, InputEvent pointer_at, std::optional<InputEvent> then) {
  radix_themes::Theme theme = radix_themes::radix_default_theme();
  radix_themes::theme_set_appearance(theme, c.appearance);
  const radix_themes::ThemeColorScale gray = radix_themes::theme_gray_scale(theme.colors);
  WindowTestApp app;
  // The asset source is set before the window opens, so the glyphs can be loaded from the first
  // frame on.
  app.t.update([](App& a) { set_app_asset_source(a, std::make_shared<test::GlyphAssets>()); });
  AnyWindowHandle handle = app.open(
      [gray](Window&, App&) {
        return component(title_bar_new()
                             .style([gray](StyleRefinement& s) {
                               s.background = Fill(gray.step(2));
                               s.border_widths.bottom = FixedLength(geometry::px(1));
                               s.border_color = gray.alpha(5);
                               TextStyleRefinement text;
                               text.color = gray.step(12);
                               text.font_size = FixedLength(geometry::px(13));
                               s.text = text;
                             })
                             .child(div().child("Tovana AI Chat")));
      },
      kWidth, kHeight);
  HeadlessWindowControl& w = app.windows.last();
  if (c.scale != 1.0f) w.simulate_scale_factor(c.scale);
  w.maximized = maximized;
  // The flag is written straight to the headless window, so a refresh is asked for to have the bar
  // built again with it.
  app.update_window(handle, [](Window& window, App&) { window.refresh(); });
  // A frame before the pointer events gives them a laid-out bar to hit; the frame requested after
  // them shows the hover or press and is the one read.
  w.request_frame();
  w.simulate_input(std::move(pointer_at));
  if (then) w.simulate_input(std::move(*then));
  app.t.run_until_parked();
  w.request_frame();
  auto image = w.read_frame();
  if (!image) ADD_FAILURE() << image.error().debug_text();
  // Reached after a failed read too, as ADD_FAILURE does not return; the caller then gets an empty
  // image.
  element_arena_clear();
  return image ? std::move(*image) : RgbaImage{};
}

// Appends the lower image's pixels to the upper's, which gives a true picture only if both have
// the same width: two of 320 by 34 make one of 320 by 68.
RgbaImage stacked(const RgbaImage& top, const RgbaImage& bottom) {
  RgbaImage out{top.width, top.height + bottom.height, top.pixels};
  out.pixels.insert(out.pixels.end(), bottom.pixels.begin(), bottom.pixels.end());
  return out;
}

class TitleBarGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(TitleBarGolden, OpenWithCloseHoveredAndMaximisedWithMinimizePressed) {
  const GoldenCase& c = GetParam();
  // The buttons are 35 px wide, so 17 px from the right edge is the middle of Close, and 35 + 35 +
  // 17 = 87 px the middle of Minimize.
  const RgbaImage open = frame(c, false, zazi::test::move_to(kWidth - 17, 17), std::nullopt);
  const RgbaImage maximized =
      frame(c, true, zazi::test::move_to(kWidth - 87, 17), zazi::test::press_at(kWidth - 87, 17));
  // Ends the test on unequal widths, because stacked() relies on equal ones.
  ASSERT_EQ(open.width, maximized.width);
  auto checked = check_golden(stacked(open, maximized), golden_frame_path(c.name), 2);
  EXPECT_TRUE(checked) << checked.error().debug_text();
}

INSTANTIATE_TEST_SUITE_P(
    Frames, TitleBarGolden,
    ::testing::Values(GoldenCase{"themed_title_bar_light", radix_themes::Appearance::Light, 1.0f},
                      GoldenCase{"themed_title_bar_light_2x", radix_themes::Appearance::Light, 2.0f},
                      GoldenCase{"themed_title_bar_dark", radix_themes::Appearance::Dark, 1.0f},
                      GoldenCase{"themed_title_bar_dark_2x", radix_themes::Appearance::Dark, 2.0f}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace title_bar
