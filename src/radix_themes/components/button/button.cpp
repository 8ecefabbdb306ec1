/*
 * Turns a Button's options and a Theme into the style records that the headless button takes.
 * button_render is the centre: it builds the resting style from size, fill and text, lays the
 * caller's own style over it, then fills either the disabled styles or the hover, press, focus and
 * selected ones. The piece functions each write into a refinement they are given and take their
 * colours from the scale chosen by the button's role and colour, or from the theme's gray.
 * Button::render fetches the theme from the app and passes the finished record on.
 */
#include "radix_themes/components/button/button.h"

#include <string>

#include "headless/refine.h"
#include "radix_themes/components/xstyle.h"
#include "zazi/elements/component.h"

namespace radix_themes {

using zazi::StyleRefinement;
using V = ButtonVariant;

namespace {

// Fill, text, hover, press and selection all choose their scale here, so one button cannot mix the
// scales of two roles.
const ThemeColorScale& scale_of(const Button& b, const Theme& theme) {
  return component_color_scale(b.color, b.role, theme.colors);
}

// Classic's raised look: a gray hairline, a gray lower edge, the colour's ring and two white
// highlights along the top; `with_ring` false leaves the colour's ring out.
std::vector<zazi::BoxShadow> raised_shadows(const ThemeColorScale& c, const Theme& theme, bool with_ring) {
  const ThemeColorScale& g = theme_gray_scale(theme.colors);
  const ThemeColors& k = theme.colors;
  std::vector<zazi::BoxShadow> out;
  // Four shadows are fixed and the ring is the fifth. The first number of each box_shadow call is
  // the vertical offset and the third the spread: (0, 0, 1) is an even line inside the edge, while
  // -2 moves an inset shadow to the lower edge.
  out.reserve(with_ring ? 5 : 4);
  out.push_back(box_shadow(0, 0, 1, g.alpha(4), true));
  out.push_back(box_shadow(-2, 1, 0, g.alpha(3), true));
  if (with_ring) out.push_back(box_shadow(0, 0, 1, c.alpha(9), true));
  out.push_back(box_shadow(4, 2, -2, k.white(9), true));
  out.push_back(box_shadow(2, 1, -1, k.white(9), true));
  return out;
}

}  // namespace

Button button_new(std::string_view id) {
  Button b;
  b.base.interactivity.element_id = zazi::ElementId(std::string(id));
  return b;
}

Button icon_button_preset(std::string_view id) {
  return button_new(id)
      .with_spacing(SpacingMode::Compact)
      .with_size(3)
      .with_role(ColorRole::Gray)
      .with_variant(ButtonVariant::Ghost);
}

bool button_has_only_svg_child(const Button& button) { return headless::button_is_icon_only(button.base.children); }

void button_radius_size_style(StyleRefinement& s, const Button& b, const Theme& theme, bool icon_only) {
  // Index 1 holds step 2 of the scale, which comes to 4 px in the default theme; resolve_radius
  // then applies the button's own choice.
  const float radius = resolve_radius(b.radius, theme.radius_scale[1], theme);
  flex_row_centered(s);
  s = headless::refine_button_size(std::move(s), radius, theme_space_scale(theme, b.spacing), icon_only, b.size);
}

void button_variant_fill(StyleRefinement& s, const Button& b, const Theme& theme) {
  const ThemeColorScale& c = scale_of(b, theme);
  const ThemeColorScale& g = theme_gray_scale(theme.colors);
  const bool off = b.base.disabled;
  switch (b.variant) {
    case V::Classic:
      if (!off) set_fill(s, c.alpha(9));
      set_shadows(s, raised_shadows(c, theme, !off));
      break;
    // Solid and Soft keep their colour here even when disabled; the gray that is then seen comes
    // from button_disabled_fill in disabled_style.
    case V::Solid:
      set_fill(s, c.alpha(9));
      break;
    case V::Surface:
      if (off) {
        set_shadows(s, {ring(g.alpha(6))});
      } else {
        set_fill(s, c.surface());
        set_shadows(s, {ring(c.alpha(7))});
      }
      break;
    case V::Soft:
      set_fill(s, c.alpha(3));
      break;
    case V::Outline:
      set_shadows(s, {ring(off ? g.alpha(7) : c.alpha(8))});
      break;
    default:
      break;
  }
}

void button_variant_text(StyleRefinement& s, const Button& b, const Theme& theme) {
  s = headless::size_text_style(std::move(s), b.size, theme.font_sizes);
  const ThemeColorScale& c = scale_of(b, theme);
  const bool on_fill = b.variant == V::Classic || b.variant == V::Solid;
  set_text_color(s, on_fill ? c.contrast() : c.alpha(11));
  if (b.variant == V::Underline) variant_text_decoration(s, V::Underline);
}

void button_disabled_fill(StyleRefinement& s, const Button& b, const Theme& theme) {
  // These variants have no fill at rest, yet get an explicit transparent one, so disabled_style
  // has a background for every variant.
  const bool clear = b.variant == V::Ghost || is_text_variant(b.variant);
  set_fill(s, clear ? color::transparent_white() : theme_gray_scale(theme.colors).alpha(3));
}

void button_hover_style(StyleRefinement& s, const Button& b, const Theme& theme) {
  const ThemeColorScale& c = scale_of(b, theme);
  switch (b.variant) {
    case V::Classic:
    case V::Solid: set_fill(s, c.alpha(10)); break;
    case V::Surface:
      set_fill(s, c.surface());
      set_shadows(s, {ring(c.alpha(8))});
      break;
    case V::Soft: set_fill(s, c.alpha(4)); break;
    case V::Outline: set_fill(s, c.alpha(2)); break;
    case V::Ghost: set_fill(s, c.alpha(3)); break;
    default: break;
  }
  // The text variants fall through the switch without a fill. Setting the colour first also means
  // that the hover style has a text part even for Text, which gets no underline.
  if (is_text_variant(b.variant)) {
    set_text_color(s, c.alpha(12));
    variant_text_decoration(s, b.variant);
  }
}

bool button_active_style(StyleRefinement& s, const Button& b, const Theme& theme) {
  const ThemeColorScale& c = scale_of(b, theme);
  const ThemeColorScale& g = theme_gray_scale(theme.colors);
  const ThemeColors& k = theme.colors;
  switch (b.variant) {
    case V::Classic: {
      zazi::LinearGradientFill gradient;
      gradient.angle = 0.0f;
      gradient.color_stops = {color::ColorStop{0.0f, color::adjust_alpha(c.step(9), 0.3f)},
                              color::ColorStop{1.0f, c.step(9)}};
      s.background = zazi::Fill(gradient);
      set_shadows(s, {box_shadow(4, 2, -2, g.alpha(4), true), box_shadow(1, 1, 0, g.alpha(7), true),
                      box_shadow(0, 0, 1, g.alpha(5), true), box_shadow(0, 0, 1, c.alpha(9), true),
                      box_shadow(3, 2, 0, g.alpha(3), true), box_shadow(0, 0, 1, k.white(7), true),
                      box_shadow(-2, 1, 0, k.white(5), true)});
      return true;
    }
    case V::Solid:
      // The pressed colour starts from the hover step A10 and is darkened before it loses
      // saturation; the test nests the two calls in the same order.
      set_fill(s, color::adjust_saturation(color::adjust_lightness(c.alpha(10), -0.08f), -0.1f));
      return true;
    case V::Surface:
      set_fill(s, c.alpha(3));
      set_shadows(s, {ring(c.alpha(8))});
      return true;
    case V::Soft: set_fill(s, c.alpha(5)); return true;
    case V::Outline: set_fill(s, c.alpha(3)); return true;
    case V::Ghost: set_fill(s, c.alpha(4)); return true;
    // Returning false leaves s untouched, which tells button_render to store no pressed style at
    // all.
    default: return false;
  }
}

void button_selected_style(StyleRefinement& s, const Button& b, const Theme& theme) {
  const ThemeColorScale& c = scale_of(b, theme);
  // Classic and Solid already rest on A9, so selection takes them to A11 to stay distinct; the
  // others go to A9.
  const bool deep = b.variant == V::Classic || b.variant == V::Solid;
  set_fill(s, deep ? c.alpha(11) : c.alpha(9));
  s = headless::size_text_style(std::move(s), b.size, theme.font_sizes);
  set_text_color(s, c.contrast());
}

void variant_text_decoration(StyleRefinement& s, ButtonVariant variant) {
  // Leaving before text_of keeps the refinement exactly as it was, without an empty text part.
  if (variant != V::Underline && variant != V::HoverUnderline) return;
  zazi::TextStyleRefinement& text = text_of(s);
  // Only a missing underline is created; an existing one keeps its colour and wave and has just
  // its thickness set to 1 px.
  if (!text.underline) text.underline.emplace();
  text.underline->thickness = geometry::Pixels(1.0f);
  if (variant == V::HoverUnderline) pointing_hand_style(s);
}

headless::ButtonBase button_render(Button b, const Theme& theme) {
  headless::ButtonBase& out = b.base;
  // The theme's steps go under whatever the caller already put into the base style.
  StyleRefinement base;
  button_radius_size_style(base, b, theme, button_has_only_svg_child(b));
  button_variant_fill(base, b, theme);
  button_variant_text(base, b, theme);
  // Fields the caller set overwrite the theme's, and the rest stay: a caller's height of 50
  // replaces 32 while the side padding remains 12.
  zazi::refine_style(base, out.style);
  out.style = std::move(base);

  // Only the states the headless button can show for these flags are built.
  if (out.disabled) {
    out.disabled_style.emplace();
    disabled_base_style(*out.disabled_style, theme);
    button_disabled_fill(*out.disabled_style, b, theme);
    out.disabled_focus_style.emplace();
    disabled_focus_ring_style(*out.disabled_focus_style, theme);
    // Leaving here means disabled wins over selected: no selected style is built when both flags
    // are set. The move is spelled out because returning a member of a parameter would otherwise
    // copy it.
    return std::move(b.base);
  }
  out.hover_style.emplace();
  button_hover_style(*out.hover_style, b, theme);
  StyleRefinement active;
  // The pressed style is built in a local so that active_style stays empty, not merely blank, for
  // the text variants.
  if (button_active_style(active, b, theme)) out.active_style = std::move(active);
  out.focus_style.emplace();
  focus_ring_style(*out.focus_style, b.color, b.role, theme);
  if (out.selected) {
    out.selected_style.emplace();
    button_selected_style(*out.selected_style, b, theme);
  }
  return std::move(b.base);
}

zazi::AnyElement Button::render(zazi::Window&, zazi::App& app) && {
  return zazi::into_element(headless::render_button_base(button_render(std::move(*this), theme_of(app))));
}

}  // namespace radix_themes
