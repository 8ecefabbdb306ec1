#pragma once
// Screen capture on X11: one picture of the primary output without one of our windows. A worker
// thread with an X connection of its own gives the window an empty bounding shape (it stays mapped
// and keeps the focus), waits until the windows it uncovered have drawn that part again (the Damage
// extension; at most half a second, one frame without the extension), reads the output
// (XShmGetImage, XGetImage without shared memory), restores the shape and writes the pixels as an
// RGB8 PNG. The main thread only gets the answer.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include <tl/expected.hpp>

#include "zazi/executor/foreground_executor.h"
#include "zazi/future/error.h"
#include "zazi/future/task.h"
#include "zazi/platform/platform.h"

#include <X11/Xlib.h>

namespace zazi {

// Whether the server behind `display` can be captured this way: the Shape extension is there and
// it is no XWayland server (which shows only its own clients).
bool x11_screen_capture_supported(Display* display);

// Starts the capture on a thread of its own; the task (on `executor`) yields the size written.
Task<tl::expected<ScreenCapture, Error>> x11_capture_screen(ForegroundExecutor executor, std::string display_name,
                                                            std::uint64_t hidden_window, std::filesystem::path png_path);

// RGB8 rows (width × 3 bytes each) as a PNG file, created 0600 and never over an existing file.
tl::expected<void, Error> write_rgb8_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                                         std::span<const std::uint8_t> rgb);

}  // namespace zazi
