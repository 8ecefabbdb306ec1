#pragma once
// What the X server shows of a window, and the frame pacing thread of the X11 platform, for tests
// that also see the framework's Window type (only x11_readback.cpp touches Xlib).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "zazi/platform/platform.h"
#include "zazi/renderer/device_loss.h"

namespace x11test {

// The pixel at (x, y) of the window with this raw handle as 0xRRGGBB, read back from the server.
std::optional<std::uint32_t> window_pixel(zazi::Platform& platform, std::uint64_t raw_window, int x, int y);
// Each channel within `tolerance` of the expected one.
bool near_colour(std::optional<std::uint32_t> pixel, std::uint32_t expected, int tolerance = 3);

// The platform's frame pacing thread on the primary display's refresh; `pause` replaces its sleeps.
void start_frame_pacing(zazi::Platform& platform, zazi::PauseFunction pause = {});
void stop_frame_pacing(zazi::Platform& platform);
bool frame_pacing_running(zazi::Platform& platform);

}  // namespace x11test
