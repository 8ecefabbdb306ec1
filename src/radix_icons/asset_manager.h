#pragma once
// The embedded documents of the radix set, sorted by path.
#include <optional>
#include <span>
#include <string_view>

#include "icon_assets/asset_source.h"
#include "icon_assets/asset_table.h"

namespace radix_icons {

std::optional<std::string_view> radix_icons_load(std::string_view path) noexcept;
std::span<const std::string_view> radix_icons_list() noexcept;

const icon_assets::AssetTable& radix_icons_table() noexcept;
inline constexpr icon_assets::AssetSource kRadixIconsSource{&radix_icons_load, &radix_icons_list};

}  // namespace radix_icons
