#pragma once
// Shows rectangles of a frame on an X11 window by writing their pixels to the server, and moves a
// scrolled region there. A software driver's present sends the server the whole window every frame
// (and it has no way of being told less), while a frame of a kept picture changes a few rectangles
// of it: a caret, a row, a scroll's new rows. Usable from any thread (it writes through the
// connection's XCB side, which locks itself).
#include <cstdint>
#include <memory>
#include <span>

typedef struct _XDisplay Display;

namespace zazi {

class X11ImagePresent {
 public:
  // None when the window's pixels are not 32-bit words of 8-bit blue, green and red from the low
  // byte up (with alpha or padding above) in the server's byte order, which is how the frame is kept.
  static std::unique_ptr<X11ImagePresent> create(Display* display, unsigned long window);
  ~X11ImagePresent();
  X11ImagePresent(const X11ImagePresent&) = delete;
  X11ImagePresent& operator=(const X11ImagePresent&) = delete;

  // Writes a `width` × `height` rectangle at (`x`, `y`) of the window (rows top-down): its
  // pixels, rows top-down, `width` words each.
  void put(int x, int y, int width, int height, std::span<const std::uint32_t> pixels);
  // Memory for `words` pixels that the server reads itself (shared with it), free to fill once the
  // server read what the last frame put from it; empty where the server cannot share this
  // process's memory (another machine's), and then put() writes through the connection. A frame
  // fills it and puts from it before it asks again.
  std::span<std::uint32_t> shared_pixels(std::size_t words);
  // As put(), the pixels taken from the shared memory, `offset` words in.
  void put_shared(int x, int y, int width, int height, std::size_t offset);
  // Moves the window's `width` × `height` rectangle at (`x`, `y`) (its pixels now show what lay
  // `dy` rows above them) within the window, on the server. Where the server had none of the
  // pixels to copy (another window covered them), it tells the window with a graphics expose.
  void move(int x, int y, int width, int height, int dy);
  // Sends what was written (and, after a put from the shared memory, asks the server to answer
  // once it read it).
  void flush();

 private:
  X11ImagePresent() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zazi
