#pragma once
// The actions of the overlay contents and the keys the library binds to them: "up", "down" and
// "escape" in the "MenuContent" and "SelectContent" contexts, "escape" in "DialogContent" and
// "DrawerContent". The first and last entries have actions but no keys.
#include <vector>

#include "headless/action_registration.h"
#include "zazi/action/action.h"
#include "zazi/input/keymap.h"

namespace headless::menu {
struct SelectFirst : zazi::ActionBase<SelectFirst> {};
struct SelectLast : zazi::ActionBase<SelectLast> {};
struct SelectNext : zazi::ActionBase<SelectNext> {};
struct SelectPrevious : zazi::ActionBase<SelectPrevious> {};
struct Cancel : zazi::ActionBase<Cancel> {};
}  // namespace headless::menu

namespace headless::select {
struct SelectFirst : zazi::ActionBase<SelectFirst> {};
struct SelectLast : zazi::ActionBase<SelectLast> {};
struct SelectNext : zazi::ActionBase<SelectNext> {};
struct SelectPrevious : zazi::ActionBase<SelectPrevious> {};
struct Cancel : zazi::ActionBase<Cancel> {};
}  // namespace headless::select

namespace headless::dialog_content {
struct Cancel : zazi::ActionBase<Cancel> {};
}  // namespace headless::dialog_content

namespace headless::drawer_content {
struct Cancel : zazi::ActionBase<Cancel> {};
}  // namespace headless::drawer_content

namespace headless {

// "up", "down" and "escape" in their contexts.
std::vector<zazi::KeyBinding> menu_content_key_bindings();
std::vector<zazi::KeyBinding> select_content_key_bindings();
// "escape".
zazi::KeyBinding dialog_content_key_binding();
zazi::KeyBinding drawer_content_key_binding();
// The eight bindings, menu first, then select, dialog and drawer.
std::vector<zazi::KeyBinding> overlay_key_bindings();

}  // namespace headless

HEADLESS_ACTION_NAME(menu, SelectFirst);
HEADLESS_ACTION_NAME(menu, SelectLast);
HEADLESS_ACTION_NAME(menu, SelectNext);
HEADLESS_ACTION_NAME(menu, SelectPrevious);
HEADLESS_ACTION_NAME(menu, Cancel);
HEADLESS_ACTION_NAME(select, SelectFirst);
HEADLESS_ACTION_NAME(select, SelectLast);
HEADLESS_ACTION_NAME(select, SelectNext);
HEADLESS_ACTION_NAME(select, SelectPrevious);
HEADLESS_ACTION_NAME(select, Cancel);
HEADLESS_ACTION_NAME(dialog_content, Cancel);
HEADLESS_ACTION_NAME(drawer_content, Cancel);
