/*
 * Builds key bindings from text, stores them in the App's shared keymap and chooses the ones that
 * typed keystrokes trigger on a context stack. Bindings made by key_binding_new pass through
 * key_binding_load and reach the keymap through bind_keys, which also refreshes the windows. A
 * binding's position in the list serves as its age: the action index, the ranking and the pending
 * test all rely on bindings being appended and never moved or removed.
 */
#include "zazi/input/keymap.h"

#include <algorithm>
#include <unordered_set>

#include "xstd/fatal.h"
#include "zazi/app/app.h"
#include "zazi/input/context_text.h"

namespace {

template <class A>
zazi::ActionRegistration registration() {
  zazi::ActionRegistration r;
  r.name = zazi::ActionName<A>::value;
  r.build = &zazi::detail::build_default_action<A>;
  r.type = zazi::type_id<A>();
  return r;
}

// Here rather than beside the types: whatever links a keymap links this file, so the actions are
// always registered.
zazi::ActionRegistrationNode no_action_node{&registration<zazi::NoAction>};
zazi::ActionRegistrationNode tab_node{&registration<zazi::focus_tab::Tab>};
zazi::ActionRegistrationNode shift_tab_node{&registration<zazi::focus_tab::ShiftTab>};
// The registrars follow the nodes whose addresses they take, because dynamic initialization within
// one source file runs in order of definition.
zazi::detail::ActionRegistrar no_action_registrar{&no_action_node};
zazi::detail::ActionRegistrar tab_registrar{&tab_node};
zazi::detail::ActionRegistrar shift_tab_registrar{&shift_tab_node};

}  // namespace

namespace zazi {

namespace {

class IdentityKeyboardMapper final : public KeyboardMapper {
 public:
  KeybindingKeystroke map_keystroke(Keystroke keystroke, bool) const override {
    // The display parts are copied first, since the return statement moves the keystroke into the
    // result.
    Modifiers modifiers = keystroke.modifiers;
    std::string key = keystroke.key;
    return KeybindingKeystroke{std::move(keystroke), modifiers, std::move(key)};
  }
  const std::unordered_map<std::string, std::string>* key_equivalents() const override { return nullptr; }
};

// Hashes only the keystrokes, while equality also compares the display fields. Equal sequences
// still hash alike; those that differ only in display merely share a bucket.
struct SequenceHash {
  std::size_t operator()(const BindingKeystrokes* s) const noexcept {
    std::size_t h = s->size();
    for (const KeybindingKeystroke& k : *s) h = h * 31 + KeystrokeHash{}(k.keystroke);
    return h;
  }
};
struct SequenceEqual {
  bool operator()(const BindingKeystrokes* a, const BindingKeystrokes* b) const noexcept { return *a == *b; }
};

bool is_no_action(const KeyBinding& b) noexcept { return b.action().type() == type_id<NoAction>(); }

}  // namespace

struct KeymapGlobal {
  SharedKeymap keymap = std::make_shared<xstd::RefCell<Keymap>>();
};

}  // namespace zazi

XSTD_TYPE_NAME(zazi::KeymapGlobal, "zazi::keymap::KeymapGlobal");

