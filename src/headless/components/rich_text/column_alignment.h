#pragma once
// How a markdown table aligns the text of one column; None when its delimiter row says nothing.
#include <cstdint>

namespace headless {

enum class ColumnAlignment : std::uint8_t { None, Left, Center, Right };

}  // namespace headless
