/*
 * Turns the current theme into styles for the dialog and drawer and hands them to the headless
 * contents that draw them. On each render a themed entity builds its style afresh, writes it into
 * the state cell it shares with its headless content, and returns that content as its element.
 * Nothing is cached, so a changed theme or window size shows at the next render. The title,
 * paragraph and label functions stand apart from this: they read the theme from the app and return
 * a style for the caller to apply.
 */
#include "radix_themes/components/dialog/dialog_content.h"

#include "headless/components/drawer/refine_drawer_content.h"
#include "headless/refine.h"
#include "radix_themes/components/xstyle.h"

namespace radix_themes {

using zazi::StyleRefinement;

namespace {

// Indexes are one below the names used in the header: entry [3] is space 4, which is 16 px in the
// default theme.
const std::array<float, 9>& theme_space(const Theme& theme) { return theme_space_scale(theme, SpacingMode::Theme); }

void panel(StyleRefinement& s, const Theme& theme, std::size_t shadow_level) {
  set_fill(s, theme_panel_color(theme.colors));
  set_shadows(s, theme_shadows(theme.colors).level(shadow_level));
}

// Size, line height and weight come from parallel arrays, so the same index must be used in all
// three to keep a matching set.
void title_text_style(StyleRefinement& s, const Theme& theme) {
  set_font_size(s, theme.font_sizes[4]);
  set_line_height(s, theme.line_heights[4]);
  text_of(s).font_weight = zazi::FontWeight{theme.font_weights[4]};
  set_text_color(s, theme_gray_scale(theme.colors).step(12));
}

void margin_below(StyleRefinement& s, float px) { s.margin.bottom = geometry::Length(geometry::Pixels(px)); }

}  // namespace

// The style passes through the padding helper by move and is assigned back, so s must not be read
// in between. The panel goes on last and replaces any fill or shadow s already had. In the default
// theme size 1 gives 16 px padding and 8 px radii.
void dialog_content_xstyle(StyleRefinement& s, std::uint8_t size, const Theme& theme) {
  s = headless::refine_dialog_padding(std::move(s), size, theme_space(theme), theme.radius_scale);
  panel(s, theme, 2);
}

zazi::Entity<DialogContent> DialogContent::create(zazi::App& app, zazi::Entity<headless::DialogContent> content) {
  return wrap_overlay<DialogContent>(app, std::move(content));
}

zazi::AnyElement DialogContent::render(zazi::Window&, zazi::Context<DialogContent>& cx) {
  const Theme& theme = theme_of(cx);
  StyleRefinement style;
  dialog_content_xstyle(style, size, theme);
  // The mutable borrow lasts until the method returns, so nothing added below may borrow the same
  // cell again. The style is finished before the borrow starts to keep it short.
  auto s = state->borrow_mut();
  s->style = std::move(style);
  s->center_px = geometry::Pixels(theme_space(theme)[3]);
  return content_element();
}

// The helper gets both paddings and picks by size: in the default theme 4 px at size 0 and 8 px
// above it.
StyleRefinement drawer_content_xstyle(headless::DrawerPlacement placement, std::uint8_t size,
                                      geometry::Size<geometry::Pixels> viewport, const Theme& theme) {
  const auto& space = theme_space(theme);
  StyleRefinement s = headless::refine_drawer_content(
      {}, placement, size, viewport, {geometry::Pixels(space[0]), geometry::Pixels(space[1])});
  panel(s, theme, 5);
  return s;
}

zazi::Entity<DrawerContent> DrawerContent::create(zazi::App& app, zazi::Entity<headless::DrawerContent> content) {
  return wrap_overlay<DrawerContent>(app, std::move(content));
}

zazi::AnyElement DrawerContent::render(zazi::Window& window, zazi::Context<DrawerContent>& cx) {
  auto s = state->borrow_mut();
  // Stored before the style is built, because the next line reads it back as the viewport. In the
  // other order a resized drawer would lag one render behind.
  s->content_size = window.viewport_size();
  s->style = drawer_content_xstyle(s->placement, s->size, s->content_size, theme_of(cx));
  return content_element();
}

StyleRefinement radix_xstyle_dialog_title(const zazi::App& app) {
  const Theme& theme = theme_of(app);
  StyleRefinement s;
  margin_below(s, theme_space(theme)[2]);
  title_text_style(s, theme);
  return s;
}

StyleRefinement radix_xstyle_dialog_p(const zazi::App& app) {
  const Theme& theme = theme_of(app);
  StyleRefinement s;
  margin_below(s, theme_space(theme)[3]);
  set_font_size(s, theme.font_sizes[1]);
  set_line_height(s, theme.line_heights[1]);
  set_text_color(s, theme_gray_scale(theme.colors).step(12));
  return s;
}

StyleRefinement radix_xstyle_drawer_title(const zazi::App& app) {
  const Theme& theme = theme_of(app);
  StyleRefinement s;
  margin_below(s, theme_space(theme)[2]);
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Row;
  s.align_items = zazi::AlignItems::Center;
  s.justify_content = zazi::AlignContent::SpaceBetween;
  title_text_style(s, theme);
  return s;
}

StyleRefinement radix_xstyle_drawer_p(const zazi::App& app) {
  StyleRefinement s;
  margin_below(s, theme_space(theme_of(app))[3]);
  return s;
}

// The gap under a label is padding, not margin, so it belongs to the label's own box.
StyleRefinement radix_xstyle_form_label(const zazi::App& app) {
  const Theme& theme = theme_of(app);
  StyleRefinement s;
  s.padding.bottom = zazi::DefiniteLength(geometry::Pixels(theme_space(theme)[1]));
  set_font_size(s, theme.font_sizes[2]);
  set_line_height(s, theme.line_heights[2]);
  text_of(s).font_weight = zazi::FontWeight{theme.font_weights[2]};
  set_text_color(s, theme_gray_scale(theme.colors).step(12));
  return s;
}

}  // namespace radix_themes
