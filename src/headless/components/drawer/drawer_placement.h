#pragma once
// Which window edge a drawer comes in from.
#include <cstdint>

namespace headless {

enum class DrawerPlacement : std::uint8_t { Top = 0, Bottom = 1, Left = 2, Right = 3 };

}  // namespace headless
