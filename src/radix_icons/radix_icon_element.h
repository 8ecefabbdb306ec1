#pragma once
// The radix set's icons as elements (for code that links the element layer).
#include "radix_icons/radix_icon.h"
#include "icon_assets/icon_element.h"

namespace radix_icons {

inline zazi::Svg radix_icon(RadixIcon icon) { return icon_assets::icon_element<&radix_icon_path>(icon); }

}  // namespace radix_icons
