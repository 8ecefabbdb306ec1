#pragma once
// The icon set of the second component family, under "lucide-icons/". Its paths are formed from
// the names by the kebab-case rule, which does not always give the published file name back
// ("Clock10" gives "lucide-icons/clock10.svg"); the documents are held under the formed paths.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lucide_icons {

// Numbered in the byte order of the published file names.
enum class LucideIcon : std::uint16_t {
#include "lucide_icons/values.inc"
};

std::size_t lucide_icon_count() noexcept;

// The display form: "ChevronDown", "Grid2X2Check".
std::string_view lucide_icon_name(LucideIcon icon) noexcept;

// "lucide-icons/" + the kebab case of the name + ".svg".
std::string lucide_icon_path(LucideIcon icon);

}  // namespace lucide_icons
