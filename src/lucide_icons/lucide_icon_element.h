#pragma once
// The lucide set's icons as elements (for code that links the element layer).
#include "lucide_icons/lucide_icon.h"
#include "icon_assets/icon_element.h"

namespace lucide_icons {

inline zazi::Svg lucide_icon(LucideIcon icon) { return icon_assets::icon_element<&lucide_icon_path>(icon); }

}  // namespace lucide_icons
