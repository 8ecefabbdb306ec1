/*
 * Turns button and select properties plus a theme into concrete styles. Small functions each write
 * one aspect, such as shape, text or fill, into a StyleRefinement, and the render and prepare
 * functions combine them. These build the defaults in a local style first, refine it with the
 * style the element already carries, and store the result back, so that order must be kept. The
 * render methods look up the theme from the app and pass the outcome to the headless layer, while
 * the last functions style the select panel and its separators.
 */
#include "shadcn_ui/components/button.h"

#include <limits>

#include "headless/refine.h"
#include "lucide_icons/lucide_icon_element.h"
#include "radix_themes/components/xstyle.h"

namespace shadcn_ui {

using radix_themes::RadiusKind;
using zazi::StyleRefinement;
using V = ButtonVariant;

namespace {

// Outline belongs here although shadcn_button_background gives it no fill: it takes the secondary
// colours only on hover and press.
bool on_secondary(V v) { return v == V::Surface || v == V::Soft || v == V::Outline; }

// The Ghost tint: the secondary colour toward the mode's foreground by `by`, at alpha 0.8.
Hsla ghost_tint(const ThemePolychromy& c, const Theme& theme, float by) {
  // The sign flips with the mode, so the tint gets lighter in dark mode and darker in light mode.
  // The last argument is a change in alpha, not the alpha itself.
  return color::adjust_alpha(color::adjust_lightness(c.secondary(), theme.is_dark ? by : -by), -0.2f);
}

}  // namespace

float shadcn_radius(radix_themes::RadiusChoice choice, const Theme& theme) {
  const float base = theme.radius_scale[1];
  // A choice of Theme is replaced once by the theme's own radius. If that is Theme too, a default
  // choice stands in, so the lookup can't loop.
  if (choice.kind == RadiusKind::Theme) choice = theme.radius.kind == RadiusKind::Theme ? radix_themes::RadiusChoice{} : theme.radius;
  switch (choice.kind) {
    case RadiusKind::None: return 0.0f;
    case RadiusKind::Small: return base * 0.5f;
    case RadiusKind::Large: return base * 2.0f;
    // Larger than any real side length, so the size of the button need not be known here.
    case RadiusKind::Full: return std::numeric_limits<float>::max();
    case RadiusKind::Custom: return choice.custom;
    // Kinds without a case of their own get the unscaled base. With a base of 4, Small gives 2,
    // Large gives 8 and this gives 4, while Custom ignores the base.
    default: return base;
  }
}

void shadcn_button_shape(StyleRefinement& s, const radix_themes::Button& b, const Theme& theme, bool icon_only) {
  radix_themes::flex_row_centered(s);
  s = headless::refine_button_size(std::move(s), shadcn_radius(b.radius, theme), shadcn_theme_space_scale(theme),
                                   icon_only, b.size);
}

void shadcn_button_text(StyleRefinement& s, const radix_themes::Button& b, const Theme& theme) {
  // Maps the button size to an index into the theme's font sizes. Sizes 2 and 3 share index 2, and
  // the clamp below makes larger sizes use the last entry, so size 7 also gives index 2.
  static constexpr std::size_t kFont[] = {0, 1, 2, 2};
  radix_themes::set_font_size(s, theme.font_sizes[kFont[std::min<std::size_t>(b.size, 3)]]);
  const ThemePolychromy& c = shadcn_theme_mode_color(theme);
  if (radix_themes::is_text_variant(b.variant)) {
    radix_themes::set_text_color(s, c.link());
    zazi::TextStyleRefinement& text = radix_themes::text_of(s);
    text.underline = zazi::UnderlineStyle{geometry::Pixels(1.0f), std::nullopt, false};
  } else {
    const bool primary = b.variant == V::Classic || b.variant == V::Solid;
    radix_themes::set_text_color(s, primary ? c.primary_text() : c.secondary_text());
  }
}

// Outline, Ghost and the text variants leave the fill unset, so a fill in the element's own style
// is not competing with a default.
void shadcn_button_background(StyleRefinement& s, const radix_themes::Button& b, const Theme& theme) {
  const ThemePolychromy& c = shadcn_theme_mode_color(theme);
  // Classic's text is the primary text too: without the primary fill under it, it would not show.
  if (b.variant == V::Solid || b.variant == V::Classic) radix_themes::set_fill(s, c.primary());
  if (b.variant == V::Surface || b.variant == V::Soft) radix_themes::set_fill(s, c.secondary());
}

void shadcn_button_hover(StyleRefinement& s, const radix_themes::Button& b, const Theme& theme) {
  const ThemePolychromy& c = shadcn_theme_mode_color(theme);
  if (b.variant == V::Solid) radix_themes::set_fill(s, c.primary_hover());
  if (on_secondary(b.variant)) radix_themes::set_fill(s, c.secondary_hover());
  // Half the lightness shift used for the pressed state, so hovering and pressing a Ghost button
  // stay distinguishable.
  if (b.variant == V::Ghost) radix_themes::set_fill(s, ghost_tint(c, theme, 0.1f));
}

void shadcn_button_pressed(StyleRefinement& s, const radix_themes::Button& b, const Theme& theme) {
  const ThemePolychromy& c = shadcn_theme_mode_color(theme);
  if (b.variant == V::Solid) radix_themes::set_fill(s, c.primary_pressed());
  if (on_secondary(b.variant)) radix_themes::set_fill(s, c.secondary_pressed());
  // Text variants get a fill only while pressed; shadcn_button_hover sets none for them.
  if (b.variant == V::Ghost || radix_themes::is_text_variant(b.variant)) {
    radix_themes::set_fill(s, ghost_tint(c, theme, 0.2f));
  }
}

void shadcn_button_disabled(StyleRefinement& s, const radix_themes::Button& b, const Theme& theme) {
  const ThemePolychromy& c = shadcn_theme_mode_color(theme);
  if (b.variant == V::Solid) radix_themes::set_fill(s, color::adjust_alpha(c.primary(), -0.85f));
  if (b.variant == V::Surface || b.variant == V::Soft) radix_themes::set_fill(s, color::adjust_alpha(c.secondary(), 0.5f));
}

// `out` refers into `b`, so the helpers can keep reading the variant, size and radius from `b`
// while the styles in its base are being replaced.
headless::ButtonBase shadcn_button_render(radix_themes::Button b, const Theme& theme) {
  headless::ButtonBase& out = b.base;
  StyleRefinement base;
  shadcn_button_background(base, b, theme);
  shadcn_button_shape(base, b, theme, radix_themes::button_has_only_svg_child(b));
  shadcn_button_text(base, b, theme);
  zazi::refine_style(base, out.style);
  out.style = std::move(base);
  // Each state style starts empty and holds only what differs from the base style, here the fill
  // for some variants.
  out.disabled_style.emplace();
  shadcn_button_disabled(*out.disabled_style, b, theme);
  out.hover_style.emplace();
  shadcn_button_hover(*out.hover_style, b, theme);
  out.active_style.emplace();
  shadcn_button_pressed(*out.active_style, b, theme);
  // A member of a parameter is not moved implicitly on return; without std::move the base would be
  // copied.
  return std::move(b.base);
}

zazi::AnyElement Button::render(zazi::Window&, zazi::App& app) && {
  return zazi::into_element(headless::render_button_base(shadcn_button_render(std::move(props), shadcn_theme_of(app))));
}

headless::ButtonBase shadcn_select_trigger_render(radix_themes::SelectTrigger t, const Theme& theme) {
  radix_themes::Button& b = t.button;
  zazi::Children children = std::move(b.base.children);
  // A moved-from container has no guaranteed content, so it is reset before the value and chevron
  // are added below.
  b.base.children = {};
  StyleRefinement base;
  // The trigger shows a value beside its chevron, so it is never shaped as an icon-only button,
  // whatever children it was given.
  shadcn_button_shape(base, b, theme, false);
  shadcn_button_text(base, b, theme);
  shadcn_button_background(base, b, theme);
  zazi::refine_style(base, b.base.style);
  b.base.style = std::move(base);

  // The value takes up the free width, which pushes the chevron to the far end.
  zazi::Div value = zazi::div().style([](StyleRefinement& s) { s.flex_grow = 1.0f; });
  // This test has to come before `children` is moved away below. Without children the placeholder
  // is shown, and its colour is set on the value alone, leaving the trigger's own text colour as
  // it is.
  if (children.empty()) {
    radix_themes::set_text_color(value.interactivity.base_style, shadcn_theme_mode_color(theme).placeholder());
  }
  radix_themes::push_value_and_chevron(b.base, std::move(children), std::move(t.placeholder), std::move(value),
                                       lucide_icons::lucide_icon(lucide_icons::LucideIcon::ChevronDown));
  return std::move(b.base);
}

zazi::AnyElement SelectTrigger::render(zazi::Window&, zazi::App& app) && {
  return zazi::into_element(
      headless::render_button_base(shadcn_select_trigger_render(std::move(props), shadcn_theme_of(app))));
}

headless::SelectItem shadcn_select_item_prepare(radix_themes::SelectItem item, const Theme& theme) {
  // Views the item as its headless base, which is all that is returned. The radius lies outside
  // that part and must be read from `item` before the return.
  headless::SelectItem& out = item;
  const ThemePolychromy& c = shadcn_theme_mode_color(theme);
  const auto& space = shadcn_theme_space_scale(theme);
  StyleRefinement base;
  radix_themes::select_item_geometry(base, out.size_step, shadcn_radius(item.radius, theme), space, theme.font_sizes,
                                     theme.line_heights);
  radix_themes::set_text_color(base, c.secondary_text());
  zazi::refine_style(base, out.style);
  out.style = std::move(base);
  out.styles.disabled.emplace();
  radix_themes::set_text_color(*out.styles.disabled, c.placeholder());
  out.styles.focused.emplace();
  radix_themes::set_fill(*out.styles.focused, c.secondary_hover());
  // Wraps the existing content builder instead of replacing it, and passes the check mark as a
  // function so that the icon is created on demand.
  out.content = radix_themes::wrap_item_content_builder(
      std::move(out.content), space, out.size_step, radix_themes::select_item_selected(out),
      [] { return lucide_icons::lucide_icon(lucide_icons::LucideIcon::Check); });
  return std::move(out);
}

zazi::AnyElement SelectItem::render(zazi::Window& window, zazi::App& app) && {
  // The prepared value has the headless type, so this calls the headless render and does not
  // recurse.
  return std::move(shadcn_select_item_prepare(std::move(*this), shadcn_theme_of(app))).render(window, app);
}

void shadcn_select_content_xstyle(StyleRefinement& s, std::uint8_t size, const Theme& theme) {
  const auto& space = shadcn_theme_space_scale(theme);
  // Padding and radius switch at different sizes: size 0 uses space[0] with radius_scale[2], size
  // 1 uses space[0] with radius_scale[3], and size 2 uses space[1] with radius_scale[3].
  radix_themes::set_padding(s, size >= 2 ? space[1] : space[0]);
  radix_themes::set_corner_radii(s, size == 0 ? theme.radius_scale[2] : theme.radius_scale[3]);
}

void shadcn_content_panel_style(StyleRefinement& s, const Theme& theme) {
  const ThemePolychromy& c = shadcn_theme_mode_color(theme);
  // Black at a tenth of full opacity, shared by both shadow layers.
  const Hsla shade{0.0f, 0.0f, 0.0f, 0.1f};
  radix_themes::set_fill(s, c.popup());
  radix_themes::set_shadows(s, {radix_themes::box_shadow(4, 6, -1, shade, false),
                                radix_themes::box_shadow(2, 4, -2, shade, false)});
  radix_themes::border_widths_one_px(s);
  s.border_color = c.border();
}

void shadcn_select_separator_xstyle(StyleRefinement& s, const Theme& theme) {
  const float x = shadcn_theme_space_scale(theme)[0];
  s.size.height = geometry::Length(geometry::Pixels(1.0f));
  s.margin.top = s.margin.bottom = geometry::Length(geometry::Pixels(x));
  // Negative side margins cancel a panel padding of space[0], which shadcn_select_content_xstyle
  // uses for sizes 0 and 1, so the line reaches the panel's edges. With a space of 4, the margins
  // are 4 above and below and -4 at the sides.
  s.margin.left = s.margin.right = geometry::Length(geometry::Pixels(-x));
  radix_themes::set_fill(s, shadcn_theme_mode_color(theme).border());
}

}  // namespace shadcn_ui
