#pragma once
// The caption buttons' glyphs: four 10 × 10 drawings with a 1 px stroke in the current text colour
// (a line, a square, two offset squares, a cross), served to the App's asset source like an icon set.
#include <optional>
#include <span>
#include <string_view>

#include "icon_assets/asset_source.h"
#include "icon_assets/asset_table.h"

namespace title_bar {

std::optional<std::string_view> title_bar_glyphs_load(std::string_view path) noexcept;
std::span<const std::string_view> title_bar_glyphs_list() noexcept;

const icon_assets::AssetTable& title_bar_glyphs_table() noexcept;
inline constexpr icon_assets::AssetSource kTitleBarGlyphsSource{&title_bar_glyphs_load, &title_bar_glyphs_list};

}  // namespace title_bar
