#pragma once
// Keystrokes as key bindings write them ("shift-tab", "ctrl-k", "a->A") and the rule by which a
// typed keystroke matches one keystroke of a binding. The record itself (Keystroke, Modifiers)
// comes from the platform's input records.
//
//   keystroke_parse("ctrl-shift-c")  -> {control, shift} "c"
//   keystroke_parse("A")             -> {shift} "a"
//   keystroke_parse("a-b")           -> InvalidKeystrokeError { keystroke: "a-b" }
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "zazi/platform/input_event.h"

namespace zazi {

struct InvalidKeystrokeError {
  std::string keystroke;  // the whole text given to the parser
  friend bool operator==(const InvalidKeystrokeError&, const InvalidKeystrokeError&) = default;
};
// InvalidKeystrokeError { keystroke: "a-b" }
std::string debug_string(const InvalidKeystrokeError& e);

tl::expected<Keystroke, InvalidKeystrokeError> keystroke_parse(std::string_view source);

// `typed` is what the user pressed, `binding` one keystroke of a binding; only the typed
// keystroke's key_char is consulted, so the order matters.
bool keystroke_should_match(const Keystroke& typed, const Keystroke& binding) noexcept;

// How many of the five modifiers are held.
std::size_t modifiers_count(const Modifiers& m) noexcept;
inline bool modifiers_none(const Modifiers& m) noexcept { return modifiers_count(m) == 0; }

// The keystroke a lone press and release of one modifier stands for ("shift", "control", "alt",
// "platform", "function", no modifiers); `released` must hold exactly one modifier.
Keystroke lone_modifier_keystroke(const Modifiers& released);

// The text a binding would write for a keystroke: modifier words in the order ctrl, alt, shift,
// super, fn, then the key, then "->" and the key_char when there is one. keystroke_parse of the
// text gives the keystroke back for every keystroke the parser produces.
std::string keystroke_text(const Modifiers& modifiers, std::string_view key,
                           const std::optional<std::string>& key_char = std::nullopt);
inline std::string keystroke_text(const Keystroke& k) { return keystroke_text(k.modifiers, k.key, k.key_char); }

struct KeystrokeHash {
  std::size_t operator()(const Keystroke& k) const noexcept;
};

}  // namespace zazi
