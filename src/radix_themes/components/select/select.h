#pragma once
// The radix select: a trigger (a themed button record showing the value and a chevron), the popup
// content (an entity over the headless select content that restyles it on every render) and its
// items (headless select items with the theme's row, text and highlight looks and a check-mark
// column in front of their content). The panel, the rows and the separators are shared with the
// radix menu.
//
//   auto content = SelectContent<SelectItem>::create(app, headless::new_select_content<SelectItem>(app, state));
//   popper_root<SelectContent<SelectItem>>("ModelSelect").content([content](auto&, auto&) { return content; });
#include <cstdint>
#include <optional>

#include "headless/components/select/select_content.h"
#include "headless/components/select/select_item.h"
#include "radix_themes/components/button/button.h"
#include "radix_themes/components/overlay_wrapper.h"
#include "radix_themes/components/xstyle.h"
#include "headless/template_type_name.h"

namespace radix_themes {

// A popup's three looks, written into its shared state on every render.
struct PopupStyles {
  zazi::StyleRefinement content;
  zazi::StyleRefinement top_section;
  zazi::StyleRefinement separator;
};

// Size 0: padding space 1 and radius step 3; otherwise space 2 and radius step 4; the panel.
void select_content_xstyle(zazi::StyleRefinement& s, std::uint8_t size, const Theme& theme);
// 1 px high, space 2 above and below, indented past the check-mark column.
void select_separator_xstyle(zazi::StyleRefinement& s, std::uint8_t size, const Theme& theme);
PopupStyles select_popup_styles(std::uint8_t size, const Theme& theme);

template <class T>
struct SelectContent : OverlayWrapper<headless::SelectContent<T>, headless::SelectContentCell<T>> {
  static zazi::Entity<SelectContent> create(zazi::App& app, zazi::Entity<headless::SelectContent<T>> content) {
    return wrap_overlay<SelectContent>(app, std::move(content));
  }
  zazi::AnyElement render(zazi::Window&, zazi::Context<SelectContent>& cx) {
    PopupStyles styles;
    {
      const std::uint8_t size = this->state->borrow()->size_step;
      styles = select_popup_styles(size, theme_of(cx));
    }
    auto s = this->state->borrow_mut();
    s->style = std::move(styles.content);
    s->top_section_style = std::move(styles.top_section);
    s->separator_style = std::move(styles.separator);
    return this->content_element();
  }
};

// The value and a chevron on a button record; only base, disabled and focus looks (no hover or
// press of its own), always the theme's spacing, never a square.
struct SelectTrigger {
  Button button;
  std::optional<xstd::SharedString> placeholder;  // shown while there are no children

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};
headless::ButtonBase select_trigger_render(SelectTrigger trigger, const Theme& theme);
// The value area's content: the children, or while there are none the placeholder text (nothing
// without one).
zazi::Div value_area_children(zazi::Div area, zazi::Children children, std::optional<xstd::SharedString> placeholder);
// A trigger's last two children: the value area and the chevron.
void push_value_and_chevron(headless::ButtonBase& button, zazi::Children children,
                            std::optional<xstd::SharedString> placeholder, zazi::Div area, zazi::Svg chevron);

// One entry. Selected when its index is the select's chosen one.
struct SelectItem : headless::SelectItem {
  RadiusChoice radius{RadiusKind::Theme, 0.0f};
  SpacingMode spacing = SpacingMode::Theme;
  RadixColor color = RadixColor::Theme;

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};
// The item with its looks filled and its content builder wrapped to lead with the check mark.
headless::SelectItem select_item_prepare(SelectItem item, const Theme& theme);

bool select_item_selected(const headless::SelectItem& item);
// The row of a select item: item_row_style, then no left padding and a right one of space 4, 5
// or 6 by size, and the item's type step.
void select_item_geometry(zazi::StyleRefinement& s, std::uint8_t size, float radius, const std::array<float, 9>& space,
                          const std::array<float, 9>& font_sizes, const std::array<float, 9>& line_heights);
// A centred column of space 4 (size 0) or space 5 holding `icon` while selected.
zazi::Div select_item_indicator(zazi::Svg icon, std::uint8_t size, bool selected, const std::array<float, 9>& space);
// Wraps a content builder so that what it builds follows the check-mark column of `check` icons;
// none stays none.
headless::ContentBuilder wrap_item_content_builder(headless::ContentBuilder builder, const std::array<float, 9>& space,
                                                   std::uint8_t size, bool selected, zazi::Svg (*check)());

}  // namespace radix_themes

HEADLESS_TEMPLATE_TYPE_NAME(
    radix_themes::SelectContent,
    "radix_themes::components::select::select_content::select_content::SelectContent");
XSTD_TYPE_NAME(radix_themes::SelectTrigger, "radix_themes::components::select::select_trigger::SelectTrigger");
XSTD_TYPE_NAME(radix_themes::SelectItem, "radix_themes::components::select::select_item::SelectItem");
