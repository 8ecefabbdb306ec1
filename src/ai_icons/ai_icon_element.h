#pragma once
// The ai set's icons as elements (for code that links the element layer).
#include "ai_icons/ai_icon.h"
#include "icon_assets/icon_element.h"

namespace ai_icons {

inline zazi::Svg ai_icon(AiIcon icon) { return icon_assets::icon_element<&ai_icon_path>(icon); }

}  // namespace ai_icons
