/*
 * Writes small groups of style fields into a refinement that the caller owns, from single setters
 * up to whole looks such as popup panels, focus rings and menu rows. The larger steps are built on
 * the setters and take their colours from the theme or scale passed in. Nothing is kept between
 * calls. Where two steps write the same field the later one wins, so the order in which a
 * component chains them matters.
 */
#include "radix_themes/components/xstyle.h"

#include <algorithm>

namespace radix_themes {

using geometry::Pixels;

namespace {

// Two wrappers because the fields differ in type: radii, border widths, font size and outlines
// take a fixed length, paddings and line height a definite one.
zazi::FixedLength fixed(float v) { return zazi::FixedLength(Pixels(v)); }
zazi::DefiniteLength definite(float v) { return zazi::DefiniteLength(Pixels(v)); }

}  // namespace

zazi::TextStyleRefinement& text_of(StyleRefinement& s) {
  // An existing text part is kept, so setting the font size and then the colour leaves both in
  // place.
  if (!s.text) s.text.emplace();
  return *s.text;
}

void set_corner_radii(StyleRefinement& s, float px) {
  set_top_radii(s, px);
  set_bottom_radii(s, px);
}
void set_top_radii(StyleRefinement& s, float px) { s.corner_radii.top_left = s.corner_radii.top_right = fixed(px); }
void set_bottom_radii(StyleRefinement& s, float px) {
  s.corner_radii.bottom_right = s.corner_radii.bottom_left = fixed(px);
}
void set_padding(StyleRefinement& s, float px) {
  set_padding_x(s, px);
  set_padding_y(s, px);
}
void set_padding_x(StyleRefinement& s, float px) { s.padding.left = s.padding.right = definite(px); }
void set_padding_y(StyleRefinement& s, float px) { s.padding.top = s.padding.bottom = definite(px); }
void set_font_size(StyleRefinement& s, float px) { text_of(s).font_size = fixed(px); }
void set_line_height(StyleRefinement& s, float px) { text_of(s).line_height = definite(px); }
void set_text_color(StyleRefinement& s, Hsla c) { text_of(s).color = c; }
void set_fill(StyleRefinement& s, Hsla c) { s.background = zazi::Fill(c); }

zazi::BoxShadow box_shadow(float y, float blur, float spread, Hsla color, bool inset) {
  // The horizontal offset is always 0; shadows made here move only up or down.
  zazi::BoxShadow shadow;
  shadow.offset = {Pixels(0.0f), Pixels(y)};
  shadow.blur_radius = Pixels(blur);
  shadow.spread_radius = Pixels(spread);
  shadow.color = color;
  shadow.inset = inset;
  return shadow;
}

zazi::BoxShadow ring(Hsla color) { return box_shadow(0.0f, 0.0f, 1.0f, color, true); }

void set_shadows(StyleRefinement& s, std::vector<zazi::BoxShadow> shadows) { s.box_shadow = std::move(shadows); }

void border_widths_one_px(StyleRefinement& s) {
  s.border_widths.top = s.border_widths.right = s.border_widths.bottom = s.border_widths.left = fixed(1.0f);
}
void border_widths_zero(StyleRefinement& s) {
  // Writes explicit zeros instead of clearing the fields, so that merging this over a style with
  // borders removes them.
  s.border_widths.top = s.border_widths.right = s.border_widths.bottom = s.border_widths.left = fixed(0.0f);
}

void flex_row_centered(StyleRefinement& s) {
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Row;
  s.align_items = zazi::AlignItems::Center;
  s.justify_content = zazi::AlignContent::Center;
}

void pointing_hand_style(StyleRefinement& s) { s.mouse_cursor = zazi::CursorStyle::PointingHand; }

void truncate_text_style(StyleRefinement& s) {
  s.overflow.x = zazi::Overflow::Hidden;
  s.overflow.y = zazi::Overflow::Hidden;
  zazi::TextStyleRefinement& text = text_of(s);
  // Without this the text would wrap onto more lines instead of running past the edge, where the
  // ellipsis replaces the rest.
  text.white_space = zazi::WhiteSpace::Nowrap;
  text.text_overflow = zazi::TextOverflow{xstd::SharedString::from_static("…")};
}

zazi::Svg svg_small_shadow(zazi::Svg svg) {
  set_shadows(svg.interactivity.base_style, {box_shadow(1.0f, 2.0f, 0.0f, Hsla{0.0f, 0.0f, 0.0f, 0.05f}, false)});
  return svg;
}

void focus_ring_style(StyleRefinement& s, RadixColor color, ColorRole role, const Theme& theme) {
  s.outline_width = fixed(2.0f);
  s.outline_color = component_color_scale(color, role, theme.colors).alpha(8);
  s.outline_offset = fixed(-1.0f);
}

// Leaves the outline offset as it was: applied after `focus_ring_style` on the same refinement, it
// keeps that step's -1 px.
void disabled_focus_ring_style(StyleRefinement& s, const Theme& theme) {
  s.outline_width = fixed(2.0f);
  s.outline_color = theme_gray_scale(theme.colors).alpha(8);
}

void disabled_base_style(StyleRefinement& s, const Theme& theme) {
  s.mouse_cursor = zazi::CursorStyle::OperationNotAllowed;
  set_text_color(s, theme_gray_scale(theme.colors).alpha(8));
}

void content_panel_style(StyleRefinement& s, const Theme& theme) {
  set_fill(s, theme_panel_color(theme.colors));
  set_shadows(s, theme_shadows(theme.colors).level(5));
}

void separator_color_style(StyleRefinement& s, const Theme& theme) {
  set_fill(s, theme_gray_scale(theme.colors).alpha(6));
}

void xstyle_top_section(StyleRefinement& s, float x) {
  s.padding.bottom = definite(x);
  s.margin.bottom = geometry::Length(Pixels(x));
  // The negative side margins cancel the popup's padding: with `x` 8 the section reaches 8 px
  // further out on both sides, and has 8 px of padding and 8 px of margin below.
  s.margin.left = geometry::Length(Pixels(-x));
  s.margin.right = geometry::Length(Pixels(-x));
}

void item_row_style(StyleRefinement& s, std::uint8_t size, float radius, const std::array<float, 9>& space) {
  // Sizes above 2 count as 2, which also keeps the indexes inside the nine entries: at most 4 + 2
  // = 6 and 1 + 2 = 3. The array starts at 0, so size 0 reads `space[4]`, which is space step 5,
  // for the height.
  const std::size_t step = std::min<std::size_t>(size, 2);
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Row;
  s.align_items = zazi::AlignItems::Center;
  s.justify_content = zazi::AlignContent::Start;
  set_corner_radii(s, radius);
  s.size.height = geometry::Length(Pixels(space[4 + step]));
  set_padding_x(s, space[1 + step]);
}

void item_text_style(StyleRefinement& s, std::uint8_t size, const std::array<float, 9>& font_sizes,
                     const std::array<float, 9>& line_heights) {
  // Clamped as in `item_row_style`; pass the same size to both, or the text will not suit the
  // row's height.
  const std::size_t step = std::min<std::size_t>(size, 2);
  set_font_size(s, font_sizes[step]);
  set_line_height(s, line_heights[step]);
}

// Use the same `solid` here as for `item_highlight_text`, since the contrast colour is meant for
// the step 9 fill.
void item_highlight_fill(StyleRefinement& s, const ThemeColorScale& scale, bool solid) {
  set_fill(s, solid ? scale.step(9) : scale.alpha(4));
}

void item_highlight_text(StyleRefinement& s, const ThemeColorScale& scale, bool solid) {
  set_text_color(s, solid ? scale.contrast() : scale.alpha(11));
}

}  // namespace radix_themes
