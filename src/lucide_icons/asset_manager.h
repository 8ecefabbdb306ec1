#pragma once
// The embedded documents of the lucide set, sorted by the paths the names form.
#include <optional>
#include <span>
#include <string_view>

#include "icon_assets/asset_source.h"
#include "icon_assets/asset_table.h"

namespace lucide_icons {

std::optional<std::string_view> lucide_icons_load(std::string_view path) noexcept;
std::span<const std::string_view> lucide_icons_list() noexcept;

const icon_assets::AssetTable& lucide_icons_table() noexcept;
inline constexpr icon_assets::AssetSource kLucideIconsSource{&lucide_icons_load, &lucide_icons_list};

}  // namespace lucide_icons
