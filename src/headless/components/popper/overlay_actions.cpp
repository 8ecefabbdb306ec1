#include "headless/components/popper/overlay_actions.h"

#include <iterator>

namespace headless {
namespace {

template <class A>
zazi::ActionRegistration registration() {
  zazi::ActionRegistration r;
  r.name = zazi::ActionName<A>::value;
  r.build = &zazi::detail::build_default_action<A>;
  r.type = zazi::type_id<A>();
  return r;
}

zazi::ActionRegistrationNode kNodes[] = {
    {&registration<menu::SelectFirst>},   {&registration<menu::SelectLast>},
    {&registration<menu::SelectNext>},    {&registration<menu::SelectPrevious>},
    {&registration<menu::Cancel>},        {&registration<select::SelectFirst>},
    {&registration<select::SelectLast>},  {&registration<select::SelectNext>},
    {&registration<select::SelectPrevious>}, {&registration<select::Cancel>},
    {&registration<dialog_content::Cancel>}, {&registration<drawer_content::Cancel>},
};

const struct Registrar {
  Registrar() noexcept {
    for (zazi::ActionRegistrationNode& node : kNodes) zazi::register_action(&node);
  }
} kRegistrar;

}  // namespace

std::vector<zazi::KeyBinding> overlay_key_bindings() {
  std::vector<zazi::KeyBinding> b;
  b.push_back(zazi::key_binding_new("up", menu::SelectPrevious{}, "MenuContent"));
  b.push_back(zazi::key_binding_new("down", menu::SelectNext{}, "MenuContent"));
  b.push_back(zazi::key_binding_new("escape", menu::Cancel{}, "MenuContent"));
  b.push_back(zazi::key_binding_new("up", select::SelectPrevious{}, "SelectContent"));
  b.push_back(zazi::key_binding_new("down", select::SelectNext{}, "SelectContent"));
  b.push_back(zazi::key_binding_new("escape", select::Cancel{}, "SelectContent"));
  b.push_back(zazi::key_binding_new("escape", dialog_content::Cancel{}, "DialogContent"));
  b.push_back(zazi::key_binding_new("escape", drawer_content::Cancel{}, "DrawerContent"));
  return b;
}

}  // namespace headless
