#pragma once
// The application icon: a PNG built into the program, handed to the window manager as every
// window's _NET_WM_ICON.
#include <cstdint>
#include <span>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"

namespace zazi {

// The PNG's bytes, part of the program's constant data.
std::span<const std::uint8_t> embedded_application_icon_png();

// _NET_WM_ICON's CARDINAL form: width, height, then one 0xAARRGGBB value (not premultiplied) per
// pixel, row by row.
tl::expected<std::vector<unsigned long>, Error> net_wm_icon_from_png(std::span<const std::uint8_t> png);

}  // namespace zazi
