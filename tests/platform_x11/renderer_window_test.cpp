// A real X11 window (under the Xvfb that scripts/test starts) presents the same frame as the
// offscreen target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "zazi/renderer/renderer.h"
#include "zazi/renderer/test_scenes.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zazi {
namespace {

using namespace test_scenes;

void paint(Scene& scene) {
  scene.insert_primitive(quad(rect(0, 0, 64, 48), rgb(1, 1, 1)));
  Quad rounded = quad(rect(6, 6, 36, 28), rgb(0.2f, 0.4f, 0.9f));
  rounded.corner_radii = corners(8, 2, 8, 2);
  rounded.border_widths = edges(2, 2, 2, 2);
  rounded.border_color = rgb(0, 0, 0);
  scene.insert_primitive(rounded);
  scene.insert_primitive(quad(rect(30, 20, 28, 24), rgb(0.9f, 0.2f, 0.1f, 0.6f)));
  scene.finish();
}

// Both ways a window gets its context: made for it, or the one started when the display opened,
// with the programs built ahead on a second context that shared them and is gone.
TEST(X11Window, PresentsTheFrameTheOffscreenTargetDraws) {
  const char* display_name = std::getenv("DISPLAY");
  if (display_name == nullptr || *display_name == '\0') GTEST_SKIP() << "needs an X server (scripts/test starts Xvfb)";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const int width = 64, height = 48;
  Scene scene;
  paint(scene);
  RgbaImage expected;
  {
    auto offscreen = Renderer::create_offscreen({width, height});
    ASSERT_TRUE(offscreen.has_value()) << offscreen.error().debug_text();
    ASSERT_TRUE((*offscreen)->draw(scene).has_value());
    auto pixels = (*offscreen)->read_pixels();
    ASSERT_TRUE(pixels.has_value());
    expected = std::move(*pixels);
  }
  // The window has no alpha channel; the scene is opaque, so colours alone must match.
  for (std::size_t i = 3; i < expected.pixels.size(); i += 4) expected.pixels[i] = 255;
  for (bool started : {false, true}) {
    SCOPED_TRACE(started ? "the started driver's context" : "a context of its own");
    // The sanitizer builds start the driver in line: every program it builds ahead is built before
    // the window takes them.
    if (started) Renderer::start_driver_for_x11(display);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
      XNextEvent(display, &event);
      if (event.type == MapNotify) break;
    }
    {
      auto renderer = Renderer::create_for_window(display, window, {width, height}, false);
      ASSERT_TRUE(renderer.has_value()) << renderer.error().debug_text();
      auto drawn = (*renderer)->draw(scene);
      ASSERT_TRUE(drawn.has_value()) << drawn.error().debug_text();
      XSync(display, False);
      XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
      ASSERT_NE(image, nullptr);
      RgbaImage actual{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4))};
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          unsigned long p = XGetPixel(image, x, y);
          std::uint8_t* out = &actual.pixels[static_cast<std::size_t>((y * width + x) * 4)];
          out[0] = static_cast<std::uint8_t>((p & image->red_mask) >> 16);
          out[1] = static_cast<std::uint8_t>((p & image->green_mask) >> 8);
          out[2] = static_cast<std::uint8_t>(p & image->blue_mask);
          out[3] = 255;
        }
      }
      XDestroyImage(image);
      ImageDifference difference = compare_images(actual, expected, 2);
      EXPECT_EQ(difference.pixels_over_tolerance, 0u) << "largest difference " << difference.max_channel_difference;
    }
    XDestroyWindow(display, window);
  }
  Renderer::drop_started_driver(display);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace zazi
