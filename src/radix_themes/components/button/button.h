#pragma once
// radix_themes::Button: the themed button, a few option bytes (size, variant, colour, role,
// radius, spacing) over the headless button record. Rendering reads the theme, fills the base
// style and the six state styles and hands the record to the headless button, which picks the
// state styles by hover, press, focus, selection and the disabled flag. Built for one frame and
// rendered once, as a component.
//
//   div().child(zazi::component(button_new("Send").with_variant(ButtonVariant::Classic).child("Send")));
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "headless/components/button/button_base.h"
#include "radix_themes/theme.h"
#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace radix_themes {

// 0–2 are the text variants (no fill, no ring), drawn as a link: underlined at rest, underlined
// only under the pointer, never underlined. Values past Ghost get size, text and radius only.
enum class ButtonVariant : std::uint8_t {
  Underline, HoverUnderline, Text, Classic, Solid, Surface, Soft, Outline, Ghost,
};
constexpr bool is_text_variant(ButtonVariant v) { return static_cast<std::uint8_t>(v) <= 2; }

struct Button {
  headless::ButtonBase base;  // element id, listeners, children, the state styles, disabled, selected
  RadiusChoice radius{RadiusKind::Theme, 0.0f};
  SpacingMode spacing = SpacingMode::Theme;
  std::uint8_t size = 2;  // 0 to 3
  ColorRole role = ColorRole::Gray;
  ButtonVariant variant = ButtonVariant::Solid;
  RadixColor color = RadixColor::Theme;  // read for the roles Accent and Secondary

  template <class E>
  Button child(E element) && {
    base.children.push_back(zazi::into_element(std::move(element)));
    return std::move(*this);
  }
  Button with_size(std::uint8_t s) && { return set(&Button::size, s); }
  Button with_variant(ButtonVariant v) && { return set(&Button::variant, v); }
  Button with_role(ColorRole r) && { return set(&Button::role, r); }
  Button with_color(RadixColor c) && { return set(&Button::color, c); }
  Button with_spacing(SpacingMode m) && { return set(&Button::spacing, m); }
  Button with_radius(RadiusChoice r) && { return set(&Button::radius, r); }
  Button disabled(bool d) && {
    base.disabled = d;
    return std::move(*this);
  }
  Button selected(bool s) && {
    base.selected = s;
    return std::move(*this);
  }
  Button on_click(std::function<void(const zazi::ClickEvent&, zazi::Window&, zazi::App&)> listener) && {
    base.interactivity.on_click(std::move(listener));
    return std::move(*this);
  }
  // Runs on the base style after the theme's steps.
  Button style_fn(std::function<void(zazi::StyleRefinement&)> f) && {
    base.style_fn = std::make_shared<std::function<void(zazi::StyleRefinement&)>>(std::move(f));
    return std::move(*this);
  }

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;

 private:
  template <class V>
  Button set(V Button::*field, V value) {
    this->*field = value;
    return std::move(*this);
  }
};

// Solid, gray, size 2, the theme's radius and spacing, with a named element id.
Button button_new(std::string_view id);
// An icon button: compact spacing, size 3, gray, Ghost.
Button icon_button_preset(std::string_view id);

// True when the only child is an icon (an Svg): such a button is a square.
bool button_has_only_svg_child(const Button& button);

// The record as the headless button takes it: the base style and the six state styles filled from
// the theme; what the caller put into `base` stays (the style closure runs on the base later).
headless::ButtonBase button_render(Button button, const Theme& theme);

// The pieces, each over a refinement in place.
// Radii (base radius step 2), a centred row, and height, side padding and gap by size from the
// button's space scale; an icon-only button a square of that height. `icon_only` is decided by the
// caller (a select trigger never is one).
void button_radius_size_style(zazi::StyleRefinement& s, const Button& b, const Theme& theme, bool icon_only);
// Fill and inset shadows by variant (the disabled look keeps Classic's raised shadows without the
// ring and rings Surface and Outline in gray).
void button_variant_fill(zazi::StyleRefinement& s, const Button& b, const Theme& theme);
// 12, 14, 16 or 20 px text without wrapping, in the contrast colour on Classic and Solid and A11
// otherwise; Underline is underlined.
void button_variant_text(zazi::StyleRefinement& s, const Button& b, const Theme& theme);
// Gray A3, or transparent on Ghost and the text variants.
void button_disabled_fill(zazi::StyleRefinement& s, const Button& b, const Theme& theme);
void button_hover_style(zazi::StyleRefinement& s, const Button& b, const Theme& theme);
// Nothing for the text variants (returns false then).
bool button_active_style(zazi::StyleRefinement& s, const Button& b, const Theme& theme);
void button_selected_style(zazi::StyleRefinement& s, const Button& b, const Theme& theme);
// The text variants' hover: Underline underlined, HoverUnderline underlined with the pointing
// hand, anything else unchanged. An underline colour or wave set before is kept.
void variant_text_decoration(zazi::StyleRefinement& s, ButtonVariant variant);

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::Button, "radix_themes::components::button::button::Button");
