/*
 * Keeps one stack of hitbox ids per group name in an App global, so that the top of a stack is the
 * innermost group being painted. Getting, pushing and popping all reach the stacks through
 * groups(), which creates the global on first use, and a push needs a matching pop for the outer
 * group to show again.
 */
#include "zazi/input/group_hitboxes.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "xstd/fatal.h"
#include "xstd/small_vector.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"

namespace zazi {

struct GroupHitboxes {
  // Together with Equal, transparent hashing lets find take a string_view without building a
  // std::string.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
  };
  // Entries are never removed; a stack may become empty.
  std::unordered_map<std::string, xstd::SmallVector<GroupHitboxId, 1>, Hash, Equal> stacks;
};
struct GroupHitboxesGlobal {
  // shared_ptr does not pass constness on, so a read of the global is enough to change the stacks.
  std::shared_ptr<GroupHitboxes> groups = std::make_shared<GroupHitboxes>();
};

}  // namespace zazi

XSTD_TYPE_NAME(zazi::GroupHitboxesGlobal, "zazi::group_hitboxes::GroupHitboxes");

namespace zazi {

namespace {

// Reached without global_mut, which would notify the global's observers on every paint.
GroupHitboxes& groups(App& app) {
  if (!app.has_global<GroupHitboxesGlobal>()) app.set_global(GroupHitboxesGlobal{});
  return *app.global<GroupHitboxesGlobal>().groups;
}

}  // namespace

std::optional<GroupHitboxId> group_hitboxes_get(App& app, std::string_view name) {
  GroupHitboxes& g = groups(app);
  auto it = g.stacks.find(name);
  // A name never pushed and a stack popped down to empty look the same to the caller.
  if (it == g.stacks.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

void group_hitboxes_push(App& app, const xstd::SharedString& name, GroupHitboxId id) {
  GroupHitboxes& g = groups(app);
  auto it = g.stacks.find(name.view());
  if (it == g.stacks.end()) it = g.stacks.emplace(name.str(), xstd::SmallVector<GroupHitboxId, 1>{}).first;
  it->second.push_back(id);
}

void group_hitboxes_pop(App& app, std::string_view name) {
  GroupHitboxes& g = groups(app);
  auto it = g.stacks.find(name);
  // A stack that emptied keeps its entry, so extra pops pass this check.
  if (it == g.stacks.end()) xstd::fatal("group hitbox popped for a name that was never pushed: " + std::string(name));
  if (!it->second.empty()) it->second.pop_back();
}

}  // namespace zazi
