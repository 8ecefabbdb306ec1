/*
 * Assembles kit menu rows by passing a MenuItem by value through small setters, each of which
 * hands the changed row back, and draws a finished row through its radix base. Setting the content
 * again replaces the earlier one.
 */
#include "tovana_ui/components/menu.h"

#include "tovana_ui/components/popper_content.h"

namespace tovana_ui {

MenuItem menu_item_with_id(std::uint64_t id) {
  MenuItem item;
  item.interactivity.element_id = zazi::ElementId(id);
  return item;
}

MenuItem menu_item_content(MenuItem item, xstd::SharedString label) {
  item.content = text_children(std::move(label));
  return item;
}

MenuItem menu_item_with_children(MenuItem item, xstd::SharedString text) {
  item.content = text_children(std::move(text));
  return item;
}

MenuItem menu_item_on_click(MenuItem item, headless::EntryCallback on_click) {
  item.on_click = std::move(on_click);
  return item;
}

zazi::AnyElement kit_menu_item_render(MenuItem& item, zazi::Window& window, zazi::App& app) {
  const bool shadcn = is_shadcn(app);
  item.holder.take();
  if (shadcn) fatal_not_yet_implemented();
  // The cast to a reference lets the radix part be moved out whole, which leaves `item` spent
  // after this call.
  radix_themes::MenuItem props = std::move(static_cast<radix_themes::MenuItem&>(item));
  return std::move(props).render(window, app);
}

zazi::AnyElement MenuItem::render(zazi::Window& window, zazi::App& app) && { return kit_menu_item_render(*this, window, app); }

}  // namespace tovana_ui
