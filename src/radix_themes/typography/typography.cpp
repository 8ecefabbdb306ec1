/*
 * Turns option bytes into style refinements on a Div for the text blocks, and fills text styles
 * for inline code, links and the tooltip frame from the theme. The step functions each handle one
 * option and return early when its byte is out of range, which is how an unset option leaves the
 * style alone. block_div then lays the block's own style on top and moves its children in. The
 * render methods consume their block and take the theme from the app, and the blockquote also
 * needs the window's rem size.
 */
#include "radix_themes/typography/typography.h"

#include <algorithm>

#include "headless/components/tooltip/tooltip_frame.h"
#include "radix_themes/components/xstyle.h"

namespace radix_themes {

using zazi::StyleRefinement;

namespace {

// Indexes theme.font_weights and skips entry 3, so weight byte 3 reads entry 4. Its four entries
// match the weight > 3 guard in typography_weight_step, and the two must change together.
constexpr std::uint8_t kWeightIndex[] = {0, 1, 2, 4};  // 600 is never chosen

// The byte is cast without a range check. typography_color_step screens it first, while
// render_blockquote passes it as it stands, so the unset 26 reaches color_scale_of and selects the
// accent's scale.
const ThemeColorScale& color_byte_scale(std::uint8_t color, const Theme& theme) {
  return color_scale_of(static_cast<RadixColor>(color), theme.colors);
}

// Refines the block's style over s, so a field set by the caller wins over the same field from the
// theme. The children are moved out, which leaves the block spent; the render functions pass their
// own by-value parameter.
template <class Block>
zazi::Div block_div(Block& block, StyleRefinement s) {
  zazi::refine_style(s, block.style);
  zazi::Div d;
  d.interactivity.base_style = std::move(s);
  d.children = std::move(block.children);
  return d;
}

StyleRefinement text_steps(const TypographyProps& p, const Theme& theme) {
  StyleRefinement s;
  typography_wrap_step(s, p);
  typography_weight_step(s, p, theme);
  typography_color_step(s, p, theme);
  typography_size_step(s, p, theme);
  return s;
}

}  // namespace

void typography_wrap_step(StyleRefinement& s, const TypographyProps& p) {
  if (p.wrap > 1) return;
  text_of(s).white_space = p.wrap == 1 ? zazi::WhiteSpace::Normal : zazi::WhiteSpace::Nowrap;
}

void typography_weight_step(StyleRefinement& s, const TypographyProps& p, const Theme& theme) {
  if (p.weight > 3) return;
  text_of(s).font_weight = zazi::FontWeight{theme.font_weights[kWeightIndex[p.weight]]};
}

void typography_color_step(StyleRefinement& s, const TypographyProps& p, const Theme& theme) {
  if (p.color >= kRadixColorCount) return;
  set_text_color(s, color_byte_scale(p.color, theme).alpha(11));
}

void typography_size_step(StyleRefinement& s, const TypographyProps& p, const Theme& theme) {
  if (p.size > 8) return;
  const TypeStep step = theme_type_step(theme, p.size);
  set_font_size(s, step.font_size);
  set_line_height(s, step.line_height);
}

zazi::Div render_text(Text text, const Theme& theme) { return block_div(text, text_steps(text.props, theme)); }
zazi::Div render_heading(Heading heading, const Theme& theme) {
  return block_div(heading, text_steps(heading.props, theme));
}

zazi::Div render_blockquote(Blockquote quote, const Theme& theme, geometry::Pixels rem_size) {
  // p points into quote, so it has to be used before the block is handed to block_div.
  const TypographyProps& p = quote.props;
  StyleRefinement s;
  typography_color_step(s, p, theme);
  typography_wrap_step(s, p);
  typography_weight_step(s, p, theme);
  typography_size_step(s, p, theme);
  const auto& space = theme_space_scale(theme, SpacingMode::Theme);
  const float rem = rem_size.value;
  // The default theme gives max(4, 0.25 * 16) = 4 at a rem of 16 and max(4, 0.25 * 32) = 8 at 32.
  s.border_widths.left = zazi::FixedLength(geometry::Pixels(std::max(space[0], 0.25f * rem)));
  s.border_color = color_byte_scale(p.color, theme).alpha(6);
  // Half the rem, held between space[2] and space[4]: at a rem of 16 the half is 8 and the default
  // theme's 12 wins, at 32 the half itself, 16, is used.
  s.padding.left = zazi::DefiniteLength(geometry::Pixels(std::min(space[4], std::max(space[2], 0.5f * rem))));
  return block_div(quote, std::move(s));
}

zazi::AnyElement Text::render(zazi::Window&, zazi::App& app) && {
  return zazi::into_element(render_text(std::move(*this), theme_of(app)));
}
zazi::AnyElement Heading::render(zazi::Window&, zazi::App& app) && {
  return zazi::into_element(render_heading(std::move(*this), theme_of(app)));
}
zazi::AnyElement Blockquote::render(zazi::Window& window, zazi::App& app) && {
  return zazi::into_element(render_blockquote(std::move(*this), theme_of(app), window.rem_size()));
}

void apply_code_style(zazi::TextStyleRefinement& s, const CodeProps& props, const Theme& theme) {
  // Set ahead of the switch so that Plain, which adds no colours, still gets the font.
  s.font_family = xstd::SharedString::from_static(kCodeFontFamily);
  const ThemeColorScale& c = component_color_scale(props.color, props.role, theme.colors);
  switch (props.variant) {
    case CodeVariant::Solid:
      s.background_color = c.alpha(9);
      s.color = c.contrast();
      break;
    case CodeVariant::Soft:
      s.background_color = c.alpha(3);
      s.color = c.alpha(11);
      break;
    case CodeVariant::Text: s.color = c.alpha(11); break;
    case CodeVariant::Plain: break;
  }
}

TypographyTextProps typography_text_default() { return TypographyTextProps{}; }

TypographyTextProps typography_text_set_color_role(TypographyTextProps props, ColorRole role) {
  props.role = role;
  return props;
}

void apply_link_style(zazi::TextStyleRefinement& s, const LinkProps& props, const Theme& theme) {
  const ThemeColorScale& c = component_color_scale(props.color, props.role, theme.colors);
  // An underline already present is kept, so fields other than thickness and colour survive.
  if (!s.underline) s.underline.emplace();
  s.underline->thickness = geometry::Pixels(1.0f);
  s.underline->color = color::hsla_blend(c.alpha(5), theme_gray_scale(theme.colors).alpha(6));
  s.color = c.alpha(11);
}

zazi::TextStyleRefinement link_text_style(const LinkProps& props, const zazi::App& app) {
  zazi::TextStyleRefinement s;
  apply_link_style(s, props, theme_of(app));
  return s;
}

zazi::Div tooltip_render(zazi::Window& window, zazi::App& app) {
  const Theme& theme = theme_of(app);
  zazi::Div frame = headless::render_default_tooltip_frame(window, app);
  // A reference into frame, so the writes below land in the Div that is returned.
  StyleRefinement& s = frame.interactivity.base_style;
  const ThemeColorScale& g = theme_gray_scale(theme.colors);
  set_fill(s, g.step(12));
  set_text_color(s, g.step(1));
  set_corner_radii(s, resolve_radius({RadiusKind::Theme, 0.0f}, theme.radius_scale[1], theme));
  return frame;
}

}  // namespace radix_themes
