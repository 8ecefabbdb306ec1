#pragma once
// A real X11 platform under the test's Xvfb (DISPLAY), pumped by hand: each pump reads the X
// connection and runs the main-thread queue, so a test drives windows without the blocking loop.
// Every test runs under an alarm: a hung X call ends the process instead of the CI run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zazi/platform/linux/x11_platform.h"
#include "zazi/platform/linux/x11_window.h"

#include <X11/Xlib.h>

namespace x11test {

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under scripts/with-services)";
    ::alarm(60);
    auto platform = zazi::X11Platform::create();
    ASSERT_TRUE(platform) << platform.error().message();
    platform_ = std::move(*platform);
  }
  void TearDown() override {
    // The tests' callbacks capture their locals: none may run once the test body is over.
    for (auto& w : windows_) static_cast<zazi::X11Window&>(*w).core()->callbacks = {};
    windows_.clear();
    if (platform_) pump_for(std::chrono::milliseconds(20));
    platform_.reset();
    ::alarm(0);
  }

  zazi::X11Client& client() { return *platform_->client(); }
  Display* dpy() { return client().display(); }

  void pump() {
    XSync(dpy(), False);
    client().process_events();
    platform_->dispatcher()->drain_main_queue();
  }
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pump();
    return done();
  }
  void pump_for(std::chrono::milliseconds duration) {
    auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  zazi::X11Window& open(zazi::WindowParams params) {
    auto window = platform_->open_window(params);
    EXPECT_TRUE(window) << (window ? "" : window.error().message());
    windows_.push_back(std::move(*window));
    return static_cast<zazi::X11Window&>(*windows_.back());
  }
  static zazi::WindowParams params(float x, float y, float w, float h) {
    zazi::WindowParams p;
    p.bounds = {{geometry::Pixels(x), geometry::Pixels(y)}, {geometry::Pixels(w), geometry::Pixels(h)}};
    return p;
  }

  std::shared_ptr<zazi::X11Platform> platform_;
  std::vector<std::unique_ptr<zazi::PlatformWindow>> windows_;
};

}  // namespace x11test
