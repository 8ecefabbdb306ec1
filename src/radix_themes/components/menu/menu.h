#pragma once
// The radix menu: the popup content (an entity over the headless menu content that restyles it on
// every render, with the select's panel and top section) and its items (headless menu items with
// the theme's row, text and highlight looks; no icon, shortcut or check mark of their own).
#include <cstdint>

#include "headless/components/menu/menu_content.h"
#include "headless/components/menu/menu_item.h"
#include "radix_themes/components/select/select.h"

namespace radix_themes {

// As the select's content; separators span the padding (space 2 at sizes 0 and 1, space 3 at 2).
void menu_content_xstyle(zazi::StyleRefinement& s, std::uint8_t size, const Theme& theme);
void menu_separator_xstyle(zazi::StyleRefinement& s, std::uint8_t size, const Theme& theme);
PopupStyles menu_popup_styles(std::uint8_t size, const Theme& theme);

template <class T>
struct MenuContent : OverlayWrapper<headless::MenuContent<T>, std::shared_ptr<xstd::RefCell<headless::MenuContentState<T>>>> {
  static zazi::Entity<MenuContent> create(zazi::App& app, zazi::Entity<headless::MenuContent<T>> content) {
    return wrap_overlay<MenuContent>(app, std::move(content));
  }
  zazi::AnyElement render(zazi::Window&, zazi::Context<MenuContent>& cx) {
    PopupStyles styles = menu_popup_styles(this->state->borrow()->size_step, theme_of(cx));
    auto s = this->state->borrow_mut();
    s->style = std::move(styles.content);
    s->top_section_style = std::move(styles.top_section);
    s->separator_style = std::move(styles.separator);
    return this->content_element();
  }
};

// One entry; its highlight is solid at variant 0 (the select's byte is the other way round).
struct MenuItem : headless::MenuItem {
  RadiusChoice radius{RadiusKind::Theme, 0.0f};
  SpacingMode spacing = SpacingMode::Theme;
  RadixColor color = RadixColor::Theme;

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};
headless::MenuItem menu_item_prepare(MenuItem item, const Theme& theme);
// The text of a menu item of this size: the kit draws some items itself.
zazi::StyleRefinement menu_item_xstyle(const MenuItem& item, const zazi::App& app);

}  // namespace radix_themes

HEADLESS_TEMPLATE_TYPE_NAME(
    radix_themes::MenuContent,
    "radix_themes::components::menu::menu_content::menu_content::MenuContent");
XSTD_TYPE_NAME(radix_themes::MenuItem, "radix_themes::components::menu::menu_item::MenuItem");
