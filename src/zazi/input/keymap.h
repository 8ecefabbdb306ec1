#pragma once
// Key bindings and the keymap: a binding names a keystroke sequence ("ctrl-k ctrl-c"), an action
// and an optional context predicate; the keymap is the App's one list of them, in order of
// addition (a binding's index is its recency), with an index by action type and a version that
// counts the add operations.
//
// Lookup (keymap.bindings_for_input): only bindings whose predicate holds somewhere on the
// context stack and whose keystrokes match the input remain; the deeper the context, the better;
// at equal depth the later binding wins; a matching no_action::NoAction binding hides everything
// ranked below it. `pending` says a longer binding could still complete the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tl/expected.hpp>

#include "xstd/cell.h"
#include "xstd/shared_string.h"
#include "xstd/small_vector.h"
#include "zazi/action/action.h"
#include "zazi/input/key_binding_context_predicate.h"
#include "zazi/input/keystroke.h"

namespace zazi {

class App;

// Disables the keystrokes it is bound to in its context; nothing handles it.
struct NoAction : ActionBase<NoAction> {};
namespace focus_tab {
// Move the window's focus to the next / previous tab stop.
struct Tab : ActionBase<Tab> {};
struct ShiftTab : ActionBase<ShiftTab> {};
}  // namespace focus_tab

struct KeybindingKeystroke {
  Keystroke keystroke;  // what typed keystrokes are matched against
  Modifiers display_modifiers;
  std::string display_key;
  friend bool operator==(const KeybindingKeystroke&, const KeybindingKeystroke&) = default;
};
using BindingKeystrokes = xstd::SmallVector<KeybindingKeystroke, 2>;

class KeyboardMapper {
 public:
  virtual ~KeyboardMapper() = default;
  virtual KeybindingKeystroke map_keystroke(Keystroke keystroke, bool use_key_equivalents) const = 0;
  // The layout's table of key equivalents; none without one.
  virtual const std::unordered_map<std::string, std::string>* key_equivalents() const = 0;
};
// Keeps the keystroke as parsed and shows it as parsed.
const KeyboardMapper& identity_keyboard_mapper();

class KeyBinding {
 public:
  KeyBinding(BindingKeystrokes keystrokes, std::unique_ptr<Action> action,
             std::shared_ptr<const KeyBindingContextPredicate> predicate, std::optional<std::uint32_t> meta = {},
             std::optional<xstd::SharedString> action_input = {});
  // A copy boxes a new copy of the action and shares the predicate.
  KeyBinding(const KeyBinding& o);
  KeyBinding& operator=(const KeyBinding& o);
  KeyBinding(KeyBinding&&) noexcept = default;
  KeyBinding& operator=(KeyBinding&&) noexcept = default;

  const BindingKeystrokes& keystrokes() const noexcept { return keystrokes_; }
  const Action& action() const noexcept { return *action_; }
  const std::shared_ptr<const KeyBindingContextPredicate>& predicate() const noexcept { return predicate_; }
  std::optional<std::uint32_t> meta() const noexcept { return meta_; }
  const std::optional<xstd::SharedString>& action_input() const noexcept { return action_input_; }
  KeyBinding& set_meta(std::optional<std::uint32_t> meta) noexcept {
    meta_ = meta;
    return *this;
  }

 private:
  BindingKeystrokes keystrokes_;
  std::unique_ptr<Action> action_;
  std::shared_ptr<const KeyBindingContextPredicate> predicate_;
  std::optional<std::uint32_t> meta_;
  std::optional<xstd::SharedString> action_input_;
};

// Splits the text at runs of Unicode whitespace and parses each piece; the first piece that does
// not parse is the error. A text without pieces gives a binding that never matches.
tl::expected<KeyBinding, InvalidKeystrokeError> key_binding_load(
    std::string_view keystrokes, std::unique_ptr<Action> action,
    std::shared_ptr<const KeyBindingContextPredicate> predicate, bool use_key_equivalents,
    std::optional<xstd::SharedString> action_input, const KeyboardMapper& mapper);

// Bindings are built from constant texts: one that does not parse stops the program, reporting
// the error.
KeyBinding key_binding_new(std::string_view keystrokes, std::unique_ptr<Action> action,
                           std::optional<std::string_view> context = std::nullopt);
template <std::derived_from<Action> A>
KeyBinding key_binding_new(std::string_view keystrokes, A action, std::optional<std::string_view> context = std::nullopt) {
  return key_binding_new(keystrokes, std::make_unique<A>(std::move(action)), context);
}

struct BindingsForInput {
  xstd::SmallVector<KeyBinding, 1> bindings;  // best first
  bool pending = false;
};

class Keymap {
 public:
  const std::vector<KeyBinding>& bindings() const noexcept { return bindings_; }
  // The indices of the action type's bindings, oldest first.
  std::span<const std::size_t> binding_indices_for_action(TypeId action) const noexcept;
  std::uint64_t version() const noexcept { return version_; }

  // Appends in order; the version grows by one per call, also for an empty batch.
  void add_bindings(std::vector<KeyBinding> bindings);

  BindingsForInput bindings_for_input(std::span<const Keystroke> input, ContextStack stack) const;

 private:
  std::vector<KeyBinding> bindings_;
  std::unordered_map<TypeId, xstd::SmallVector<std::size_t, 3>> by_action_;
  std::uint64_t version_ = 0;
};

// The App's keymap, shared with every window's dispatch trees: borrowed for reading during one
// lookup, for change while bindings are added.
using SharedKeymap = std::shared_ptr<xstd::RefCell<Keymap>>;
const SharedKeymap& app_keymap(App& app);

// Adds the bindings to the App's keymap, then has every window redraw.
void bind_keys(App& app, std::vector<KeyBinding> bindings);

// Binds "tab" to focus_tab::Tab and "shift-tab" to focus_tab::ShiftTab, without context.
void focus_tab_init(App& app);

}  // namespace zazi

template <>
struct zazi::ActionName<zazi::NoAction> {
  static constexpr std::string_view value = "no_action::NoAction";
};
template <>
struct zazi::ActionName<zazi::focus_tab::Tab> {
  static constexpr std::string_view value = "focus_tab::Tab";
};
template <>
struct zazi::ActionName<zazi::focus_tab::ShiftTab> {
  static constexpr std::string_view value = "focus_tab::ShiftTab";
};
