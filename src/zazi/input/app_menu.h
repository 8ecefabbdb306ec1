#pragma once
// The App's application menus: handed to the platform with the keymap (for their shortcuts), and
// read back as the platform keeps them.
#include <optional>
#include <vector>

#include "zazi/platform/menu.h"

namespace zazi {

class App;

// The keymap is borrowed for reading during the call (a change to it in progress is fatal).
void set_menus(App& app, std::vector<AppMenu> menus);
std::optional<std::vector<AppMenu>> get_menus(App& app);

}  // namespace zazi
