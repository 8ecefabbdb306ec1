#pragma once
// What the chat window's X11 tests need of the server beside the platform (only x11_screen_peer.cpp
// sees Xlib, whose names clash with the framework's): a second client's window of one colour, the
// root window's pixels and the primary output's size.
#include <cstdint>
#include <memory>

#include "zazi/platform/platform.h"

namespace x11test {

// A plain window of one colour (0xRRGGBB) of a second client, mapped at once, gone with the object.
class ColourWindow {
 public:
  ColourWindow(int x, int y, unsigned width, unsigned height, std::uint32_t rgb);
  ~ColourWindow();
  ColourWindow(const ColourWindow&) = delete;
  ColourWindow& operator=(const ColourWindow&) = delete;
  // What the server shows at a point of the root window, as 0xRRGGBB.
  std::uint32_t root_pixel(int x, int y) const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The size of the primary output (the root window's size when there is none).
struct OutputSize {
  unsigned width = 0, height = 0;
};
OutputSize primary_output_size(zazi::Platform& platform);

}  // namespace x11test
