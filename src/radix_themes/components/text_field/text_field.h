#pragma once
// radix_themes::TextField and TextArea: the headless text inputs in the radix look. All editing
// stays in the headless input; on every render the themed entity computes the input's six looks
// (base, focus, disabled, disabled focus, masked, placeholder) from the theme and the option bytes
// in the input's shared state and writes them there, then shows the headless input as its child
// view. It keeps no look of its own, so a theme change shows on the next frame. Every
// TextInputEvent of the headless input is emitted again from the themed entity.
//
//   auto field = radix_themes::radix_text_field_new(headless::new_text_field_entity(window, app), app);
//   app.subscribe_to<headless::TextInputEvent>(field, ...);
#include <cstdint>

#include "headless/components/text_area/text_area.h"
#include "headless/components/text_field/text_field.h"
#include "radix_themes/theme.h"
#include "xstd/type_name.h"

namespace radix_themes {

// The input's variant byte: None adds nothing.
enum class TextFieldVariant : std::uint8_t { Classic, Surface, Soft, None };

// The six looks of one input, in the order they are written.
struct TextInputStyles {
  zazi::StyleRefinement base;
  zazi::StyleRefinement focus;
  zazi::StyleRefinement disabled;
  zazi::StyleRefinement disabled_focus;
  zazi::StyleRefinement transform;
  zazi::StyleRefinement placeholder;
};

// The corner radius of the input's radius choice over radius step 2.
float text_input_radius(const headless::TextInputState& s, const Theme& theme);
// Field geometry: radii, a centred flex box filling its parent, side padding and fixed height by
// size (space 2/2/3/3 and 4/5/6/7).
zazi::StyleRefinement text_field_root_style(zazi::StyleRefinement s, const headless::TextInputState& input,
                                            const Theme& theme);
// Area geometry: radii, filling its parent, paddings by size less the 1 px border.
zazi::StyleRefinement text_area_root_style(zazi::StyleRefinement s, const headless::TextInputState& input,
                                           const Theme& theme);
// Background, border and shadow of the variant.
zazi::StyleRefinement text_field_variant_style(zazi::StyleRefinement s, const headless::TextInputState& input,
                                               const Theme& theme);
// Type size and colour by size and variant; also gives the selection its highlight (colour A5).
zazi::StyleRefinement text_field_text_style(zazi::StyleRefinement s, headless::TextInputState& input,
                                            const Theme& theme);
// The text colour of the base look at alpha 0.6.
zazi::StyleRefinement text_field_placeholder_style(zazi::StyleRefinement s, const headless::TextInputState& input,
                                                   const Theme& theme);

// The six looks of a field (`area` false) or an area; writes the selection's highlight colour.
TextInputStyles text_input_styles(headless::TextInputState& input, const Theme& theme, bool area);
// Writes the looks into the state: the base in place of the old one, the five optional slots
// replaced, and the base look's text part as the style closure (the headless render replaces the
// base look's text part with the surroundings' font family and colour, so the theme's type size,
// line height and colour reach the input through the closure). Owners leave that closure alone.
void text_input_set_styles(headless::TextInputState& input, TextInputStyles styles);

struct TextField {
  headless::TextInputStateCell state;
  zazi::Entity<headless::TextField> field;
  zazi::Subscription subscription;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<TextField>& cx);
};

struct TextArea {
  std::shared_ptr<xstd::RefCell<headless::TextAreaOptions>> area_state;
  headless::TextInputStateCell state;
  zazi::Entity<headless::TextArea> area;
  zazi::Subscription subscription;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<TextArea>& cx);
};

zazi::Entity<TextField> radix_text_field_new(zazi::Entity<headless::TextField> field, zazi::App& app);
zazi::Entity<TextArea> radix_text_area_new(zazi::Entity<headless::TextArea> area, zazi::App& app);

// The restyle of a render, as an update of the headless input.
void restyle_text_field(const zazi::Entity<headless::TextField>& field, zazi::App& app);
void restyle_text_area(const zazi::Entity<headless::TextArea>& area, zazi::App& app);

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::TextField, "radix_themes::components::text_field::text_field::TextField");
XSTD_TYPE_NAME(radix_themes::TextArea, "radix_themes::components::text_area::text_area::TextArea");
