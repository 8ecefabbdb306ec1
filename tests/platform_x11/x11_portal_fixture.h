#pragma once
// An X11AppTest whose fake desktop portal owns the portal name on the test's session bus before the
// platform starts (the platform asks for the colour scheme as it starts), and one window of the
// test's on screen, read back from the server. Without a session bus the tests skip.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "fake_portal.h"
#include "x11_app_fixture.h"
#include "x11_readback.h"
#include "zazi/platform/linux/desktop_portal.h"

namespace x11test {

class X11PortalAppTest : public X11AppTest {
 protected:
  // The colour scheme the portal answers at start (org.freedesktop.appearance: 1 prefers dark).
  explicit X11PortalAppTest(std::uint32_t scheme) { portal_.color_scheme = scheme; }

  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
    portal_.start();
    X11AppTest::SetUp();
    if (!platform_) return;
    ASSERT_TRUE(wait_until_portal_ready(*platform_, std::chrono::seconds(5))) << "the portal never answered";
    ASSERT_EQ(platform_->window_appearance(), zazi::appearance_for_color_scheme(portal_.color_scheme))
        << "the platform did not take the portal's scheme";
  }
  // The caller drops what it holds of the window's views between close_window and this.
  void TearDown() override {
    X11AppTest::TearDown();
    portal_.stop();
  }

  // The open window the test reads back: frames paced from now on, once it has settled.
  void show(zazi::AnyWindowHandle handle) {
    handle_ = handle;
    raw_ = *in_window(handle, [](zazi::Window& w, zazi::App&) { return w.platform_window().raw_handle(); });
    start_frame_pacing(*platform_);
    settle(handle);
  }
  // As the window manager closes it, after the frame pacing stops.
  void close_window() {
    if (!platform_) return;
    stop_frame_pacing(*platform_);
    if (cell_ && handle_) {
      send_wm_delete(*platform_, raw_);
      pump_until([&] { return update([](zazi::App& app) { return zazi::window_handles(app).empty(); }); });
    }
    handle_.reset();
  }

  // The desktop's scheme changes: true once the window has taken the appearance the platform makes
  // of it and shown everything that asked for.
  bool change_scheme(std::uint32_t scheme) {
    const zazi::WindowAppearance expected = zazi::appearance_for_color_scheme(scheme);
    portal_.emit_color_scheme(scheme);
    const bool reported = pump_until([&] {
      return *in_window(*handle_, [](zazi::Window& w, zazi::App&) { return w.appearance(); }) == expected;
    });
    settle(*handle_);
    return reported;
  }

  // The window's pixel at (x, y) as the X server shows it, 0xRRGGBB.
  std::uint32_t pixel(int x, int y) { return window_pixel(*platform_, raw_, x, y).value_or(0); }
  static int brightness(std::uint32_t rgb) { return ((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff); }

  FakePortal portal_;
  std::optional<zazi::AnyWindowHandle> handle_;
  std::uint64_t raw_ = 0;
};

}  // namespace x11test
