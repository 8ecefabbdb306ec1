#pragma once
// The general-purpose icon set: one value per published outline icon (and the filled Bookmark,
// Ghost and Star), each keeping the stem of its own document under "tabler-icons/".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabler_icons {

// Numbered in the byte order of the paths, except that each filled icon follows its outline twin.
enum class TablerIcon : std::uint16_t {
#include "tabler_icons/values.inc"
};

std::size_t tabler_icon_count() noexcept;

// The display form: "AB2", "Auth2Fa", "BookmarkFilled".
std::string_view tabler_icon_name(TablerIcon icon) noexcept;

// "tabler-icons/" + the icon's stored stem + ".svg"; the name is not consulted ("AB2" comes from
// "a-b-2", and the name alone could not tell "atom-2" from "atom2").
std::string tabler_icon_path(TablerIcon icon);

}  // namespace tabler_icons
