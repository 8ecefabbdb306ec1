/*
 * Registers the twelve overlay actions through a namespace-scope object and builds the key
 * bindings that trigger them. A binding joins a key, an action and a context name, so one key can
 * mean different actions in different overlays.
 */
#include "headless/components/popper/overlay_actions.h"

#include "headless/action_registration.h"

namespace headless {
namespace {

// Defined ahead of kRegistrar because objects in one source file are initialised in order of
// definition.
zazi::ActionRegistrationNode kNodes[] = {
    {&action_registration<menu::SelectFirst>},   {&action_registration<menu::SelectLast>},
    {&action_registration<menu::SelectNext>},    {&action_registration<menu::SelectPrevious>},
    {&action_registration<menu::Cancel>},        {&action_registration<select::SelectFirst>},
    {&action_registration<select::SelectLast>},  {&action_registration<select::SelectNext>},
    {&action_registration<select::SelectPrevious>}, {&action_registration<select::Cancel>},
    {&action_registration<dialog_content::Cancel>}, {&action_registration<drawer_content::Cancel>},
};

const ActionRegistrar kRegistrar(kNodes);

}  // namespace

// The context must be the name the menu's element is drawn with, "MenuContent" in
// render_menu_content; with another name the keys would not reach its handlers.
std::vector<zazi::KeyBinding> menu_content_key_bindings() {
  std::vector<zazi::KeyBinding> b;
  b.push_back(zazi::key_binding_new("up", menu::SelectPrevious{}, "MenuContent"));
  b.push_back(zazi::key_binding_new("down", menu::SelectNext{}, "MenuContent"));
  b.push_back(zazi::key_binding_new("escape", menu::Cancel{}, "MenuContent"));
  return b;
}

// The same keys as the menu's, but with the select actions, which are separate types, so a menu's
// handlers do not answer them.
std::vector<zazi::KeyBinding> select_content_key_bindings() {
  std::vector<zazi::KeyBinding> b;
  b.push_back(zazi::key_binding_new("up", select::SelectPrevious{}, "SelectContent"));
  b.push_back(zazi::key_binding_new("down", select::SelectNext{}, "SelectContent"));
  b.push_back(zazi::key_binding_new("escape", select::Cancel{}, "SelectContent"));
  return b;
}

zazi::KeyBinding dialog_content_key_binding() {
  return zazi::key_binding_new("escape", dialog_content::Cancel{}, "DialogContent");
}

zazi::KeyBinding drawer_content_key_binding() {
  return zazi::key_binding_new("escape", drawer_content::Cancel{}, "DrawerContent");
}

std::vector<zazi::KeyBinding> overlay_key_bindings() {
  std::vector<zazi::KeyBinding> b = menu_content_key_bindings();
  // The loop keeps the returned vector alive until it ends, so its elements can be moved from.
  for (zazi::KeyBinding& k : select_content_key_bindings()) b.push_back(std::move(k));
  b.push_back(dialog_content_key_binding());
  b.push_back(drawer_content_key_binding());
  return b;
}

}  // namespace headless
