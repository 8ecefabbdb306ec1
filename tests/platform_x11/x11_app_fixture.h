#pragma once
// An App with the window layer on the real X11 platform, for tests of framework windows under Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "x11_pump.h"
#include "zazi/app/app.h"
#include "zazi/elements/window_root.h"
#include "zazi/text/text_test_support.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_layer.h"

namespace x11test {

class X11AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = make_x11_platform();
    if (!platform_) GTEST_SKIP() << "no X display (run under scripts/with-services)";
    cell_ = zazi::App::create(platform_);
    zazi::app_update(*cell_, [](zazi::App& app) {
      zazi::install_window_layer(app, std::make_shared<zazi::TextSystem>(zazi::test_text_system()));
    });
  }
  void TearDown() override {
    if (cell_) zazi::app_update(*cell_, [](zazi::App& app) { app.shutdown(); });
    view_.reset();
    cell_.reset();
    // Lets the server's answers to the closed windows arrive before the connection goes.
    if (platform_) x11test::pump_until(*platform_, [] { return false; }, std::chrono::milliseconds(20));
    platform_.reset();
  }
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
    return x11test::pump_until(*platform_, done, timeout);
  }
  template <class F>
  decltype(auto) update(F&& f) {
    return zazi::app_update(*cell_, std::forward<F>(f));
  }
  template <class F>
  auto in_window(zazi::AnyWindowHandle handle, F&& f) {
    return update([&](zazi::App& app) { return zazi::update_window(app, handle, std::forward<F>(f)); });
  }
  // A window at `bounds` drawing `build` (inside a window root for overlays); answers its handle once
  // the first frame is on screen.
  zazi::AnyWindowHandle open_view(std::function<zazi::AnyElement(zazi::Window&, zazi::App&)> build,
                                  geometry::Bounds<geometry::Pixels> bounds, bool window_root = false) {
    zazi::AnyWindowHandle handle = update([&](zazi::App& app) {
      auto content = [&](zazi::App& app) {
        view_ = app.new_entity<zazi::TestView>([&](zazi::Context<zazi::TestView>&) { return zazi::TestView{build}; });
        return zazi::AnyView::from(*view_);
      };
      auto builder = window_root ? zazi::WindowBuilder::for_root<zazi::WindowRoot>([&](zazi::Window&, zazi::App& app) {
        return zazi::AnyView::from(zazi::window_root_new(app, content(app)));
      })
                                 : zazi::WindowBuilder::for_root<zazi::TestView>(
                                       [&](zazi::Window&, zazi::App& app) { return content(app); });
      builder.window_bounds = zazi::WindowBounds::windowed(bounds);
      auto opened = zazi::open_window(app, std::move(builder));
      EXPECT_TRUE(opened) << (opened ? "" : opened.error().debug_text());
      return *opened;
    });
    settle(handle);
    return handle;
  }
  // Until the window has shown everything it was asked to draw.
  void settle(zazi::AnyWindowHandle handle) {
    pump_until([] { return false; }, std::chrono::milliseconds(30));
    const bool settled = pump_until(
        [&] { return !*in_window(handle, [](zazi::Window& w, zazi::App&) { return w.needs_present() || w.dirty(); }); });
    EXPECT_TRUE(settled) << "the window kept asking for frames";
  }

  std::shared_ptr<zazi::Platform> platform_;
  std::shared_ptr<zazi::AppCell> cell_;
  std::optional<zazi::Entity<zazi::TestView>> view_;
};

}  // namespace x11test
