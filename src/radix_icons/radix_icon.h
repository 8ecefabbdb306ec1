#pragma once
// The icon set of the radix component family: 15 x 15 icons filled with "currentColor", under
// "radix-icons/".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace radix_icons {

// Numbered in the byte order of the paths: icon k is the icon of row k.
enum class RadixIcon : std::uint16_t {
#include "radix_icons/values.inc"
};

std::size_t radix_icon_count() noexcept;

// The display form: "ChevronDown", "Component1".
std::string_view radix_icon_name(RadixIcon icon) noexcept;

// "radix-icons/" + stem + ".svg", the stem being the name's words (a capital with the lower-case
// letters after it, or a run of digits) in lower case joined with "-": "Component1" gives
// "radix-icons/component-1.svg".
std::string radix_icon_path(RadixIcon icon);

}  // namespace radix_icons
