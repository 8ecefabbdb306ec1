/*
 * Turns a checkbox record and the theme into a headless checkbox ready to draw. Rendering first
 * makes sure an unfixed box has check state, then has the looks built from a few style functions
 * and hands the result to the headless box. Those functions write into a refinement passed by the
 * caller and read the record and theme without changing them, so they can run alone in tests.
 */
#include "radix_themes/components/checkbox/checkbox.h"

#include "headless/keyed_entity_state.h"
#include "radix_icons/radix_icon_element.h"
#include "radix_themes/components/xstyle.h"

namespace radix_themes {

using zazi::StyleRefinement;

namespace {

float size_factor(std::uint8_t size) { return size == 0 ? 0.875f : size == 1 ? 1.0f : 1.25f; }

const ThemeColorScale& scale_of(const Checkbox& c, const Theme& theme) { return color_scale_of(c.color, theme.colors); }

}  // namespace

Checkbox radix_checkbox_default() { return Checkbox{}; }

Checkbox checkbox_new_with_id(std::uint64_t id) {
  Checkbox c = radix_checkbox_default();
  c.base.interactivity.element_id = zazi::ElementId(id);
  return c;
}

void checkbox_size_style(StyleRefinement& s, const Checkbox& c, const Theme& theme) {
  const float k = size_factor(c.size);
  // Index 3 is space step 4: 16 px in the default theme, so size 2 gives 16 * 1.25 = 20. Compact
  // spacing shrinks the side but not the radius below.
  const float side = theme_space_scale(theme, SpacingMode::Theme)[3] * k;
  s.size.width = s.size.height = geometry::Length(geometry::Pixels(side));
  set_corner_radii(s, theme.radius_scale[0] * k);
}

void checkbox_base_style(StyleRefinement& s, const Checkbox& c, const Theme& theme) {
  const ThemeColorScale& scale = scale_of(c, theme);
  const ThemeColorScale& g = theme_gray_scale(theme.colors);
  switch (c.variant) {
    case CheckboxVariant::Classic:
      set_fill(s, scale.surface());
      set_shadows(s, {ring(g.alpha(3)), ring(g.alpha(5)), box_shadow(1.5f, 2, 0, g.alpha(2), true),
                      box_shadow(1.5f, 2, 0, theme.colors.black(2), true)});
      break;
    case CheckboxVariant::Soft:
      set_fill(s, scale.alpha(5));
      s.border_color = color::transparent_white();
      break;
    // Takes Surface and also values outside the enum.
    default:
      set_fill(s, scale.surface());
      set_shadows(s, {box_shadow(0, 0, 1, g.alpha(7), false)});
      break;
  }
}

void checkbox_checked_style(StyleRefinement& s, const Checkbox& c, const Theme& theme) {
  const ThemeColorScale& scale = scale_of(c, theme);
  if (c.variant == CheckboxVariant::Soft) {
    set_fill(s, c.high_contrast ? scale.alpha(6) : scale.alpha(5));
  } else {
    set_fill(s, c.high_contrast ? scale.step(12) : scale.step(9));
  }
  // An empty list, not an unset one: laid over the resting look, it removes the shadows there.
  set_shadows(s, {});
}

void checkbox_indicator_color(StyleRefinement& s, const Checkbox& c, const Theme& theme) {
  const ThemeColorScale& scale = scale_of(c, theme);
  set_text_color(s, c.variant == CheckboxVariant::Soft ? scale.alpha(11) : scale.contrast());
}

headless::Checkbox checkbox_prepare(Checkbox c, const Theme& theme) {
  headless::Checkbox& out = c.base;
  StyleRefinement size;
  checkbox_size_style(size, c, theme);

  // Copied before `size` is moved into `box` below; the mark is as large as the box.
  StyleRefinement mark = size;
  if (out.disabled) {
    set_text_color(mark, theme_gray_scale(theme.colors).alpha(8));
  } else {
    checkbox_indicator_color(mark, c, theme);
  }
  zazi::Svg check = radix_icons::radix_icon(radix_icons::RadixIcon::Check);
  zazi::refine_style(check.interactivity.base_style, mark);
  out.children.push_back(zazi::into_element(std::move(check)));

  StyleRefinement box = std::move(size);
  checkbox_base_style(box, c, theme);
  // The caller's style goes on last and wins over the theme's resting look. The checked and
  // disabled looks are made afresh, replacing what the caller put there.
  zazi::refine_style(box, out.style);
  out.style = std::move(box);
  out.checked_style.emplace();
  checkbox_checked_style(*out.checked_style, c, theme);
  out.disabled_style.emplace();
  set_fill(*out.disabled_style, theme_gray_scale(theme.colors).alpha(3));
  // `out` is a reference into `c`, so the member is moved out explicitly.
  return std::move(c.base);
}

zazi::AnyElement Checkbox::render(zazi::Window& window, zazi::App& app) && {
  // State the caller has already supplied is kept.
  if (!base.fixed_check && !base.check) {
    zazi::ElementId key = base.interactivity.element_id ? *base.interactivity.element_id : zazi::ElementId(0);
    base.check = headless::keyed_entity_state<headless::CheckboxCheck>(window, std::move(key), app, base.default_check);
  }
  return std::move(checkbox_prepare(std::move(*this), theme_of(app))).render(window, app);
}

}  // namespace radix_themes
