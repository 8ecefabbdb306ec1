#pragma once
// For element tests on the headless window: a window whose root view is a WindowRoot around a view
// that renders what the test builds, with input as the platform sends it and the presented frame
// read back as pixels.
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "zazi/elements/test_events.h"
#include "zazi/elements/window_root.h"
#include "zazi/input/keystroke.h"
#include "zazi/window/headless/window_test_support.h"

namespace zazi::test {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

class HeadlessElementWindow {
 public:
  explicit HeadlessElementWindow(std::function<AnyElement(Window&, App&)> build, float width = 200.0f,
                                 float height = 100.0f) {
    handle = app.t.update([&](App& a) {
      WindowBuilder builder = WindowBuilder::for_root<WindowRoot>([build = std::move(build), this](Window&, App& a) {
        Entity<TestView> content = a.new_entity<TestView>([&](Context<TestView>&) { return TestView{build}; });
        root = window_root_new(a, AnyView::from(content));
        return AnyView::from(*root);
      });
      builder.window_bounds = WindowBounds::windowed({{Pixels(0), Pixels(0)}, {Pixels(width), Pixels(height)}});
      auto opened = open_window(a, std::move(builder));
      if (!opened) xstd::fatal(opened.error().debug_text());
      return *opened;
    });
    frame();
  }
  ~HeadlessElementWindow() { element_arena_clear(); }

  HeadlessWindowControl& control() { return app.windows.last(); }
  void frame() { control().request_frame(); }
  template <class F>
  auto with_window(F&& f) {
    return app.update_window(handle, std::forward<F>(f));
  }

  // Each sends the event as the platform would, then draws the frame it asked for.
  void move(float x, float y) { send(move_to(x, y)); }
  void press(float x, float y, MouseButton button = MouseButton::Left) { send(press_at(x, y, button)); }
  void release(float x, float y, MouseButton button = MouseButton::Left) { send(release_at(x, y, button)); }
  void key_down(std::string_view keystroke) { send(KeyDownEvent{*keystroke_parse(keystroke), false}); }
  void key_up(std::string_view keystroke) { send(KeyUpEvent{*keystroke_parse(keystroke)}); }
  void send(InputEvent event) {
    control().simulate_input(std::move(event));
    frame();
  }

  // The presented frame's colour at a logical point.
  Rgb rgb_at(float x, float y) {
    auto image = control().read_frame();
    if (!image) {
      ADD_FAILURE() << image.error().debug_text();
      return {};
    }
    const float scale = control().scale_factor;
    const std::uint8_t* p = image->pixel(static_cast<std::int32_t>(x * scale), static_cast<std::int32_t>(y * scale));
    return {p[0], p[1], p[2]};
  }

  WindowTestApp app;
  AnyWindowHandle handle;
  std::optional<Entity<WindowRoot>> root;
};

// Pure colours, as styles and as the pixels they draw.
inline const Hsla kRed{0.0f, 1.0f, 0.5f, 1.0f};
inline const Hsla kGreen{1.0f / 3.0f, 1.0f, 0.5f, 1.0f};
inline const Hsla kBlue{2.0f / 3.0f, 1.0f, 0.5f, 1.0f};
inline const Hsla kYellow{1.0f / 6.0f, 1.0f, 0.5f, 1.0f};
inline const Rgb kRedRgb{255, 0, 0};
inline const Rgb kGreenRgb{0, 255, 0};
inline const Rgb kBlueRgb{0, 0, 255};
inline const Rgb kYellowRgb{255, 255, 0};

// A fixed-size box of one colour that does not shrink.
inline void box(StyleRefinement& s, float w, float h, Hsla color) {
  s.size.width = geometry::Length(Pixels(w));
  s.size.height = geometry::Length(Pixels(h));
  s.flex_shrink = 0.0f;
  s.background = Fill(color);
}

inline bool near(const Rgb& a, const Rgb& b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

}  // namespace zazi::test
