#pragma once
// For tests that draw the title bar: the App's asset source holding the caption glyphs, and a window's
// content with the title bar at the top of a white page.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "title_bar/glyphs.h"
#include "title_bar/title_bar.h"
#include "zazi/elements/component.h"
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

inline zazi::AnyElement page_with(TitleBar bar) {
  return zazi::into_element(zazi::div()
                                .style([](zazi::StyleRefinement& s) {
                                  s.display = zazi::Display::Flex;
                                  s.flex_direction = zazi::FlexDirection::Column;
                                  s.size.width = geometry::fraction_length(1.0f);
                                  s.size.height = geometry::fraction_length(1.0f);
                                  s.background = zazi::Fill(color::white());
                                })
                                .child(zazi::component(std::move(bar))));
}

}  // namespace title_bar::test
