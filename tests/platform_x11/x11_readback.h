#pragma once
// What the X server shows of a window, and the frame pacing thread of the X11 platform, for tests
// that also see the framework's Window type (only x11_readback.cpp touches Xlib).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "zazi/platform/platform.h"
#include "zazi/renderer/device_loss.h"

namespace x11test {

// The pixel at (x, y) of the window with this raw handle as 0xRRGGBB, read back from the server.
std::optional<std::uint32_t> window_pixel(zazi::Platform& platform, std::uint64_t raw_window, int x, int y);
// The window's `width` × `height` pixels from its top-left corner as 0xRRGGBB, rows top-down, read
// back from the server once its renderer finished; empty when the server gave none.
std::vector<std::uint32_t> window_image(zazi::Platform& platform, std::uint64_t raw_window, int width, int height);
// Has the server drop what the window shows, as when another window went from over it: the window
// is sent an expose.
void expose_window(zazi::Platform& platform, std::uint64_t raw_window);
// Each channel within `tolerance` of the expected one.
bool near_colour(std::optional<std::uint32_t> pixel, std::uint32_t expected, int tolerance = 3);

// The platform's frame pacing thread on the primary display's refresh; `pause` replaces its sleeps.
void start_frame_pacing(zazi::Platform& platform, zazi::PauseFunction pause = {});
void stop_frame_pacing(zazi::Platform& platform);
bool frame_pacing_running(zazi::Platform& platform);

}  // namespace x11test