namespace zazi {

const KeyboardMapper& identity_keyboard_mapper() {
  static const IdentityKeyboardMapper mapper;
  return mapper;
}

KeyBinding::KeyBinding(BindingKeystrokes keystrokes, std::unique_ptr<Action> action,
                       std::shared_ptr<const KeyBindingContextPredicate> predicate, std::optional<std::uint32_t> meta,
                       std::optional<xstd::SharedString> action_input)
    : keystrokes_(std::move(keystrokes)),
      action_(std::move(action)),
      predicate_(std::move(predicate)),
      meta_(meta),
      action_input_(std::move(action_input)) {
  // action() and the copy constructor dereference the pointer unchecked, so a binding must not
  // start out without an action.
  if (!action_) xstd::fatal("key binding without an action");
}

// The source must not have been moved from, as its action pointer would then be null.
KeyBinding::KeyBinding(const KeyBinding& o)
    : keystrokes_(o.keystrokes_),
      action_(o.action_->boxed_clone()),
      predicate_(o.predicate_),
      meta_(o.meta_),
      action_input_(o.action_input_) {}

KeyBinding& KeyBinding::operator=(const KeyBinding& o) {
  // The copy is complete before this object changes, so a failure while cloning the action leaves
  // it as it was. Assigning from a temporary selects the move assignment, not this operator again.
  if (this != &o) *this = KeyBinding(o);
  return *this;
}

tl::expected<KeyBinding, InvalidKeystrokeError> key_binding_load(
    std::string_view text, std::unique_ptr<Action> action, std::shared_ptr<const KeyBindingContextPredicate> predicate,
    bool use_key_equivalents, std::optional<xstd::SharedString> action_input, const KeyboardMapper& mapper) {
  BindingKeystrokes keystrokes;
  std::string_view rest = context_text::skip_whitespace(text);
  while (!rest.empty()) {
    // Whitespace has just been skipped, so the piece has at least one character and the loop
    // advances. "ctrl-k ctrl-c" gives two pieces and hence a sequence of two keystrokes.
    std::string_view piece = context_text::take_while(rest, [](char32_t c) { return !context_text::is_whitespace(c); });
    auto parsed = keystroke_parse(piece);
    if (!parsed) return tl::unexpected(std::move(parsed.error()));
    keystrokes.push_back(mapper.map_keystroke(std::move(*parsed), use_key_equivalents));
    rest = context_text::skip_whitespace(rest.substr(piece.size()));
  }
  return KeyBinding(std::move(keystrokes), std::move(action), std::move(predicate), std::nullopt,
                    std::move(action_input));
}

// Without a context the predicate stays null, which bindings_for_input treats as holding at the
// full depth of the stack.
KeyBinding key_binding_new(std::string_view keystrokes, std::unique_ptr<Action> action,
                           std::optional<std::string_view> context) {
  std::shared_ptr<const KeyBindingContextPredicate> predicate;
  if (context) {
    auto parsed = key_binding_context_predicate_parse(*context);
    if (!parsed) {
      xstd::fatal("invalid key binding context \"" + std::string(*context) + "\": " + parsed.error().message);
    }
    predicate = std::make_shared<const KeyBindingContextPredicate>(std::move(*parsed));
  }
  auto binding = key_binding_load(keystrokes, std::move(action), std::move(predicate), false, std::nullopt,
                                  identity_keyboard_mapper());
  if (!binding) xstd::fatal("invalid key binding: " + debug_string(binding.error()));
  return std::move(*binding);
}

// The span looks into by_action_, so it must not be kept across add_bindings. An action type
// without bindings gives an empty span.
std::span<const std::size_t> Keymap::binding_indices_for_action(TypeId action) const noexcept {
  auto it = by_action_.find(action);
  if (it == by_action_.end()) return {};
  return {it->second.data(), it->second.size()};
}

void Keymap::add_bindings(std::vector<KeyBinding> bindings) {
  bindings_.reserve(bindings_.size() + bindings.size());
  for (KeyBinding& b : bindings) {
    // Runs before the push, while the size still equals the index the binding is about to get and
    // its action has not been moved away. With 3 bindings stored, the first new one is recorded as
    // index 3.
    by_action_[b.action().type()].push_back(bindings_.size());
    bindings_.push_back(std::move(b));
  }
  ++version_;
}

// Sorts the bindings that fit the input into complete matches and longer candidates, ranks the
// matches, then works out whether a candidate can still be awaited.
BindingsForInput Keymap::bindings_for_input(std::span<const Keystroke> input, ContextStack stack) const {
  struct Match {
    std::size_t depth;
    std::size_t index;
  };
  xstd::SmallVector<Match, 4> matches;
  xstd::SmallVector<std::size_t, 4> pending_candidates;  // newest first

  for (std::size_t i = bindings_.size(); i-- > 0;) {
    const KeyBinding& b = bindings_[i];
    const BindingKeystrokes& keys = b.keystrokes();
    // A binding shorter than the input cannot match; skipping it also keeps keys[j] within range
    // below.
    if (keys.size() < input.size()) continue;
    bool matched = true;
    for (std::size_t j = 0; j < input.size(); ++j) {
      if (!keystroke_should_match(input[j], keys[j].keystroke)) {
        matched = false;
        break;
      }
    }
    if (!matched) continue;
    // The depth costs more than the keystroke test, so it is asked only of bindings that match.
    std::size_t depth = stack.size();
    // On the stack X, Y, Z a binding for "Y" gets depth 2 and one without a predicate gets 3, so
    // the latter ranks first even when it is older.
    if (b.predicate()) {
      auto d = key_binding_context_predicate_depth(*b.predicate(), stack);
      if (!d) continue;
      depth = *d;
    }
    if (keys.size() > input.size()) {
      pending_candidates.push_back(i);
    } else {
      matches.push_back({depth, i});
    }
  }

  // Visited newest first, so a stable sort by depth leaves equal depths newest first.
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.depth > b.depth; });

  BindingsForInput result;
  std::optional<std::size_t> first_appended;
  for (const Match& m : matches) {
    const KeyBinding& b = bindings_[m.index];
    if (is_no_action(b)) {
      // A NoAction with a nonzero meta is passed over without hiding anything; with zero or no
      // meta it ends the list. Ranked matches Tab, NoAction, ShiftTab thus return only Tab.
      if (b.meta().value_or(0) != 0) continue;
      break;
    }
    if (!first_appended) first_appended = m.index;
    result.bindings.push_back(b);
  }

  if (!pending_candidates.empty()) {
    // Holds pointers into bindings_, which stays unchanged during this const call.
    std::unordered_set<const BindingKeystrokes*, SequenceHash, SequenceEqual> sequences;
    // Goes from oldest to newest, so that a NoAction cancels an equal sequence added before it,
    // and a binding added later brings that sequence back.
    for (auto it = pending_candidates.rbegin(); it != pending_candidates.rend(); ++it) {
      // A longer binding older than the best match does not delay it: if the best match has index
      // 5, candidate 3 is ignored and candidate 7 counts. With no match returned, all candidates
      // are weighed.
      if (first_appended && *it < *first_appended) continue;
      const KeyBinding& b = bindings_[*it];
      if (is_no_action(b)) {
        sequences.erase(&b.keystrokes());
      } else {
        sequences.insert(&b.keystrokes());
      }
    }
    result.pending = !sequences.empty();
  }
  return result;
}

// The keymap is created at the first call only; storing a fresh KeymapGlobal again would drop the
// bindings added so far.
const SharedKeymap& app_keymap(App& app) {
  // Read without global_mut: looking the keymap up on every key press must not notify observers.
  if (!app.has_global<KeymapGlobal>()) app.set_global(KeymapGlobal{});
  return app.global<KeymapGlobal>().keymap;
}

void bind_keys(App& app, std::vector<KeyBinding> bindings) {
  {
    // The block ends the mutable borrow before the windows are refreshed, so that a lookup can
    // borrow the keymap from then on.
    auto keymap = app_keymap(app)->borrow_mut();
    keymap->add_bindings(std::move(bindings));
  }
  app.refresh_windows();
}

// These bindings have no context and so rank at full stack depth; a binding for the same key added
// later at that depth comes before them. Each call appends both again.
void focus_tab_init(App& app) {
  std::vector<KeyBinding> bindings;
  bindings.push_back(key_binding_new("tab", focus_tab::Tab{}));
  bindings.push_back(key_binding_new("shift-tab", focus_tab::ShiftTab{}));
  bind_keys(app, std::move(bindings));
}

}  // namespace zazi
