#pragma once
// For tests that draw themed components: a headless window with a theme installed and the icon
// documents the components name, and the colours a translucent theme colour gives over a page.
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "lucide_icons/asset_manager.h"
#include "radix_icons/asset_manager.h"
#include "radix_themes/theme.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/elements/img_assets.h"
#include "zazi/image/asset_source.h"

namespace radix_themes::test {

// The radix icons, then the lucide ones.
class IconAssets final : public zazi::AssetSource {
 public:
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override {
    for (auto* load : {&radix_icons::radix_icons_load, &lucide_icons::lucide_icons_load}) {
      if (auto document = load(path)) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(document->data()), document->size());
      }
    }
    return std::nullopt;
  }
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view) const override {
    return std::vector<xstd::SharedString>{};
  }
};

inline void install(zazi::App& app, const Theme& theme) {
  app.set_global(theme);
  zazi::set_app_asset_source(app, std::make_shared<IconAssets>());
}

inline Theme theme_in(Appearance appearance) {
  Theme theme = radix_default_theme();
  theme_set_appearance(theme, appearance);
  return theme;
}

// A window over a white page with `theme` installed (and `setup` run) before the first frame.
inline std::unique_ptr<zazi::test::HeadlessElementWindow> themed_window(
    std::function<zazi::AnyElement(zazi::Window&, zazi::App&)> build, float width, float height,
    Theme theme = radix_default_theme(), std::function<void(zazi::App&)> setup = {}) {
  auto ready = std::make_shared<bool>(false);
  auto w = std::make_unique<zazi::test::HeadlessElementWindow>(
      [build = std::move(build), ready](zazi::Window& window, zazi::App& app) {
        if (!*ready) return zazi::into_element(zazi::Empty{});
        return build(window, app);
      },
      width, height);
  w->app.t.update([&](zazi::App& app) {
    install(app, theme);
    if (setup) setup(app);
  });
  *ready = true;
  w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  w->frame();
  return w;
}

// A length's pixels; -1 when it is unset or not in pixels.
template <class L>
float px(const std::optional<L>& l) {
  return l && l->tag == geometry::LengthTag::Pixels ? l->value : -1.0f;
}
template <class L>
float rem(const std::optional<L>& l) {
  return l && l->tag == geometry::LengthTag::Rems ? l->value : -1.0f;
}
inline Hsla fill_of(const zazi::StyleRefinement& s) {
  return s.background && std::holds_alternative<Hsla>(*s.background) ? std::get<Hsla>(*s.background) : Hsla{};
}

// What `c` painted over `under` shows, as 8-bit red, green and blue.
inline zazi::test::Rgb rgb_over(Hsla under, Hsla c) {
  const color::Rgba v = color::hsla_to_rgba(color::hsla_blend(under, c));
  auto byte = [](float x) { return static_cast<int>(x * 255.0f + 0.5f); };
  return {byte(v.r), byte(v.g), byte(v.b)};
}
inline zazi::test::Rgb rgb_on_white(Hsla c) { return rgb_over(color::white(), c); }

}  // namespace radix_themes::test
