/*
 * Both calls go straight to the platform; set_menus holds its keymap borrow until the platform has
 * returned.
 */
#include "zazi/input/app_menu.h"

#include "zazi/app/app.h"
#include "zazi/input/keymap.h"

namespace zazi {

void set_menus(App& app, std::vector<AppMenu> menus) {
  auto keymap = app_keymap(app)->borrow();
  app.platform()->set_menus(std::move(menus), *keymap);
}

std::optional<std::vector<AppMenu>> get_menus(App& app) { return app.platform()->get_menus(); }

}  // namespace zazi
