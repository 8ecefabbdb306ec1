#include "zazi/input/app_menu.h"

#include <gtest/gtest.h>

#include "zazi/app/test_app.h"

namespace app_menu_test {
struct About : zazi::ActionBase<About> {};
}  // namespace app_menu_test
ZAZI_REGISTER_ACTION(app_menu_test::About, "app_menu_test::About");

namespace zazi {
namespace {

// The platform keeps its own copy: changing the menus given does not change what it answers.
TEST(AppMenuTest, ThePlatformAnswersACopyOfTheMenusLastSet) {
  TestApp t;
  t.update([](App& app) {
    AppMenu help{"Help", {}};
    help.items.push_back({MenuActionItem("About", std::make_unique<app_menu_test::About>())});
    help.items.push_back({MenuSeparator{}});
    std::vector<AppMenu> menus{help};
    set_menus(app, menus);
    menus[0].items.clear();
    auto kept = get_menus(app);
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ((*kept)[0].name, "Help");
    ASSERT_EQ((*kept)[0].items.size(), 2u);
    EXPECT_EQ(std::get<MenuActionItem>((*kept)[0].items[0].value).action->type(), type_id<app_menu_test::About>());
    set_menus(app, {});
    EXPECT_TRUE(get_menus(app)->empty());
  });
}

}  // namespace
}  // namespace zazi
