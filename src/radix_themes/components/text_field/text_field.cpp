/*
 * Gives the headless text field and text area their themed looks. On each render a wrapper entity
 * has the looks computed from the input's state and the theme, writes them back into that state
 * and then shows the headless entity. The field and the area share the whole path and differ only
 * in the root style. Each wrapper also holds a subscription that forwards the inner input's
 * events.
 */
#include "radix_themes/components/text_field/text_field.h"

#include "headless/events.h"
#include "headless/refine.h"
#include "radix_themes/components/xstyle.h"

namespace radix_themes {
namespace {

// An input without a colour of its own falls back to the theme's; the role then selects the scale.
const ThemeColorScale& colour_scale(const headless::TextInputState& s, ColorRole role, const Theme& theme) {
  const auto colour = static_cast<RadixColor>(s.color.value_or(static_cast<std::uint8_t>(RadixColor::Theme)));
  return component_color_scale(colour, role, theme.colors);
}

// The variant's surface: white at 217/255 in the light, black at 64/255 in the dark.
Hsla surface_colour(const Theme& theme) {
  return color::rgba_to_hsla(color::rgba(theme.colors.appearance == Appearance::Dark ? 0x00000040u : 0xFFFFFFD9u));
}

// Soft text is tinted with the input's accent scale; the other variants use neutral gray. The
// placeholder starts from this colour too.
Hsla text_colour(const headless::TextInputState& s, const Theme& theme) {
  if (static_cast<TextFieldVariant>(s.variant) == TextFieldVariant::Soft) {
    return colour_scale(s, ColorRole::Accent, theme).step(12);
  }
  return theme_gray_scale(theme.colors).step(12);
}

template <class Input>
void restyle(const zazi::Entity<Input>& input, bool area, zazi::App& app) {
  app.update_entity(input, [&](Input& in, zazi::Context<Input>& cx) {
    const Theme& theme = theme_of(cx);
    TextInputStyles styles;
    {
      // The borrow is mutable because computing the styles also recolours the selection. The block
      // ends it before the state is borrowed again to store the result, as two mutable borrows
      // must not overlap.
      auto s = in.shared_state->borrow_mut();
      styles = text_input_styles(*s, theme, area);
    }
    text_input_set_styles(*in.shared_state->borrow_mut(), std::move(styles));
  });
}

}  // namespace

// The theme's second radius step is the base that the input's own radius kind and pixel value are
// resolved against, for fields and areas alike.
float text_input_radius(const headless::TextInputState& s, const Theme& theme) {
  return resolve_radius({static_cast<RadiusKind>(s.radius_kind), s.radius_px}, theme.radius_scale[1], theme);
}

zazi::StyleRefinement text_field_root_style(zazi::StyleRefinement s, const headless::TextInputState& input,
                                            const Theme& theme) {
  return headless::refine_text_field_container(std::move(s), input.size, text_input_radius(input, theme),
                                               theme_space_scale(theme, SpacingMode::Theme));
}

zazi::StyleRefinement text_area_root_style(zazi::StyleRefinement s, const headless::TextInputState& input,
                                           const Theme& theme) {
  const auto& space = theme_space_scale(theme, SpacingMode::Theme);
  return headless::refine_text_area(std::move(s), input.size, {space[0], space[1], space[2]},
                                    text_input_radius(input, theme));
}

// Classic is set off by a shadow, Surface by a 1 px border and Soft by its tint alone. A variant
// number outside these three leaves the style as it came in.
zazi::StyleRefinement text_field_variant_style(zazi::StyleRefinement s, const headless::TextInputState& input,
                                               const Theme& theme) {
  switch (static_cast<TextFieldVariant>(input.variant)) {
    case TextFieldVariant::Classic:
      set_fill(s, surface_colour(theme));
      set_shadows(s, theme_shadows(theme.colors).level(1));
      break;
    case TextFieldVariant::Surface:
      set_fill(s, surface_colour(theme));
      border_widths_one_px(s);
      s.border_color = theme_gray_scale(theme.colors).alpha(7);
      break;
    case TextFieldVariant::Soft:
      set_fill(s, colour_scale(input, ColorRole::Accent, theme).alpha(3));
      break;
    default:
      break;
  }
  return s;
}

zazi::StyleRefinement text_field_text_style(zazi::StyleRefinement s, headless::TextInputState& input,
                                            const Theme& theme) {
  // A side effect on the input: the selection's colour lives in its own shared cell, not in the
  // returned style. This is why the input is taken as non-const here and in text_input_styles.
  zizurez::text_selection_set_color(*input.selection->borrow_mut(), colour_scale(input, ColorRole::Accent, theme).alpha(5));
  // Text settings already in the style are refined, not dropped; an empty refinement stands in
  // when there are none.
  s.text = headless::refine_text_field_text(s.text.value_or(zazi::TextStyleRefinement{}), input.size, theme.font_sizes,
                                            {theme.line_heights[0], theme.line_heights[1]});
  set_text_color(s, text_colour(input, theme));
  return s;
}

zazi::StyleRefinement text_field_placeholder_style(zazi::StyleRefinement s, const headless::TextInputState& input,
                                                   const Theme& theme) {
  Hsla c = text_colour(input, theme);
  // Replaces the text colour's alpha instead of scaling it, so the placeholder is at 0.6 whatever
  // the alpha was.
  c.a = 0.6f;
  set_text_color(s, c);
  return s;
}

TextInputStyles text_input_styles(headless::TextInputState& input, const Theme& theme, bool area) {
  const ThemeColorScale& gray = theme_gray_scale(theme.colors);
  TextInputStyles out;
  // The base look is built in three passes, root, variant and text, each refining the result of
  // the one before.
  out.base = area ? text_area_root_style({}, input, theme) : text_field_root_style({}, input, theme);
  out.base = text_field_variant_style(std::move(out.base), input, theme);
  out.base = text_field_text_style(std::move(out.base), input, theme);
  // The ring uses the role stored in the input, whereas the variant, text and selection colours
  // use Accent.
  focus_ring_style(out.focus, static_cast<RadixColor>(input.color.value_or(static_cast<std::uint8_t>(RadixColor::Theme))),
                   static_cast<ColorRole>(input.color_role), theme);
  set_fill(out.disabled, gray.alpha(3));
  set_text_color(out.disabled, gray.alpha(6));
  disabled_focus_ring_style(out.disabled_focus, theme);
  set_fill(out.transform, gray.alpha(3));
  set_text_color(out.transform, gray.alpha(9));
  out.placeholder = text_field_placeholder_style({}, input, theme);
  return out;
}

void text_input_set_styles(headless::TextInputState& input, TextInputStyles styles) {
  // The headless render swaps the base look's text part for the surroundings' family and colour;
  // the closure puts the theme's size, line height and colour back over them.
  zazi::StyleRefinement text;
  // Copied, not moved, because the base look still needs its text part when it is stored below.
  text.text = styles.base.text;
  // With the family cleared, the closure leaves the one from the surroundings in place.
  if (text.text) text.text->font_family.reset();
  // The laid-out text takes its colour from here, not from the state's look on top.
  const zazi::StyleRefinement* over = input.disabled ? &styles.disabled : input.masked ? &styles.transform : nullptr;
  // Disabled wins over masked: an input that is both gets gray alpha 6, not 9. Only the closure's
  // copy is changed, so the stored base look keeps its normal colour.
  if (text.text && over && over->text && over->text->color) text.text->color = over->text->color;
  input.style_fn = [text = std::move(text)](zazi::StyleRefinement& s) { zazi::refine_style(s, text); };
  // The moves come last because `over` points into `styles` and `text` was copied from it.
  input.style = std::move(styles.base);
  input.placeholder_style = std::move(styles.placeholder);
  input.focus_style = std::move(styles.focus);
  input.masked_style = std::move(styles.transform);
  input.disabled_style = std::move(styles.disabled);
  input.disabled_focus_style = std::move(styles.disabled_focus);
}

void restyle_text_field(const zazi::Entity<headless::TextField>& field, zazi::App& app) { restyle(field, false, app); }
void restyle_text_area(const zazi::Entity<headless::TextArea>& area, zazi::App& app) { restyle(area, true, app); }

// The state is read and the events are subscribed to while `field` is still valid; only then is it
// moved into the wrapper. The wrapper owns the subscription, so forwarding lasts as long as it
// does.
zazi::Entity<TextField> radix_text_field_new(zazi::Entity<headless::TextField> field, zazi::App& app) {
  return app.new_entity<TextField>([&](zazi::Context<TextField>& cx) {
    headless::TextInputStateCell state = app.read_entity(field).shared_state;
    zazi::Subscription forward = headless::subscribe_text_input_events(app, field, cx.entity());
    return TextField{std::move(state), std::move(field), std::move(forward)};
  });
}

zazi::Entity<TextArea> radix_text_area_new(zazi::Entity<headless::TextArea> area, zazi::App& app) {
  return app.new_entity<TextArea>([&](zazi::Context<TextArea>& cx) {
    const headless::TextArea& inner = app.read_entity(area);
    // The options are copied out of the headless area, so the wrapper holds its own set as of
    // creation.
    auto options = inner.options;
    headless::TextInputStateCell state = inner.shared_state;
    zazi::Subscription forward = headless::subscribe_text_input_events(app, area, cx.entity());
    return TextArea{std::move(options), std::move(state), std::move(area), std::move(forward)};
  });
}

// Restyling comes before the field is shown, so its own render finds looks that match the current
// state and theme.
zazi::AnyElement TextField::render(zazi::Window&, zazi::Context<TextField>& cx) {
  restyle_text_field(field, cx);
  return zazi::into_element(field);
}

zazi::AnyElement TextArea::render(zazi::Window&, zazi::Context<TextArea>& cx) {
  restyle_text_area(area, cx);
  return zazi::into_element(area);
}

}  // namespace radix_themes
