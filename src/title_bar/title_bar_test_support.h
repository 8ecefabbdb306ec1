#pragma once
// For tests that draw the title bar: the App's asset source holding the caption glyphs.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "title_bar/glyphs.h"
#include "zazi/image/asset_source.h"

namespace title_bar::test {

class GlyphAssets final : public zazi::AssetSource {
 public:
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override {
    auto document = title_bar_glyphs_load(path);
    if (!document) return std::nullopt;
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(document->data()), document->size());
  }
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view) const override {
    return std::vector<xstd::SharedString>{};
  }
};

}  // namespace title_bar::test
