#pragma once
// The kit menu: a popup entity made anew at each opening over the headless menu (entries, keyboard
// walk, closing exit), drawn by the radix menu; its entries are kit menu items or headless items
// with their own render callbacks. The shadcn family has no menu: rendering one stops.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "headless/components/menu/menu_content.h"
#include "headless/components/popper/dismiss.h"
#include "headless/template_type_name.h"
#include "radix_themes/components/menu/menu.h"
#include "tovana_ui/components/overlay.h"
#include "xstd/default_option.h"
#include "xstd/type_name.h"

namespace tovana_ui {

// One row, built for one render like a select item.
struct MenuItem : radix_themes::MenuItem {
  xstd::DefaultOption<bool> holder{true};
  MenuItem() = default;
  // The item with every setting of `item`.
  explicit MenuItem(headless::MenuItem item) { static_cast<headless::MenuItem&>(*this) = std::move(item); }

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

MenuItem menu_item_with_id(std::uint64_t id);
// The label as the row's one child.
MenuItem menu_item_content(MenuItem item, xstd::SharedString label);
// A fixed text as the row's children ("Rename", "Delete").
MenuItem menu_item_with_children(MenuItem item, xstd::SharedString text);
MenuItem menu_item_on_click(MenuItem item, headless::EntryCallback on_click);
zazi::AnyElement kit_menu_item_render(MenuItem& item, zazi::Window& window, zazi::App& app);

template <class T>
struct MenuContent {
  std::array<zazi::Subscription, 2> dismiss_bridge;
  std::shared_ptr<xstd::RefCell<headless::MenuContentState<T>>> state;
  zazi::Entity<headless::MenuContent<T>> headless;
  zazi::Entity<radix_themes::MenuContent<T>> radix;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<MenuContent>& cx);
};

// The headless popup (which makes the state), the radix popup over it, then the bridge.
template <class T>
zazi::Entity<MenuContent<T>> kit_menu_content_new(zazi::App& app) {
  return app.new_entity<MenuContent<T>>([&](zazi::Context<MenuContent<T>>& cx) {
    MenuContent<T> self;
    self.headless = headless::new_menu_content<T>(app);
    self.state = app.read_entity(self.headless).state;
    self.radix = radix_themes::MenuContent<T>::create(app, self.headless);
    self.dismiss_bridge = headless::forward_dismiss_events(app, cx.entity(), self.headless);
    return self;
  });
}

template <class T>
zazi::AnyElement kit_menu_content_render(MenuContent<T>& m, const zazi::App& app) {
  if (is_shadcn(app)) fatal_not_yet_implemented();
  return zazi::AnyView::from(m.radix).into_element();
}
template <class T>
zazi::AnyElement MenuContent<T>::render(zazi::Window&, zazi::Context<MenuContent>& cx) {
  return kit_menu_content_render(*this, cx);
}

template <class T>
void menu_content_clear_items(MenuContent<T>& m) {
  auto s = m.state->borrow_mut();
  s->entries.clear();
  s->focused_ix.reset();
}
// Appended with its position as its element id.
template <class T>
void menu_content_push_item(MenuContent<T>& m, T item) {
  auto s = m.state->borrow_mut();
  item.interactivity.element_id = zazi::ElementId(static_cast<std::uint64_t>(s->entries.size()));
  s->entries.push_back({std::move(item)});
}
template <class T>
void menu_content_push_custom(MenuContent<T>& m, typename headless::MenuContentState<T>::Entry::Custom render) {
  m.state->borrow_mut()->entries.push_back({std::move(render)});
}
template <class T, class F>
void menu_content_set_top_section(MenuContent<T>& m, F render) {
  m.state->borrow_mut()->top_section =
      std::make_shared<const std::function<zazi::Div(zazi::Window&, zazi::App&)>>(std::move(render));
}
template <class T, class F>
void menu_content_refine_style(MenuContent<T>& m, F refine) {
  m.state->borrow_mut()->style_modifier = std::make_shared<const std::function<void(zazi::StyleRefinement&)>>(std::move(refine));
}
template <class T>
void menu_content_set_focus_handle(MenuContent<T>& m, zazi::FocusHandle focus) {
  m.state->borrow_mut()->focus_handle = std::move(focus);
}
// Size 1 and the accent colour, as the application's menus have them.
template <class T>
void menu_content_set_kit_look(MenuContent<T>& m) {
  auto s = m.state->borrow_mut();
  s->size_step = 1;
  s->color_role = 0;
}

template <class T>
void popper_set_anchor(MenuContent<T>& m, headless::PopperAnchorCell anchor) {
  m.state->borrow_mut()->anchor = std::move(anchor);
}
template <class T>
zazi::FocusHandle popper_focus_handle(const MenuContent<T>& m) {
  return m.state->borrow()->focus_handle;
}

using KitMenuContent = MenuContent<MenuItem>;
using RowMenuContent = MenuContent<headless::MenuItem>;

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::MenuItem, "tovana_ui::components::menu::menu_item::MenuItem");
HEADLESS_TEMPLATE_TYPE_NAME(tovana_ui::MenuContent, "tovana_ui::components::menu::menu_content::MenuContent");
