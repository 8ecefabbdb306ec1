#pragma once
// The tabler set's icons as elements (for code that links the element layer).
#include "tabler_icons/tabler_icon.h"
#include "icon_assets/icon_element.h"

namespace tabler_icons {

inline zazi::Svg tabler_icon(TablerIcon icon) { return icon_assets::icon_element<&tabler_icon_path>(icon); }

}  // namespace tabler_icons
