#include "zazi/platform/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlog/test_capture.h"
#include "zazi/platform/test/test_platform.h"

namespace zazi_test {
struct NewWindow : zazi::ActionBase<NewWindow> {};
struct OpenRecent : zazi::ActionBase<OpenRecent> {};
}  // namespace zazi_test
ZAZI_REGISTER_ACTION(zazi_test::NewWindow, "menu_test::NewWindow");
ZAZI_REGISTER_ACTION(zazi_test::OpenRecent, "menu_test::OpenRecent");

namespace zazi {
namespace {

using zazi_test::NewWindow;
using zazi_test::OpenRecent;

AppMenuItem action_item(const char* name, std::unique_ptr<Action> action) {
  return {MenuActionItem(xstd::SharedString(std::string_view(name)), std::move(action))};
}

std::vector<AppMenuItem> dock_items() {
  std::vector<AppMenuItem> items;
  items.push_back(action_item("New Window", std::make_unique<NewWindow>()));
  items.push_back(action_item("Open Recent", std::make_unique<OpenRecent>()));
  return items;
}

TEST(MenuTest, CopyingAMenuClonesItsActionsAtEveryDepth) {
  AppMenu inner{"Recent", {}};
  inner.items.push_back(action_item("Open Recent", std::make_unique<OpenRecent>()));
  AppMenu menu{"File", {}};
  menu.items.push_back(action_item("New Window", std::make_unique<NewWindow>()));
  menu.items.push_back({std::move(inner)});

  AppMenu copy = menu;
  const auto& top = std::get<MenuActionItem>(copy.items[0].value);
  const auto& nested = std::get<MenuActionItem>(std::get<AppMenu>(copy.items[1].value).items[0].value);
  EXPECT_EQ(top.name, "New Window");
  EXPECT_EQ(nested.action->type(), type_id<OpenRecent>());
  EXPECT_NE(top.action.get(), std::get<MenuActionItem>(menu.items[0].value).action.get());
}

TEST(MenuTest, DockEntriesComeFromActionItemsOnly) {
  xlog::testing::LogCapture capture("error");
  TestPlatform platform;
  // A separator and a system menu among them are left out; the indices count what is kept.
  std::vector<AppMenuItem> items = dock_items();
  items.insert(items.begin() + 1, {MenuSeparator{}});
  items.insert(items.begin() + 1, {SystemMenu{"Services"}});
  platform.set_dock_menu(std::move(items));
  const auto& entries = platform.dock_menu_items();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "New Window");
  EXPECT_EQ(entries[0].description, "Opens a new window");
  EXPECT_EQ(entries[1].name, "Open Recent");
  EXPECT_EQ(entries[1].description, "Open Recent");
  EXPECT_EQ(entries[1].action->type(), type_id<OpenRecent>());
  EXPECT_EQ(capture.count("Only `MenuItem::Action` is supported for dock menu on Linux."), 2u);
}

TEST(MenuTest, MenusBeforeAnyAreThereAndEmpty) {
  TestPlatform platform;
  auto menus = platform.get_menus();
  ASSERT_TRUE(menus.has_value());
  EXPECT_TRUE(menus->empty());
}

TEST(MenuTest, ADockActionRunsOnALaterTurnWithACopyOfItsAction) {
  xlog::testing::LogCapture capture("error");
  TestPlatform platform;
  platform.set_dock_menu(dock_items());
  std::vector<TypeId> ran;
  platform.on_app_menu_action([&](const Action& action) { ran.push_back(action.type()); });

  platform.perform_dock_menu_action(1);
  EXPECT_TRUE(ran.empty()) << "posted, not run inside the call";
  platform.run_until_parked();
  EXPECT_EQ(ran, std::vector<TypeId>{type_id<OpenRecent>()});

  platform.perform_dock_menu_action(2);
  platform.run_until_parked();
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_EQ(capture.count("Dock menu for index 2 not found"), 1u);
}

TEST(MenuTest, ADockActionWithoutACallbackIsNotLogged) {
  xlog::testing::LogCapture capture("error");
  TestPlatform platform;
  platform.perform_dock_menu_action(7);
  platform.run_until_parked();
  EXPECT_TRUE(capture.lines().empty());
}

TEST(MenuTest, TheCallbackThatRanStaysStoredWhenItReplacedItself) {
  TestPlatform platform;
  platform.set_dock_menu(dock_items());
  std::vector<std::string> calls;
  platform.on_app_menu_action([&](const Action&) {
    calls.push_back("first");
    platform.on_app_menu_action([&](const Action&) { calls.push_back("second"); });
  });
  platform.perform_dock_menu_action(0);
  platform.run_until_parked();
  platform.perform_dock_menu_action(0);
  platform.run_until_parked();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));
}

TEST(MenuTest, AJumpListRefreshKeepsItsEntriesAndReportsNothingRemoved) {
  TestPlatform platform;
  std::vector<RecentEntry> recent{RecentEntry{"/home/a", "/home/b"}, RecentEntry{"/srv"}};
  auto removed = platform.refresh_jump_list(dock_items(), recent);
  EXPECT_TRUE(removed.empty());
  ASSERT_EQ(platform.jump_list_entries().size(), 2u);
  EXPECT_EQ(platform.jump_list_entries()[0][1], "/home/b");
  EXPECT_EQ(platform.dock_menu_items().size(), 2u);
}

TEST(MenuTest, AMenuCommandIsUnavailableWithoutAValidator) {
  TestPlatform platform;
  EXPECT_FALSE(platform.simulate_validate_app_menu_command(NewWindow{}));
  platform.on_validate_app_menu_command([](const Action& a) { return a.type() == type_id<NewWindow>(); });
  EXPECT_TRUE(platform.simulate_validate_app_menu_command(NewWindow{}));
  EXPECT_FALSE(platform.simulate_validate_app_menu_command(OpenRecent{}));
}

}  // namespace
}  // namespace zazi
