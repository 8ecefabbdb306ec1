#pragma once
// What a window tells the window manager and the desktop, read from the X server: its properties
// and whether it is on screen (only x11_window_props.cpp touches Xlib).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zazi/platform/platform.h"

namespace x11test {

// The 32-bit items of the window's property `name` (empty when it has none).
std::vector<long> window_long_property(zazi::Platform& platform, std::uint64_t raw_window, const char* name);
// The bytes of the window's 8-bit property `name` (WM_NAME, _NET_WM_NAME); none when it has none.
std::optional<std::string> window_text_property(zazi::Platform& platform, std::uint64_t raw_window, const char* name);
// Mapped and viewable.
bool window_viewable(zazi::Platform& platform, std::uint64_t raw_window);

}  // namespace x11test
