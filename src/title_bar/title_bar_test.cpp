/*
 * Drives a title bar in a headless window and judges it by what comes out: the painted pixels, and
 * the part of the frame the window reports under the pointer. TitleBarWindow carries the window
 * through the tests; its calls that change something end by drawing a frame, so the next check
 * sees the result. The three buttons are 35 px wide, which puts their left edges 105, 70 and 35 px
 * from the right, and the positions below are counted from there.
 */
#include "title_bar/title_bar.h"

#include <gmock/gmock.h>

#include <string>

#include "icon_assets/icon_set_test_support.h"
#include "title_bar/glyphs.h"
#include "title_bar/title_bar_test_support.h"
#include "title_bar/window_button.h"
#include "zazi/elements/component.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/elements/img_assets.h"

namespace title_bar {
namespace {

using namespace zazi;
using ::testing::ElementsAre;

constexpr float kWidth = 300.0f;
constexpr float kHeight = 60.0f;

// A window whose content is one title bar, black on white, above empty space.
class TitleBarWindow {
 public:
  // `configure` is kept in the window's builder and runs on each build, after the white and black
  // defaults, so what it sets wins. Anything it captures by reference must outlive the window.
  explicit TitleBarWindow(std::function<TitleBar(TitleBar)> configure = nullptr) {
    app.t.update([](App& a) { set_app_asset_source(a, std::make_shared<test::GlyphAssets>()); });
    handle = app.open(
        [configure](Window&, App&) {
          TitleBar bar = title_bar_new().style([](StyleRefinement& s) {
            s.background = Fill(color::white());
            TextStyleRefinement text;
            text.color = color::black();
            s.text = text;
          });
          if (configure) bar = configure(std::move(bar));
          return test::page_with(std::move(bar));
        },
        kWidth, kHeight);
    frame();
  }
  // Runs before the members are destroyed, so the arena is emptied while the app still exists.
  ~TitleBarWindow() { element_arena_clear(); }

  HeadlessWindowControl& control() { return app.windows.last(); }
  // Pending work runs first, so that its effect is in the frame.
  void frame() {
    app.t.run_until_parked();
    control().request_frame();
  }
  void set_maximized(bool maximized) {
    control().maximized = maximized;
    // The flag was set on the headless window directly; the refresh has the bar built again to
    // read it.
    app.update_window(handle, [](Window& w, App&) { w.refresh(); });
    frame();
  }
  void send(InputEvent event) {
    control().simulate_input(std::move(event));
    frame();
  }
  // The hit test takes no position and answers for the last pointer place, so the move must come
  // first. The pointer stays there afterwards.
  std::optional<TitleBarArea> area_at(float x, float y) {
    send(zazi::test::move_to(x, y));
    return control().callbacks.hit_test_title_bar();
  }
  zazi::test::Rgb rgb_at(float x, float y) {
    auto image = control().read_frame();
    EXPECT_TRUE(image);
    const std::uint8_t* p = image->pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    return {p[0], p[1], p[2]};
  }

