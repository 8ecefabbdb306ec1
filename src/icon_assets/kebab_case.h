#pragma once
// The default rule from an icon's name to the stem of its document: words cut at non-alphanumeric
// characters and at case changes, written in lower case and joined with "-" ("HuggingFace" gives
// "hugging-face", "Axis3D" gives "axis3-d"). Letters, numerals and case follow the Unicode
// properties, so the rule holds beyond ASCII.
#include <string>
#include <string_view>

namespace icon_assets {

std::string kebab_case(std::string_view name);

}  // namespace icon_assets
