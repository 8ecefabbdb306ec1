// The title bar on a real X11 window: XTest presses and releases over its caption buttons and its
// caption act on the window through the platform, as a user's clicks do.
#include <gmock/gmock.h>

#include "title_bar/title_bar.h"
#include "title_bar/title_bar_test_support.h"
#include "x11_app_fixture.h"
#include "xtest_pointer.h"
#include "zazi/elements/component.h"
#include "zazi/elements/img_assets.h"

namespace x11test {
namespace {

using namespace zazi;

constexpr int kLeft = 40, kTop = 40;
constexpr float kWidth = 400, kHeight = 200;

class TitleBarX11Test : public X11AppTest {
 protected:
  void SetUp() override {
    X11AppTest::SetUp();
    if (IsSkipped()) return;
    closing_ = update([&](App& app) {
      return add_window_closed_observer(app, [&](Window&, App&) { ++closed_; });
    });
    handle_ = update([&](App& app) {
      set_app_asset_source(app, std::make_shared<title_bar::test::GlyphAssets>());
      auto builder = WindowBuilder::for_root<TestView>([&](Window&, App& app) {
        view_ = app.new_entity<TestView>([&](Context<TestView>&) {
          return TestView{[](Window&, App&) { return title_bar::test::page_with(title_bar::title_bar_new()); }};
        });
        return AnyView::from(*view_);
      });
      builder.titlebar = TitleBarOptions{std::nullopt, true};
      builder.window_bounds =
          WindowBounds::windowed({{Pixels(kLeft), Pixels(kTop)}, {Pixels(kWidth), Pixels(kHeight)}});
      auto opened = open_window(app, std::move(builder));
      EXPECT_TRUE(opened) << (opened ? "" : opened.error().debug_text());
      return *opened;
    });
    ASSERT_TRUE(pump_until([&] { return presented(); }));
  }
  void TearDown() override {
    // Closed here, the window does not outlive the App it reports to.
    if (cell_ && !update([](App& app) { return window_handles(app).empty(); })) {
      send_wm_delete(*platform_, *in_window(handle_, [](Window& w, App&) { return w.platform_window().raw_handle(); }));
      pump_until([&] { return update([](App& app) { return window_handles(app).empty(); }); });
    }
    X11AppTest::TearDown();
  }

  bool presented() {
    auto drawn = in_window(handle_, [](Window& w, App&) { return !w.needs_present(); });
    return drawn && *drawn;
  }
  bool maximized() { return *in_window(handle_, [](Window& w, App&) { return w.is_maximized(); }); }
  float viewport_width() { return *in_window(handle_, [](Window& w, App&) { return w.viewport_size().width.value; }); }
  // To a point of the window, given in window pixels (no window manager moves it).
  void move_to(float x, float y) {
    auto origin = *in_window(handle_, [](Window& w, App&) { return w.platform_window().bounds().origin; });
    pointer_move(*platform_, static_cast<int>(origin.x.value + x), static_cast<int>(origin.y.value + y));
    // The window has seen the pointer there once its hit test follows it.
    ASSERT_TRUE(pump_until([&] {
      auto at = *in_window(handle_, [](Window& w, App&) { return w.mouse_position(); });
      return at.x.value == x && at.y.value == y;
    }));
  }
  void click() {
    pointer_button(*platform_, true);
    pump_until([] { return false; }, std::chrono::milliseconds(10));
    pointer_button(*platform_, false);
  }
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
    return x11test::pump_until(*platform_, done, timeout);
  }

  AnyWindowHandle handle_;
  Subscription closing_;
  int closed_ = 0;
};

TEST_F(TitleBarX11Test, PressAndReleaseOverCloseClosesTheWindow) {
  // Released elsewhere, a press on Close does nothing.
  move_to(kWidth - 17, 17);
  pointer_button(*platform_, true);
  move_to(150, 17);
  pointer_button(*platform_, false);
  pump_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(closed_, 0);

  move_to(kWidth - 17, 17);
  click();
  ASSERT_TRUE(pump_until([&] { return closed_ == 1; }));
  EXPECT_TRUE(update([](App& app) { return window_handles(app).empty(); }));
}

TEST_F(TitleBarX11Test, PressAndReleaseOverMaximizeMaximisesAndOverRestoreRestores) {
  ASSERT_FALSE(maximized());
  move_to(kWidth - 52, 17);
  click();
  ASSERT_TRUE(pump_until([&] { return maximized() && viewport_width() > kWidth; }));
  EXPECT_EQ(closed_, 0);

  // The middle button of the maximised window restores it.
  const float width = viewport_width();
  move_to(width - 52, 17);
  click();
  ASSERT_TRUE(pump_until([&] { return !maximized() && viewport_width() == kWidth; }));
}

TEST_F(TitleBarX11Test, ADoubleClickOnTheCaptionMaximises) {
  move_to(150, 17);
  click();
  pump_until([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_FALSE(maximized());
  click();
  ASSERT_TRUE(pump_until([&] { return maximized(); }));
  EXPECT_EQ(closed_, 0);
}

}  // namespace
}  // namespace x11test
