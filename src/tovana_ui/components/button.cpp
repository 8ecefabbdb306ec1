/*
 * Draws the kit's button, links and form label in whichever family the app's theme selects. A
 * Button carries radix properties for both families: presets and modifiers fill them in, and
 * render takes them out and hands them to the radix or the shadcn button. Links and labels have no
 * such holder; their styles are computed from the app when asked for, and are empty under the
 * shadcn family.
 */
#include "tovana_ui/components/button.h"

#include "radix_themes/components/dialog/dialog_content.h"
#include "radix_themes/components/xstyle.h"
#include "radix_themes/typography/typography.h"
#include "shadcn_ui/components/button.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ui/xtheme/theme.h"

namespace tovana_ui {

using radix_themes::ButtonVariant;
using radix_themes::ColorRole;
using radix_themes::SpacingMode;

Button button_new(std::string_view id) { return Button{xstd::DefaultOption(radix_themes::button_new(id))}; }

zazi::AnyElement kit_button_render(Button& button, zazi::Window& window, zazi::App& app) {
  const bool shadcn = is_shadcn(app);
  // Taken before the family is looked at, so both branches use up the holder in the same way and
  // the properties can be moved on without a copy.
  radix_themes::Button props = button.props.take();
  if (shadcn) return shadcn_ui::Button{std::move(props)}.render(window, app);
  return std::move(props).render(window, app);
}

zazi::AnyElement Button::render(zazi::Window& window, zazi::App& app) && { return kit_button_render(*this, window, app); }

Button edit_thread_button_preset(std::string_view id) {
  Button b = button_new(id);
  b->variant = ButtonVariant::Ghost;
  b->role = ColorRole::Accent;
  b->size = 1;
  b->spacing = SpacingMode::Compact;
  return b;
}

Button icon_button_with_icon(std::string_view id, tabler_icons::TablerIcon icon) {
  Button b = button_new(id);
  b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(icon)));
  b->size = 1;
  b->variant = ButtonVariant::Text;
  b->spacing = SpacingMode::Compact;
  return b;
}

Button button_with_style_modifier(Button button, void (*modifier)(zazi::StyleRefinement&)) {
  // Assigned, not chained: passing a button through here with full_corner_radii_style and then
  // with margin_right_half_rem_style leaves only the margin. A plain function pointer is enough
  // for such modifiers, as they capture nothing.
  button->base.style_fn = std::make_shared<std::function<void(zazi::StyleRefinement&)>>(modifier);
  return button;
}

void full_corner_radii_style(zazi::StyleRefinement& s) { radix_themes::set_corner_radii(s, 9999.0f); }

void margin_right_half_rem_style(zazi::StyleRefinement& s) { s.margin.right = geometry::Length(geometry::Rems(0.5f)); }

zazi::TextStyleRefinement link_text_style(std::optional<std::uint8_t> size, const zazi::App& app) {
  if (is_shadcn(app)) return {};
  zazi::TextStyleRefinement out = radix_themes::link_text_style(radix_themes::typography_text_default(), app);
  const radix_themes::TypeStep step = radix_themes::theme_type_step(radix_themes::theme_of(app), size.value_or(0));
  // Written over the defaults taken above: those supply the rest of the link's look, and the type
  // step only replaces the font size and the line height.
  out.font_size = geometry::FixedLength(geometry::Pixels(step.font_size));
  out.line_height = geometry::DefiniteLength(geometry::Pixels(step.line_height));
  return out;
}

namespace {
zazi::Div link_div(std::optional<std::uint8_t> size, const zazi::App& app) {
  // The text style is worked out now and captured by value, so the style function needs no
  // reference to the app when it runs later.
  zazi::Div d = zazi::div().style([text = link_text_style(size, app)](zazi::StyleRefinement& s) { s.text = text; });
  zazi::StyleRefinement hover;
  radix_themes::pointing_hand_style(hover);
  d.interactivity.hover_style = std::move(hover);
  return d;
}
}  // namespace

zazi::Div typography_link_with_size(std::uint8_t size, const zazi::App& app) { return link_div(size, app); }
zazi::Div typography_link(const zazi::App& app) { return link_div(std::nullopt, app); }

zazi::StyleRefinement xstyle_form_label(const zazi::App& app) {
  if (is_shadcn(app)) return {};
  return radix_themes::radix_xstyle_form_label(app);
}

}  // namespace tovana_ui
