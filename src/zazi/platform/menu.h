#pragma once
// Application menus as the App hands them to the platform, the dock menu entries made from their
// items, and the recent entries of a jump list. A menu is a value: copying one copies its names
// (shared texts gain a count) and clones every action, so the platform keeps its own copy.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "xstd/shared_string.h"
#include "xstd/small_vector.h"
#include "zazi/action/action.h"
#include "zazi/future/error.h"

namespace zazi {

struct AppMenuItem;

struct AppMenu {
  xstd::SharedString name;
  std::vector<AppMenuItem> items;
};

struct MenuSeparator {};
// A menu whose entries the system supplies.
struct SystemMenu {
  xstd::SharedString name;
};
struct MenuActionItem {
  MenuActionItem(xstd::SharedString name, std::unique_ptr<Action> action,
                 std::optional<std::uint8_t> os_action = std::nullopt);
  MenuActionItem(const MenuActionItem& other);
  MenuActionItem& operator=(const MenuActionItem& other);
  MenuActionItem(MenuActionItem&&) noexcept = default;
  MenuActionItem& operator=(MenuActionItem&&) noexcept = default;

  xstd::SharedString name;
  std::unique_ptr<Action> action;  // never null
  std::optional<std::uint8_t> os_action;
};

// Tags in order: separator, sub-menu, system menu, action item.
struct AppMenuItem {
  std::variant<MenuSeparator, AppMenu, SystemMenu, MenuActionItem> value;
};

struct DockMenuItem {
  std::string name;
  std::string description;
  std::unique_ptr<Action> action;
};

// Only action items become dock entries; "New Window" is described as "Opens a new window".
tl::expected<DockMenuItem, Error> dock_menu_item_from_menu_item(AppMenuItem item);

// One recent entry of a jump list: its folders, in order.
using RecentEntry = xstd::SmallVector<std::filesystem::path, 2>;

}  // namespace zazi
