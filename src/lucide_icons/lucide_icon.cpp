/*
 * Binds the icon numbers to the included name, row and path arrays: an icon indexes its name, the
 * name forms the path, and the path is looked up in the table.
 */
#include "lucide_icons/lucide_icon.h"

#include <iterator>

#include "icon_assets/kebab_case.h"
#include "lucide_icons/asset_manager.h"

namespace lucide_icons {

namespace {
#include "lucide_icons/data.inc"

constexpr icon_assets::AssetTable kTable{kRows, kPaths};
// Each icon has one name and one document; a mismatch stops the build.
static_assert(std::size(kNames) == std::size(kRows));
}  // namespace

std::size_t lucide_icon_count() noexcept { return std::size(kNames); }

// The value indexes the array unchecked, so it must be below lucide_icon_count().
std::string_view lucide_icon_name(LucideIcon icon) noexcept { return kNames[static_cast<std::size_t>(icon)]; }

std::string lucide_icon_path(LucideIcon icon) {
  return "lucide-icons/" + icon_assets::kebab_case(lucide_icon_name(icon)) + ".svg";
}

std::optional<std::string_view> lucide_icons_load(std::string_view path) noexcept { return icon_assets::load(kTable, path); }

std::span<const std::string_view> lucide_icons_list() noexcept { return kTable.paths; }

const icon_assets::AssetTable& lucide_icons_table() noexcept { return kTable; }

}  // namespace lucide_icons
