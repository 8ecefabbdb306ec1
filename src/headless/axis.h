#pragma once
// The orientation of a slider or a resizable group: which pointer coordinate and which length of
// the laid-out bounds count.
#include <cstdint>

namespace headless {

enum class Axis : std::uint8_t { Vertical = 0, Horizontal = 1 };

}  // namespace headless
