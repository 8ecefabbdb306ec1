/*
 * Dresses a headless select in the theme: its popup, its trigger button and its items. Both render
 * methods consume their component, let a prepare step fill in the styles and pass the result to
 * the headless renderer. Trigger and item follow one rule: the theme's style is built first and
 * the caller's own style is laid over it, so the caller wins. Size 0 is the compact step, and the
 * popup and separator treat all larger sizes alike.
 */
#include "radix_themes/components/select/select.h"

#include <algorithm>
#include <memory>

#include "headless/refine.h"
#include "radix_icons/radix_icon_element.h"
#include "radix_themes/components/xstyle.h"

namespace radix_themes {

using zazi::StyleRefinement;

namespace {

const std::array<float, 9>& theme_space(const Theme& theme) { return theme_space_scale(theme, SpacingMode::Theme); }

}  // namespace

void select_content_xstyle(StyleRefinement& s, std::uint8_t size, const Theme& theme) {
  const auto& space = theme_space(theme);
  set_padding(s, size == 0 ? space[0] : space[1]);
  set_corner_radii(s, size == 0 ? theme.radius_scale[2] : theme.radius_scale[3]);
}

void select_separator_xstyle(StyleRefinement& s, std::uint8_t size, const Theme& theme) {
  const auto& space = theme_space(theme);
  s.size.height = geometry::Length(geometry::Pixels(1.0f));
  s.margin.top = s.margin.bottom = geometry::Length(geometry::Pixels(space[1]));
  // space[3] and space[4] are also the side of the square that select_item_indicator puts before
  // an item's text, so the line's left end is moved in by that column plus the smaller edge space
  // used on the right. The two places have to change together.
  const float left = size == 0 ? space[1] + space[3] : space[2] + space[4];
  const float right = size == 0 ? space[1] : space[2];
  s.margin.left = geometry::Length(geometry::Pixels(left));
  s.margin.right = geometry::Length(geometry::Pixels(right));
}

PopupStyles select_popup_styles(std::uint8_t size, const Theme& theme) {
  const auto& space = theme_space(theme);
  PopupStyles out;
  select_content_xstyle(out.content, size, theme);
  content_panel_style(out.content, theme);
  // The same steps as the content's padding in select_content_xstyle, so the top section matches
  // the panel around it.
  xstyle_top_section(out.top_section, size == 0 ? space[0] : space[1]);
  select_separator_xstyle(out.separator, size, theme);
  separator_color_style(out.separator, theme);
  return out;
}

headless::ButtonBase select_trigger_render(SelectTrigger trigger, const Theme& theme) {
  Button& b = trigger.button;
  // The children are taken out and the list emptied explicitly, as a moved-from container has no
  // promised content. They come back inside the value area, so leaving them here could show them
  // twice.
  zazi::Children children = std::move(b.base.children);
  b.base.children = {};
  // Set before the size style is computed, because that reads the spacing from the button.
  b.spacing = SpacingMode::Theme;
  StyleRefinement base;
  button_radius_size_style(base, b, theme, false);
  button_variant_text(base, b, theme);
  button_variant_fill(base, b, theme);
  // Lays the caller's style over the theme's; the reverse order would let the theme overwrite what
  // the caller set.
  zazi::refine_style(base, b.base.style);
  b.base.style = std::move(base);
  // Starts from an empty refinement, so a disabled style set earlier is discarded; the focus style
  // below is treated the same way.
  b.base.disabled_style.emplace();
  disabled_base_style(*b.base.disabled_style, theme);
  button_disabled_fill(*b.base.disabled_style, b, theme);
  b.base.focus_style.emplace();
  focus_ring_style(*b.base.focus_style, b.color, b.role, theme);

  // Growing to take the free width pushes the chevron to the far end, and truncation keeps a long
  // value from doing so beyond the button.
  zazi::Div value = zazi::div().style([](StyleRefinement& s) {
    s.flex_grow = 1.0f;
    truncate_text_style(s);
  });
  push_value_and_chevron(b.base, std::move(children), std::move(trigger.placeholder), std::move(value),
                         radix_icons::radix_icon(radix_icons::RadixIcon::ChevronDown));
  // b is a reference, so without the explicit move the button would be copied.
  return std::move(b.base);
}

// Given children win over the placeholder; with neither, the area comes back without any added
// content but still takes its place in the row.
zazi::Div value_area_children(zazi::Div area, zazi::Children children, std::optional<xstd::SharedString> placeholder) {
  if (!children.empty()) {
    area.children = std::move(children);
  } else if (placeholder) {
    area.children.push_back(zazi::into_element(std::move(*placeholder)));
  }
  return area;
}

void push_value_and_chevron(headless::ButtonBase& button, zazi::Children children,
                            std::optional<xstd::SharedString> placeholder, zazi::Div area, zazi::Svg chevron) {
  button.children.push_back(
      zazi::into_element(value_area_children(std::move(area), std::move(children), std::move(placeholder))));
  button.children.push_back(zazi::into_element(std::move(chevron)));
}

zazi::AnyElement SelectTrigger::render(zazi::Window&, zazi::App& app) && {
  return zazi::into_element(headless::render_button_base(select_trigger_render(std::move(*this), theme_of(app))));
}

// The column is made whether or not the item is selected, and only the icon depends on it, so the
// texts of all items start at the same place. It does not shrink, so a long label cannot squeeze
// it.
zazi::Div select_item_indicator(zazi::Svg icon, std::uint8_t size, bool selected, const std::array<float, 9>& space) {
  const float side = size == 0 ? space[3] : space[4];
  zazi::Div column = zazi::div().style([side](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
    s.align_items = zazi::AlignItems::Center;
    s.justify_content = zazi::AlignContent::Center;
    s.size.width = s.size.height = geometry::Length(geometry::Pixels(side));
    s.flex_shrink = 0.0f;
  });
  if (selected) column.children.push_back(zazi::into_element(std::move(icon)));
  return column;
}

// Returns a builder that puts the indicator in front of what the given one builds. An empty
// builder stays empty, so such an item gets no indicator either.
headless::ContentBuilder wrap_item_content_builder(headless::ContentBuilder builder, const std::array<float, 9>& space,
                                                   std::uint8_t size, bool selected, zazi::Svg (*check)()) {
  if (!builder) return builder;
  return std::make_shared<const std::function<zazi::Children(zazi::Window&, zazi::App&)>>(
      [builder = std::move(builder), space, size, selected, check](zazi::Window& window, zazi::App& app) {
        zazi::Children built = (*builder)(window, app);
        zazi::Children out;
        out.reserve(built.size() + 1);
        out.push_back(zazi::into_element(
            select_item_indicator(check(), size, selected, space)));
        for (zazi::AnyElement& child : built) out.push_back(std::move(child));
        return out;
      });
}

bool select_item_selected(const headless::SelectItem& item) {
  // Tests that there is a selection before comparing, so index 0 counts as a real choice: selected
  // 0 matches item 0, and no selection matches nothing.
  return item.selected_ix && *item.selected_ix == item.ix;
}

void select_item_geometry(StyleRefinement& s, std::uint8_t size, float radius, const std::array<float, 9>& space,
                          const std::array<float, 9>& font_sizes, const std::array<float, 9>& line_heights) {
  item_row_style(s, size, radius, space);
  // Runs after the row style because it takes that style as its input and returns the adjusted
  // one. The size is capped at 2 for this step alone; the text style below gets the size as given.
  s = headless::refine_trailing_padding(std::move(s), std::min<std::uint8_t>(size, 2), space);
  item_text_style(s, size, font_sizes, line_heights);
}

// Works on the item through its headless base and returns just that part, with the theme's choices
// already written into its styles and content.
headless::SelectItem select_item_prepare(SelectItem item, const Theme& theme) {
  headless::SelectItem& out = item;
  const ThemeColorScale& g = theme_gray_scale(theme.colors);

  StyleRefinement base;
  select_item_geometry(base, out.size_step, resolve_radius(item.radius, theme.radius_scale[1], theme),
                       theme_space_scale(theme, item.spacing), theme.font_sizes, theme.line_heights);
  set_text_color(base, g.alpha(12));
  zazi::refine_style(base, out.style);
  out.style = std::move(base);

  out.styles.disabled.emplace();
  set_text_color(*out.styles.disabled, g.alpha(8));
  const ThemeColorScale& scale =
      component_color_scale(item.color, static_cast<ColorRole>(out.color_role), theme.colors);
  // Variant 1 gives the solid highlight, any other value the plain one; text and fill take the
  // same flag so that they stay matched.
  const bool solid = out.variant == 1;
  out.styles.focused.emplace();
  item_highlight_text(*out.styles.focused, scale, solid);
  item_highlight_fill(*out.styles.focused, scale, solid);
  out.content = wrap_item_content_builder(std::move(out.content), theme_space(theme), out.size_step,
                                          select_item_selected(out),
                                          [] { return radix_icons::radix_icon(radix_icons::RadixIcon::Check); });
  return std::move(out);
}

zazi::AnyElement SelectItem::render(zazi::Window& window, zazi::App& app) && {
  // The prepared item has the headless type, so this calls the headless render and not this method
  // again.
  return std::move(select_item_prepare(std::move(*this), theme_of(app))).render(window, app);
}

}  // namespace radix_themes
