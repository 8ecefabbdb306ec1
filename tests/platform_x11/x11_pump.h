#pragma once
// The X11 platform for tests that also see the framework's Window type, whose name the Xlib
// headers take: only this header's functions touch Xlib (x11_pump.cpp).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "zazi/platform/platform.h"

namespace x11test {

// Null when DISPLAY is unset.
std::shared_ptr<zazi::Platform> make_x11_platform();
// Reads the X connection and runs the main-thread queue until `done` or the timeout.
bool pump_until(zazi::Platform& platform, const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(3));
// Until the platform's desktop portal connection is up and has its first answer for the colour
// scheme (or gave up asking).
bool wait_until_portal_ready(zazi::Platform& platform, std::chrono::milliseconds timeout);
// The window manager's close message (WM_DELETE_WINDOW) for the window with this raw handle.
void send_wm_delete(zazi::Platform& platform, std::uint64_t raw_window);

// The next draw of that window's renderer finds its GPU context reset.
void simulate_context_loss(zazi::Platform& platform, std::uint64_t raw_window);
bool renderer_context_lost(zazi::Platform& platform, std::uint64_t raw_window);
// Waits until the window's renderer drew the frames handed to it (it draws on a thread of its own).
void finish_drawing(zazi::Platform& platform, std::uint64_t raw_window);
// An Expose of the whole window, as the server sends when it was uncovered.
void expose(zazi::Platform& platform, std::uint64_t raw_window);

}  // namespace x11test
