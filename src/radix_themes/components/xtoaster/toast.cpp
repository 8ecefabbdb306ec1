/*
 * Dresses a headless toast in the theme's look: creation wraps it and stores the message and icon,
 * and each render writes style, content and a fresh close button into the shared state before
 * building the child view.
 */
#include "radix_themes/components/xtoaster/toast.h"

#include "radix_themes/components/button/button.h"
#include "radix_themes/components/xstyle.h"
#include "zazi/elements/component.h"

namespace radix_themes {

using zazi::StyleRefinement;

void toast_box_style(StyleRefinement& s, const Theme& theme) {
  s.size.width = geometry::Length(geometry::Rems(20.0f));
  s.padding.top = s.padding.bottom = zazi::DefiniteLength(geometry::Rems(0.5f));
  s.padding.left = s.padding.right = zazi::DefiniteLength(geometry::Rems(1.0f));
  // Index 3 is radius step 4, read straight from the scale.
  set_corner_radii(s, theme.radius_scale[3]);
}

void toast_surface_style(StyleRefinement& s, const Theme& theme) {
  border_widths_one_px(s);
  set_fill(s, theme_panel_color(theme.colors));
  set_shadows(s, theme_shadows(theme.colors).level(3));
}

zazi::Entity<Toast> Toast::create(zazi::App& app, zazi::Entity<headless::Toast> toast, xstd::SharedString message,
                                  std::optional<zazi::Svg> close_icon) {
  zazi::Entity<Toast> themed = wrap_overlay<Toast>(app, std::move(toast));
  app.update_entity(themed, [&](Toast& t, zazi::Context<Toast>&) {
    t.message = std::move(message);
    t.close_icon = std::move(close_icon);
  });
  return themed;
}

zazi::AnyElement Toast::render(zazi::Window&, zazi::Context<Toast>& cx) {
  const Theme& theme = theme_of(cx);
  Button close = button_new("CloseButton");
  // The icon is copied, not moved, because later renders need it again.
  if (close_icon) close = std::move(close).child(*close_icon);
  StyleRefinement style;
  toast_box_style(style, theme);
  toast_surface_style(style, theme);
  {
    // The block ends the mutable borrow before `content_element()` runs.
    auto s = state->borrow_mut();
    s->style = std::move(style);
    // The state outlives the render; without clearing, every render would add the message once
    // more.
    s->children.clear();
    s->children.push_back(zazi::into_element(message));
    s->close_button = zazi::component(std::move(close));
  }
  return content_element();
}

}  // namespace radix_themes
