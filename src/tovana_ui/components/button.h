#pragma once
// The kit's button, link and form label, each drawn through the kit theme's family, and the small
// button presets of the chat window's triggers.
//
//   div().child(zazi::component(icon_button_with_icon("Delete", TablerIcon::Trash)));
#include <cstdint>
#include <optional>
#include <string_view>

#include "radix_themes/components/button/button.h"
#include "tabler_icons/tabler_icon.h"
#include "xstd/default_option.h"
#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace tovana_ui {

// Built for one render: rendering empties the holder, and a second render is fatal ("take, "
// with a backtrace). Under ShadcnUi the shadcn button draws the same properties.
struct Button {
  xstd::DefaultOption<radix_themes::Button> props;

  radix_themes::Button& operator*() { return *props; }
  radix_themes::Button* operator->() { return &*props; }
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

// The themed button's defaults (Solid, gray, size 2, the theme's spacing) with a named id.
Button button_new(std::string_view id);
zazi::AnyElement kit_button_render(Button& button, zazi::Window& window, zazi::App& app);

// Ghost, accent, size 1, compact spacing.
Button edit_thread_button_preset(std::string_view id);
// The icon as its only child; size 1, the Text variant, compact spacing.
Button icon_button_with_icon(std::string_view id, tabler_icons::TablerIcon icon);
// The modifier runs on the button's base style after the family's steps, replacing any before.
Button button_with_style_modifier(Button button, void (*modifier)(zazi::StyleRefinement&));
// All four corners 9999 px.
void full_corner_radii_style(zazi::StyleRefinement& s);
// A right margin of 0.5 rem; the other sides untouched.
void margin_right_half_rem_style(zazi::StyleRefinement& s);

// A link's text style: the typography defaults with the size given (0 when none) under RadixThemes,
// empty under ShadcnUi.
zazi::TextStyleRefinement link_text_style(std::optional<std::uint8_t> size, const zazi::App& app);
// A Div in the link style with the pointing hand under the pointer; the caller adds its id, text
// and click listener.
zazi::Div typography_link(const zazi::App& app);
zazi::Div typography_link_with_size(std::uint8_t size, const zazi::App& app);

// The label above a field: space 2 below, 16/24 px medium in gray step 12; empty under ShadcnUi.
zazi::StyleRefinement xstyle_form_label(const zazi::App& app);

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::Button, "tovana_ui::components::button::button::Button");
