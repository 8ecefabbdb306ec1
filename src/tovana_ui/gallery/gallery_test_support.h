#pragma once
// The kit gallery in a headless window (its root the kit window root), on the fake clock, with the
// code fonts and the UI font loaded, and the places of the page's controls.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "syntax/fonts/syntax_asset_manager.h"
#include "tovana_ui/gallery/kit_gallery.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_focus.h"
#include "zazi/window/headless/golden_frame_test_support.h"

namespace tovana_ui::gallery::test {

using zazi::test::Rgb;

struct Point {
  float x, y;
};

class GalleryWindow {
 public:
  zazi::HeadlessWindowControl& control() { return app.windows.last(); }
  void frame() { control().request_frame(); }
  template <class F>
  auto with_window(F&& f) {
    return app.update_window(handle, std::forward<F>(f));
  }

  explicit GalleryWindow(GalleryOptions options = {}, float scale = 1.0f) {
    handle = app.t.update([&](zazi::App& a) {
      gallery = install_kit_gallery(a, options);
      auto opened = zazi::open_window(a, kit_gallery_window(*gallery, options.width, options.height));
      if (!opened) xstd::fatal(opened.error().debug_text());
      return *opened;
    });
    with_window([](zazi::Window& window, zazi::App&) {
      auto loaded = syntax::load_code_fonts(*window.text_system());
      if (!loaded) ADD_FAILURE() << loaded.error().debug_text();
    });
    if (scale != 1.0f) control().simulate_scale_factor(scale);
    with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    frame();
  }
  ~GalleryWindow() { zazi::element_arena_clear(); }

  void send(zazi::InputEvent event) {
    control().simulate_input(std::move(event));
    frame();
  }
  void move(Point p) { send(zazi::test::move_to(p.x, p.y)); }
  void press(Point p) { send(zazi::test::press_at(p.x, p.y, zazi::MouseButton::Left)); }
  void release(Point p) { send(zazi::test::release_at(p.x, p.y, zazi::MouseButton::Left)); }
  void click(Point p) {
    press(p);
    release(p);
  }
  void key(std::string_view keystroke) {
    send(zazi::KeyDownEvent{*zazi::keystroke_parse(keystroke), false});
    send(zazi::KeyUpEvent{*zazi::keystroke_parse(keystroke)});
  }
  // Each character as the platform's input handler hands typed text to the focused input.
  void type(std::string_view text) {
    for (char c : text) {
      zazi::Keystroke k{{}, std::string(1, c), std::string(1, c)};
      zazi::InputOutcome outcome = control().simulate_input(zazi::KeyDownEvent{k, false});
      if (outcome.propagate && control().input_handler) control().input_handler->replace_text_in_range(std::nullopt, std::string(1, c));
      frame();
    }
  }
  // Past every exit and fade.
  void settle(std::chrono::milliseconds d = std::chrono::milliseconds(200)) {
    app.t.advance_clock(d);
    frame();
  }
  Rgb rgb_at(Point p) {
    auto image = control().read_frame();
    if (!image) {
      ADD_FAILURE() << image.error().debug_text();
      return {};
    }
    const float scale = control().scale_factor;
    const std::uint8_t* px = image->pixel(static_cast<std::int32_t>(p.x * scale), static_cast<std::int32_t>(p.y * scale));
    return {px[0], px[1], px[2]};
  }
  // The open poppers of the window root.
  std::size_t layers() {
    return *with_window([](zazi::Window& window, zazi::App& a) {
      return a.read_entity(zazi::window_root(window)).children.size();
    });
  }
  // The gallery as it stands; valid until the next update.
  const KitGallery& read() {
    return app.t.with_app([&](zazi::App& a) -> const KitGallery& { return a.read_entity(*gallery); });
  }
  void check_golden(const std::string& name) {
    frame();
    zazi::test::expect_golden_frame(control(), name);
  }

  zazi::WindowTestApp app;
  zazi::AnyWindowHandle handle;
  std::optional<zazi::Entity<KitGallery>> gallery;
};

}  // namespace tovana_ui::gallery::test
