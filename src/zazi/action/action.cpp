#include "zazi/action/action.h"

#include <atomic>

#include "xstd/fatal.h"
#include "xstd/str.h"

namespace zazi {

namespace {
std::atomic<ActionRegistrationNode*>& registration_head() {
  static std::atomic<ActionRegistrationNode*> head{nullptr};
  return head;
}
}  // namespace

void register_action(ActionRegistrationNode* node) noexcept {
  auto& head = registration_head();
  ActionRegistrationNode* current = head.load(std::memory_order_acquire);
  do {
    node->next = current;
  } while (!head.compare_exchange_weak(current, node, std::memory_order_acq_rel, std::memory_order_acquire));
}

ActionRegistrationNode* action_registrations() noexcept {
  return registration_head().load(std::memory_order_acquire);
}

ActionManager::ActionManager(const ActionRegistrationNode* head) {
  for (const ActionRegistrationNode* node = head; node != nullptr; node = node->next) {
    ActionRegistration r = node->make();
    Builder builder{r.build, r.json_schema};
    if (builders_by_name_.contains(r.name)) {
      xstd::fatal(xstd::str("Action with name `", r.name,
                            "` already registered (might be registered in `#[action(deprecated_aliases = [...])]`."));
    }
    builders_by_name_.emplace(r.name, builder);
    for (std::string_view alias : r.deprecated_aliases) {
      if (builders_by_name_.contains(alias)) {
        xstd::fatal(xstd::str("Action with name `", alias, "` already registered. `", alias,
                              "` is specified in `#[action(deprecated_aliases = [...])]` for action `", r.name,
                              "`."));
      }
      builders_by_name_.emplace(alias, builder);
      alias_targets_.emplace(alias, r.name);
      name_list_.push_back(alias);
    }
    names_by_type_[r.type] = r.name;
    name_list_.push_back(r.name);
    if (r.deprecation_message) deprecation_texts_.emplace(r.name, *r.deprecation_message);
    if (r.documentation) documentation_texts_.emplace(r.name, *r.documentation);
  }
}

tl::expected<std::unique_ptr<Action>, std::string> ActionManager::build_action(std::string_view name,
                                                                               const xjson::Value* data) const {
  auto it = builders_by_name_.find(name);
  if (it == builders_by_name_.end()) return tl::unexpected(xstd::str("no action type registered for ", name));
  return it->second.build(data);
}

std::optional<std::string_view> ActionManager::name_for_type(TypeId type) const {
  auto it = names_by_type_.find(type);
  if (it == names_by_type_.end()) return std::nullopt;
  return it->second;
}

namespace {
std::optional<std::string_view> lookup(const std::unordered_map<std::string_view, std::string_view>& m,
                                       std::string_view key) {
  auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  return it->second;
}
}  // namespace

std::optional<std::string_view> ActionManager::alias_target(std::string_view alias) const {
  return lookup(alias_targets_, alias);
}
std::optional<std::string_view> ActionManager::deprecation_message(std::string_view name) const {
  return lookup(deprecation_texts_, name);
}
std::optional<std::string_view> ActionManager::documentation(std::string_view name) const {
  return lookup(documentation_texts_, name);
}
std::optional<xjson::Value> ActionManager::json_schema(std::string_view name) const {
  auto it = builders_by_name_.find(name);
  if (it == builders_by_name_.end() || !it->second.json_schema) return std::nullopt;
  return it->second.json_schema();
}

}  // namespace zazi
