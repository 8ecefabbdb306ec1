/*
 * Builds the pieces that popups put around or in place of their rows, as plain divs and a content
 * callback. The two divs are made anew at each call and keep no state; the text callback owns its
 * text and can be run repeatedly.
 */
#include "tovana_ui/components/popper_content.h"

#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ui/xtheme/theme.h"

namespace tovana_ui {

using geometry::Pixels;
using geometry::Rems;

zazi::Div xrender_top_section(const zazi::App& app) {
  const Theme& theme = kit_theme_of(app);
  // The scale is indexed from 0, so 2 is the third step.
  const float x = kit_space_scale(theme)[2];
  const zazi::Hsla line = radix_themes::theme_gray_scale(theme.radix.colors).step(7);
  return zazi::div().style([x, line](zazi::StyleRefinement& s) {
    radix_themes::set_padding_x(s, x);
    s.border_widths.bottom = geometry::FixedLength(Pixels(1.0f));
    s.border_color = line;
    s.flex_shrink = 0.0f;
  });
}

zazi::Div xrender_empty_popper_content(const zazi::StyleRefinement& icon_style) {
  zazi::Svg icon = tabler_icons::tabler_icon(tabler_icons::TablerIcon::Inbox);
  zazi::StyleRefinement& is = icon.interactivity.base_style;
  is.size.width = geometry::Length(Rems(2.0f));
  is.size.height = geometry::Length(Rems(2.0f));
  // Applied after the default size, so a caller's width or height replaces the 2 rem.
  zazi::refine_style(is, icon_style);
  return zazi::div()
      .style([](zazi::StyleRefinement& s) {
        s.display = zazi::Display::Flex;
        s.flex_direction = zazi::FlexDirection::Column;
        s.align_items = zazi::AlignItems::Center;
        s.justify_content = zazi::AlignContent::Center;
        s.align_content = zazi::AlignContent::Center;
        // Set on the column, so it fades the icon inside as well.
        s.opacity = 0.5f;
        s.size.height = geometry::Length(Rems(8.0f));
        s.min_size.width = geometry::Length(Rems(12.0f));
      })
      .child(std::move(icon));
}

headless::ContentBuilder text_children(xstd::SharedString text) {
  return std::make_shared<const std::function<zazi::Children(zazi::Window&, zazi::App&)>>(
      [text = std::move(text)](zazi::Window&, zazi::App&) {
        zazi::Children c;
        // The text is copied into the element, which leaves the captured one for the next run of
        // this shared callback.
        c.push_back(zazi::into_element(text));
        return c;
      });
}

}  // namespace tovana_ui
