#pragma once
// Actions: named, dispatchable command types. Every action type registers itself before main in
// one process-wide, lock-free list (newest first); the ActionManager of each App turns that list
// into look-up tables and stops the program at creation when two registrations share a name or
// an alias.
//
//   struct Quit : zazi::ActionBase<Quit> {};
//   ZAZI_REGISTER_ACTION(Quit, "action::Quit");
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tl/expected.hpp"
#include "xjson/json.h"
#include "zazi/entity/type_id.h"

namespace zazi {

// The two passes of an action or input dispatch: capture from the root down, then bubble back up.
enum class DispatchPhase : std::uint8_t { Bubble = 0, Capture = 1 };

class Action {
 public:
  virtual ~Action() = default;
  virtual std::string_view name() const = 0;
  virtual TypeId type() const = 0;
  virtual std::unique_ptr<Action> boxed_clone() const = 0;
  virtual bool equals(const Action& other) const = 0;
};

template <class T>
struct ActionName;  // specialised by ZAZI_REGISTER_ACTION

// The usual action without data: every instance equals every other.
template <class Derived>
class ActionBase : public Action {
 public:
  std::string_view name() const override { return ActionName<Derived>::value; }
  TypeId type() const override { return type_id<Derived>(); }
  std::unique_ptr<Action> boxed_clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  bool equals(const Action& other) const override { return other.type() == type(); }
};

struct ActionRegistration {
  std::string_view name;
  std::unique_ptr<Action> (*build)(const xjson::Value* data) = nullptr;
  std::optional<xjson::Value> (*json_schema)() = nullptr;
  std::span<const std::string_view> deprecated_aliases;
  TypeId type;
  std::optional<std::string_view> deprecation_message;
  std::optional<std::string_view> documentation;
};

struct ActionRegistrationNode {
  ActionRegistration (*make)();
  ActionRegistrationNode* next = nullptr;
};

// Pushes `node` (which lives for the whole process) at the head of the registration list.
void register_action(ActionRegistrationNode* node) noexcept;
ActionRegistrationNode* action_registrations() noexcept;

class ActionManager {
 public:
  // Walks the list from `head`; fatal on a repeated name or alias.
  explicit ActionManager(const ActionRegistrationNode* head = action_registrations());

  tl::expected<std::unique_ptr<Action>, std::string> build_action(std::string_view name,
                                                                  const xjson::Value* data = nullptr) const;
  std::optional<std::string_view> name_for_type(TypeId type) const;
  const std::vector<std::string_view>& action_names() const noexcept { return name_list_; }
  std::optional<std::string_view> alias_target(std::string_view alias) const;
  std::optional<std::string_view> deprecation_message(std::string_view name) const;
  std::optional<std::string_view> documentation(std::string_view name) const;
  std::optional<xjson::Value> json_schema(std::string_view name) const;

 private:
  struct Builder {
    std::unique_ptr<Action> (*build)(const xjson::Value*);
    std::optional<xjson::Value> (*json_schema)();
  };
  std::unordered_map<std::string_view, Builder> builders_by_name_;
  std::unordered_map<TypeId, std::string_view> names_by_type_;
  std::vector<std::string_view> name_list_;
  std::unordered_map<std::string_view, std::string_view> alias_targets_;
  std::unordered_map<std::string_view, std::string_view> deprecation_texts_;
  std::unordered_map<std::string_view, std::string_view> documentation_texts_;
};

namespace detail {
template <class T>
std::unique_ptr<Action> build_default_action(const xjson::Value*) {
  return std::make_unique<T>();
}
struct ActionRegistrar {
  explicit ActionRegistrar(ActionRegistrationNode* node) noexcept { register_action(node); }
};
}  // namespace detail

}  // namespace zazi

#define ZAZI_ACTION_CONCAT_INNER(a, b) a##b
#define ZAZI_ACTION_CONCAT(a, b) ZAZI_ACTION_CONCAT_INNER(a, b)

// Names an action type and registers it (at namespace scope, outside any namespace).
#define ZAZI_REGISTER_ACTION(TYPE, NAME)                                                               \
  template <>                                                                                          \
  struct zazi::ActionName<TYPE> {                                                                      \
    static constexpr std::string_view value = NAME;                                                    \
  };                                                                                                   \
  static ::zazi::ActionRegistrationNode ZAZI_ACTION_CONCAT(zazi_action_node_, __LINE__){               \
      +[]() -> ::zazi::ActionRegistration {                                                            \
        ::zazi::ActionRegistration r;                                                                  \
        r.name = NAME;                                                                                 \
        r.build = &::zazi::detail::build_default_action<TYPE>;                                         \
        r.type = ::zazi::type_id<TYPE>();                                                              \
        return r;                                                                                      \
      }};                                                                                              \
  static ::zazi::detail::ActionRegistrar ZAZI_ACTION_CONCAT(zazi_action_registrar_, __LINE__) {        \
    &ZAZI_ACTION_CONCAT(zazi_action_node_, __LINE__)                                                   \
  }
