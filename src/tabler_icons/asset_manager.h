#pragma once
// The embedded documents of the tabler set, sorted by path.
#include <optional>
#include <span>
#include <string_view>

#include "icon_assets/asset_source.h"
#include "icon_assets/asset_table.h"

namespace tabler_icons {

// The document under `path` (a backslash read as a slash), or nothing.
std::optional<std::string_view> tabler_icons_load(std::string_view path) noexcept;
// Every path in row order.
std::span<const std::string_view> tabler_icons_list() noexcept;

const icon_assets::AssetTable& tabler_icons_table() noexcept;
inline constexpr icon_assets::AssetSource kTablerIconsSource{&tabler_icons_load, &tabler_icons_list};

}  // namespace tabler_icons