  // What the glyph inside the button whose left edge is `left` looks like, from its ink alone.
  static std::string glyph_shape(const RgbaImage& image, float left) {
    auto ink = [&](int x, int y) { return image.pixel(x, y)[0] < 128; };
    // An empty box, inside out; x1 stays -1 if no ink is found.
    int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;
    for (int y = 0; y < 34; ++y) {
      for (int x = static_cast<int>(left); x < static_cast<int>(left) + 35; ++x) {
        if (!ink(x, y)) continue;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
    if (x1 < 0) return "none";
    if (y1 - y0 <= 1) return "line";
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    // Of the shapes left, only the cross has ink at the centre of its box and none at the middle
    // of the top edge.
    if (ink(mx, my) && !ink(mx, y0)) return "cross";
    if (ink(x0, y0) && ink(x1, y1) && !ink(mx, my)) return "square";
    // The two offset squares leave the box's top-left and bottom-right corners bare: in the 10 ×
    // 10 drawing the front one spans columns 0 to 7 and rows 2 to 9, and the back one reaches
    // column 9 and row 0.
    if (!ink(x0, y0) && ink(x0, y1) && ink(x1, y0) && !ink(x1, y1)) return "squares";
    return "other";
  }
  std::vector<std::string> shapes() {
    auto image = control().read_frame();
    // A failed read gives one entry with the error text, which cannot match three expected shapes
    // and so shows up in the failure.
    if (!image) return {image.error().debug_text()};
    return {glyph_shape(*image, kWidth - 105), glyph_shape(*image, kWidth - 70), glyph_shape(*image, kWidth - 35)};
  }

  WindowTestApp app;
  AnyWindowHandle handle;
};

TEST(TitleBar, TheMiddleButtonRestoresAMaximisedWindowAndMaximisesAnyOther) {
  TitleBarWindow w;
  EXPECT_THAT(w.shapes(), ElementsAre("line", "square", "cross"));
  w.set_maximized(true);
  EXPECT_THAT(w.shapes(), ElementsAre("line", "squares", "cross"));
  // Either way the middle button is the maximise part of the frame.
  EXPECT_EQ(w.area_at(kWidth - 52, 17), TitleBarArea::Maximize);
  // Back again, to show that the bar keeps no memory of having been maximised.
  w.set_maximized(false);
  EXPECT_THAT(w.shapes(), ElementsAre("line", "square", "cross"));
  EXPECT_EQ(w.area_at(kWidth - 52, 17), TitleBarArea::Maximize);
}

TEST(TitleBar, TheCaptionAndEachButtonAnswerTheWindowsHitTest) {
  TitleBarWindow w([](TitleBar bar) {
    return std::move(bar).child(div().style([](StyleRefinement& s) {
      s.size.width = Length(geometry::px(60));
      s.size.height = Length(geometry::px(20));
    }));
  });
  struct Case {
    float x, y;
    std::optional<TitleBarArea> area;
  };
  // In this window the buttons begin at 195, 230 and 265, so 194 is still caption and 196 is
  // already Minimize. Rows 1 and 33 check that the buttons fill the 34 px height.
  for (const Case& c : {
           Case{3, 17, std::nullopt},  // the row's left padding is not caption
           Case{30, 17, TitleBarArea::Drag},  // over the caller's content
           Case{150, 3, TitleBarArea::Drag},  // empty caption, left of the buttons
           Case{kWidth - 106, 17, TitleBarArea::Drag},
           Case{kWidth - 104, 17, TitleBarArea::Minimize},
           Case{kWidth - 88, 1, TitleBarArea::Minimize},
           Case{kWidth - 52, 33, TitleBarArea::Maximize},
           Case{kWidth - 34, 17, TitleBarArea::Close},
           Case{kWidth - 1, 17, TitleBarArea::Close},
           Case{kWidth - 17, 40, std::nullopt},  // below the bar
       }) {
    EXPECT_EQ(w.area_at(c.x, c.y), c.area) << c.x << "," << c.y;
  }
}

TEST(TitleBar, HoveredAndPressedButtonsShowTheirFixedBackgrounds) {
  TitleBarWindow w;
  // Blends a colour written as 0xRRGGBBAA over white: 0x20100010 has alpha 16, so red is 239 + 32
  // * 16 / 255, rounded to 241, and green and blue come to 240 and 239.
  auto over_white = [](std::uint32_t rgba) {
    const float a = static_cast<float>(rgba & 0xFF) / 255.0f;
    auto channel = [&](int shift) {
      return static_cast<int>(std::lround(255.0f * (1 - a) + static_cast<float>((rgba >> shift) & 0xFF) * a));
    };
    return zazi::test::Rgb{channel(24), channel(16), channel(8)};
  };
  const zazi::test::Rgb white{255, 255, 255};
  // A corner of each button, clear of its glyph.
  const float close_x = kWidth - 33, minimize_x = kWidth - 103, corner_y = 2;
  EXPECT_TRUE(zazi::test::near(w.rgb_at(close_x, corner_y), white));
  w.send(zazi::test::move_to(kWidth - 17, 17));
  EXPECT_TRUE(zazi::test::near(w.rgb_at(close_x, corner_y), {232, 17, 32})) << w.rgb_at(close_x, corner_y);
  EXPECT_TRUE(zazi::test::near(w.rgb_at(minimize_x, corner_y), white));
  w.send(zazi::test::move_to(kWidth - 87, 17));
  EXPECT_TRUE(zazi::test::near(w.rgb_at(close_x, corner_y), white));
  EXPECT_TRUE(zazi::test::near(w.rgb_at(minimize_x, corner_y), over_white(0x20100010), 2))
      << w.rgb_at(minimize_x, corner_y);
  w.send(zazi::test::press_at(kWidth - 87, 17));
  EXPECT_TRUE(zazi::test::near(w.rgb_at(minimize_x, corner_y), over_white(0x1F150019), 2))
      << w.rgb_at(minimize_x, corner_y);
  // The pointer has not moved, so letting go leads back to the hover shade, not to white.
  w.send(zazi::test::release_at(kWidth - 87, 17));
  EXPECT_TRUE(zazi::test::near(w.rgb_at(minimize_x, corner_y), over_white(0x20100010), 2));
  // Pressing is no click: the window is still there, nothing was asked of it.
  EXPECT_TRUE(w.control().open);
  EXPECT_FALSE(w.control().maximized);
}

TEST(TitleBar, ACallersHeightReplacesTheBarsAndTheButtonsFollowIt) {
  struct Case {
    std::optional<float> height;
    float bar;
  };
  for (const Case& c : {Case{std::nullopt, 34}, Case{28, 28}, Case{44, 44}}) {
    // `c` is captured by reference, which holds because the window ends with this pass of the
    // loop.
    TitleBarWindow w([&](TitleBar bar) {
      if (!c.height) return bar;
      return std::move(bar).style([&](StyleRefinement& s) { s.size.height = Length(geometry::px(*c.height)); });
    });
    w.send(zazi::test::move_to(kWidth - 17, 2));
    // One pixel inside the lower edge and one beyond it: at a height of 28, row 27 is red and row
    // 29 is white.
    EXPECT_TRUE(zazi::test::near(w.rgb_at(kWidth - 33, c.bar - 1), {232, 17, 32})) << c.bar;
    EXPECT_TRUE(zazi::test::near(w.rgb_at(kWidth - 33, c.bar + 1), {255, 255, 255})) << c.bar;
    EXPECT_EQ(w.area_at(kWidth - 17, c.bar - 1), TitleBarArea::Close) << c.bar;
    EXPECT_EQ(w.area_at(kWidth - 17, c.bar + 1), std::nullopt) << c.bar;
    // Here x is 180, left of the buttons, so the caption has to reach as far down as they do.
    EXPECT_EQ(w.area_at(kWidth - 120, c.bar - 1), TitleBarArea::Drag) << c.bar;
  }
}

TEST(TitleBarButtons, EachKindHasItsTextItsPartAndItsGlyph) {
  struct Case {
    WindowIconKind kind;
    const char* text;
    TitleBarArea area;
    const char* path;
  };
  // Restore and Maximize share one area, since the middle button plays both parts.
  for (const Case& c : {Case{WindowIconKind::Minimize, "Minimize", TitleBarArea::Minimize, "title-bar/minimize.svg"},
                        Case{WindowIconKind::Restore, "Restore", TitleBarArea::Maximize, "title-bar/restore.svg"},
                        Case{WindowIconKind::Maximize, "Maximize", TitleBarArea::Maximize, "title-bar/maximize.svg"},
                        Case{WindowIconKind::Close, "Close", TitleBarArea::Close, "title-bar/close.svg"}}) {
    EXPECT_EQ(window_icon_text(c.kind), c.text);
    EXPECT_EQ(window_icon_area(c.kind), c.area) << c.text;
    EXPECT_EQ(window_icon_glyph_path(c.kind), c.path);
    auto document = title_bar_glyphs_load(c.path);
    ASSERT_TRUE(document) << c.path;
    EXPECT_NE(document->find("viewBox=\"0 0 10 10\""), std::string_view::npos) << c.path;
    EXPECT_NE(document->find("stroke=\"currentColor\""), std::string_view::npos) << c.path;
    EXPECT_NE(document->find("stroke-width=\"1\""), std::string_view::npos) << c.path;
  }
  icon_assets::testing::expect_sorted_table(title_bar_glyphs_table(), 4);
  EXPECT_FALSE(title_bar_glyphs_load("title-bar/help.svg"));
}

}  // namespace
}  // namespace title_bar
