/*
 * Wraps a view in the framework's window root and installs a decorate callback that restyles the
 * root's container with the captured font family and a text colour read from the kit theme at each
 * call.
 */
#include "tovana_ui/window_root.h"

#include "radix_themes/components/xstyle.h"
#include "tovana_ui/xtheme/theme.h"

namespace tovana_ui {

zazi::Entity<zazi::WindowRoot> kit_window_root(zazi::AnyView view, xstd::SharedString font_family, zazi::Window&,
                                               zazi::App& app) {
  zazi::Entity<zazi::WindowRoot> root = zazi::window_root_new(app, std::move(view));
  app.update_entity(root, [&](zazi::WindowRoot& r, zazi::Context<zazi::WindowRoot>&) {
    // The callback outlives this call, so it owns the family; a captured reference to the
    // parameter would dangle.
    r.decorate = [family = std::move(font_family)](zazi::Div div, zazi::Window& window, zazi::App& a) {
      return window_root_style(family, std::move(div), window, a);
    };
  });
  return root;
}

zazi::Div window_root_style(const xstd::SharedString& font_family, zazi::Div root, zazi::Window&, zazi::App& app) {
  const Theme& theme = kit_theme_of(app);
  // A reference into root, so both fields are set before root is returned.
  zazi::TextStyleRefinement& text = radix_themes::text_of(root.interactivity.base_style);
  text.font_family = font_family;
  // The radix gray whatever the family: the shadcn part has no step of its own for it.
  text.color = radix_themes::theme_gray_scale(theme.radix.colors).step(12);
  return root;
}

}  // namespace tovana_ui
