/*
 * Answers queries for an icon's name, path and embedded document from the tables in data.inc. An
 * icon's number indexes the names, its path is spelled out from the name on each call, and
 * documents are looked up by path, not by number.
 */
#include "radix_icons/radix_icon.h"

#include <iterator>

#include "radix_icons/asset_manager.h"

namespace radix_icons {

namespace {
#include "radix_icons/data.inc"

constexpr icon_assets::AssetTable kTable{kRows, kPaths};
static_assert(std::size(kNames) == std::size(kRows));

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
}  // namespace

std::size_t radix_icon_count() noexcept { return std::size(kNames); }

// The index is unchecked: a value at or above radix_icon_count() reads past the end of kNames.
std::string_view radix_icon_name(RadixIcon icon) noexcept { return kNames[static_cast<std::size_t>(icon)]; }

std::string radix_icon_path(RadixIcon icon) {
  const std::string_view name = radix_icon_name(icon);
  std::string path = "radix-icons/";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // A word starts at a capital, and at a digit that follows a letter.
    const bool starts_word = is_upper(c) || (is_digit(c) && i > 0 && !is_digit(name[i - 1]));
    // The i > 0 test keeps a dash off the front: "Cross1" becomes "cross-1", not "-cross-1".
    if (starts_word && i > 0) path += '-';
    path += is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
  }
  path += ".svg";
  return path;
}

std::optional<std::string_view> radix_icons_load(std::string_view path) noexcept { return icon_assets::load(kTable, path); }

std::span<const std::string_view> radix_icons_list() noexcept { return kTable.paths; }

const icon_assets::AssetTable& radix_icons_table() noexcept { return kTable; }

}  // namespace radix_icons
