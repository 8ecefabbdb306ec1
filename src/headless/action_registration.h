#pragma once
// The registration record of a payload-less headless action: its name, a build that ignores the
// data it is given, and its type; no schema, aliases, deprecation or documentation. Names are
// "<namespace>::<type>", given to each type (at global scope) by HEADLESS_ACTION_NAME.
#include <cstddef>
#include <string_view>

#include "zazi/action/action.h"

namespace headless {

template <class A>
zazi::ActionRegistration action_registration() {
  zazi::ActionRegistration r;
  r.name = zazi::ActionName<A>::value;
  r.build = &zazi::detail::build_default_action<A>;
  r.type = zazi::type_id<A>();
  return r;
}

// Registers every node of a table that lives for the whole process, at static initialisation.
struct ActionRegistrar {
  template <std::size_t N>
  explicit ActionRegistrar(zazi::ActionRegistrationNode (&nodes)[N]) noexcept {
    for (zazi::ActionRegistrationNode& node : nodes) zazi::register_action(&node);
  }
};

}  // namespace headless

#define HEADLESS_ACTION_NAME(NS, T)                        \
  template <>                                              \
  struct zazi::ActionName<headless::NS::T> {               \
    static constexpr std::string_view value = #NS "::" #T; \
  }
