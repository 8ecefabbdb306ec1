/*
 * Turns an icon's number into its name or document path by indexing two parallel arrays, and looks
 * documents up by path in a table. Names and stems run in enum order, the rows in path order, so
 * an index into one does not always serve for the other.
 */
#include "tabler_icons/tabler_icon.h"

#include <iterator>

#include "icon_assets/asset_table.h"
#include "tabler_icons/asset_manager.h"

namespace tabler_icons {

namespace {
#include "tabler_icons/data.inc"

constexpr icon_assets::AssetTable kTable{kRows, kPaths};
// Compares lengths only; the order of the arrays is not checked here.
static_assert(std::size(kNames) == std::size(kRows) && std::size(kStems) == std::size(kRows));
}  // namespace

std::size_t tabler_icon_count() noexcept { return std::size(kNames); }

std::string_view tabler_icon_name(TablerIcon icon) noexcept { return kNames[static_cast<std::size_t>(icon)]; }

std::string tabler_icon_path(TablerIcon icon) {
  const std::string_view stem = kStems[static_cast<std::size_t>(icon)];
  std::string path;
  // The 4 is for ".svg": the stem "a-b-2" reserves 13 + 5 + 4 = 22 characters.
  path.reserve(sizeof("tabler-icons/") - 1 + stem.size() + 4);
  path += "tabler-icons/";
  path += stem;
  path += ".svg";
  return path;
}

std::optional<std::string_view> tabler_icons_load(std::string_view path) noexcept { return icon_assets::load(kTable, path); }

std::span<const std::string_view> tabler_icons_list() noexcept { return kTable.paths; }

const icon_assets::AssetTable& tabler_icons_table() noexcept { return kTable; }

}  // namespace tabler_icons
