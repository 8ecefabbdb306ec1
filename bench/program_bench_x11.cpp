// The screen as program_bench sees it, in a file of its own: the Xlib headers' names (Window, None,
// Status ...) clash with the framework's. A window's first presented frame shows as pixels of the
// root window that differ from what was there before it was mapped (the windows have no background
// of their own, so mapping alone changes nothing).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <utility>
#include <vector>

namespace {

Display* display() {
  static Display* d = XOpenDisplay(nullptr);
  return d;
}

}  // namespace

// The root window's pixel values at `points`; empty without an X server.
std::vector<unsigned long> screen_pixels(const std::vector<std::pair<int, int>>& points) {
  std::vector<unsigned long> out;
  Display* d = display();
  if (!d) return out;
  const ::Window root = DefaultRootWindow(d);
  for (const auto& [x, y] : points) {
    XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {};
    out.push_back(XGetPixel(image, 0, 0));
    XDestroyImage(image);
  }
  return out;
}

// The root window's pixel values in a rectangle, row by row; empty without an X server.
std::vector<unsigned long> screen_rect(int x, int y, int width, int height) {
  std::vector<unsigned long> out;
  Display* d = display();
  if (!d) return out;
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return out;
  out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) out.push_back(XGetPixel(image, col, row));
  }
  XDestroyImage(image);
  return out;
}
