/*
 * Gives the menu its looks by starting from the select's styles and changing what differs, chiefly
 * the separator. The content side fills a set of popup styles that the themed content writes into
 * its headless state when it renders. The item side folds theme and caller styles into a plain
 * headless item, which then draws itself.
 */
#include "radix_themes/components/menu/menu.h"

#include "radix_themes/components/xstyle.h"

namespace radix_themes {

using zazi::StyleRefinement;

void menu_content_xstyle(StyleRefinement& s, std::uint8_t size, const Theme& theme) {
  select_content_xstyle(s, size, theme);
}

void menu_separator_xstyle(StyleRefinement& s, std::uint8_t size, const Theme& theme) {
  const auto& space = theme_space_scale(theme, SpacingMode::Theme);
  s.size.height = geometry::Length(geometry::Pixels(1.0f));
  s.margin.top = s.margin.bottom = geometry::Length(geometry::Pixels(space[1]));
  // In the default theme the side margins are 8 px at sizes 0 and 1 and 12 px from size 2 up.
  const float side = size >= 2 ? space[2] : space[1];
  s.margin.left = s.margin.right = geometry::Length(geometry::Pixels(side));
}

PopupStyles menu_popup_styles(std::uint8_t size, const Theme& theme) {
  PopupStyles out = select_popup_styles(size, theme);
  // The select's separator is cleared first, so no field that the menu leaves unset shows through.
  out.separator = {};
  menu_separator_xstyle(out.separator, size, theme);
  separator_color_style(out.separator, theme);
  return out;
}

headless::MenuItem menu_item_prepare(MenuItem item, const Theme& theme) {
  // A reference to the headless part of item, not a copy: changes land in item, and the return
  // moves that part out without the themed fields.
  headless::MenuItem& out = item;
  StyleRefinement base;
  item_row_style(base, out.size_step, resolve_radius(item.radius, theme.radius_scale[1], theme),
                 theme_space_scale(theme, item.spacing));
  item_text_style(base, out.size_step, theme.font_sizes, theme.line_heights);
  set_text_color(base, theme_gray_scale(theme.colors).alpha(12));
  // The caller's style is laid over the theme's, so its set fields win; merging the other way
  // round would let the theme override them.
  zazi::refine_style(base, out.style);
  out.style = std::move(base);

  const ThemeColorScale& scale =
      component_color_scale(item.color, static_cast<ColorRole>(out.color_role), theme.colors);
  const bool solid = out.variant == 0;
  // Unlike the row style, a highlight set by the caller is dropped here and rebuilt from the
  // colour scale.
  out.highlight_style = {};
  item_highlight_fill(out.highlight_style, scale, solid);
  item_highlight_text(out.highlight_style, scale, solid);
  return std::move(out);
}

// The item is used up: its contents are moved into the prepared one, so it can be rendered once.
zazi::AnyElement MenuItem::render(zazi::Window& window, zazi::App& app) && {
  return std::move(menu_item_prepare(std::move(*this), theme_of(app))).render(window, app);
}

StyleRefinement menu_item_xstyle(const MenuItem& item, const zazi::App& app) {
  const Theme& theme = theme_of(app);
  StyleRefinement s;
  item_text_style(s, item.size_step, theme.font_sizes, theme.line_heights);
  set_text_color(s, theme_gray_scale(theme.colors).alpha(12));
  return s;
}

}  // namespace radix_themes
