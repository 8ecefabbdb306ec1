#include "x11_readback.h"

#include <cstdlib>

#include "x11_pump.h"
#include "zazi/platform/linux/x11_platform.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11test {

std::optional<std::uint32_t> window_pixel(zazi::Platform& platform, std::uint64_t raw_window, int x, int y) {
  auto& x11 = static_cast<zazi::X11Platform&>(platform);
  Display* display = x11.client()->display();
  finish_drawing(platform, raw_window);
  XSync(display, False);
  XImage* image = XGetImage(display, static_cast<::Window>(raw_window), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  unsigned long p = XGetPixel(image, 0, 0);
  std::uint32_t rgb = static_cast<std::uint32_t>(((p & image->red_mask) >> 16) << 16 |
                                                 ((p & image->green_mask) >> 8) << 8 | (p & image->blue_mask));
  XDestroyImage(image);
  return rgb;
}

std::vector<std::uint32_t> window_image(zazi::Platform& platform, std::uint64_t raw_window, int width, int height) {
  auto& x11 = static_cast<zazi::X11Platform&>(platform);
  Display* display = x11.client()->display();
  finish_drawing(platform, raw_window);
  XSync(display, False);
  XImage* image = XGetImage(display, static_cast<::Window>(raw_window), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<std::uint32_t> out;
  out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      out.push_back(static_cast<std::uint32_t>(((p & image->red_mask) >> 16) << 16 | ((p & image->green_mask) >> 8) << 8 |
                                               (p & image->blue_mask)));
    }
  }
  XDestroyImage(image);
  return out;
}

void expose_window(zazi::Platform& platform, std::uint64_t raw_window) {
  auto& x11 = static_cast<zazi::X11Platform&>(platform);
  Display* display = x11.client()->display();
  XClearArea(display, static_cast<::Window>(raw_window), 0, 0, 0, 0, True);
  XFlush(display);
}

bool near_colour(std::optional<std::uint32_t> pixel, std::uint32_t expected, int tolerance) {
  if (!pixel) return false;
  for (int shift : {16, 8, 0}) {
    int a = static_cast<int>((*pixel >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

void start_frame_pacing(zazi::Platform& platform, zazi::PauseFunction pause) {
  auto& x11 = static_cast<zazi::X11Platform&>(platform);
  x11.frame_pacer().start(x11.vsync_provider(), std::move(pause));
}

void stop_frame_pacing(zazi::Platform& platform) { static_cast<zazi::X11Platform&>(platform).frame_pacer().stop(); }

bool frame_pacing_running(zazi::Platform& platform) {
  return static_cast<zazi::X11Platform&>(platform).frame_pacer().running();
}

}  // namespace x11test
