#pragma once
// The embedded documents of the AI set, sorted by path.
#include <optional>
#include <span>
#include <string_view>

#include "icon_assets/asset_source.h"
#include "icon_assets/asset_table.h"

namespace ai_icons {

std::optional<std::string_view> ai_icons_load(std::string_view path) noexcept;
std::span<const std::string_view> ai_icons_list() noexcept;

const icon_assets::AssetTable& ai_icons_table() noexcept;
inline constexpr icon_assets::AssetSource kAiIconsSource{&ai_icons_load, &ai_icons_list};

}  // namespace ai_icons
