#pragma once
// Named stacks of hitbox ids, so that an element can style itself by the hover state of the
// nearest enclosing group of a name. Elements push their hitbox under their group name before
// painting their children and pop it after.
#include <cstdint>
#include <optional>
#include <string_view>

#include "xstd/shared_string.h"

namespace zazi {

class App;

using GroupHitboxId = std::uint64_t;  // the window's HitboxId

std::optional<GroupHitboxId> group_hitboxes_get(App& app, std::string_view name);
void group_hitboxes_push(App& app, const xstd::SharedString& name, GroupHitboxId id);
// Popping an empty stack does nothing; a name never pushed is fatal.
void group_hitboxes_pop(App& app, std::string_view name);

}  // namespace zazi
