#include "zazi/platform/menu.h"

namespace zazi {

MenuActionItem::MenuActionItem(xstd::SharedString name, std::unique_ptr<Action> action,
                               std::optional<std::uint8_t> os_action)
    : name(std::move(name)), action(std::move(action)), os_action(os_action) {}

MenuActionItem::MenuActionItem(const MenuActionItem& other)
    : name(other.name), action(other.action->boxed_clone()), os_action(other.os_action) {}

MenuActionItem& MenuActionItem::operator=(const MenuActionItem& other) {
  if (this != &other) *this = MenuActionItem(other);
  return *this;
}

tl::expected<DockMenuItem, Error> dock_menu_item_from_menu_item(AppMenuItem item) {
  auto* action = std::get_if<MenuActionItem>(&item.value);
  if (!action) return tl::unexpected(Error("Only `MenuItem::Action` is supported for dock menu on Linux."));
  std::string name(action->name.view());
  std::string description = name == "New Window" ? "Opens a new window" : name;
  return DockMenuItem{std::move(name), std::move(description), std::move(action->action)};
}

}  // namespace zazi
