#pragma once
// The keyboard mapper of the layout in use. Key bindings are written with the characters of a US
// keyboard; the mapper finds the key of this layout that types a binding's character and shows the
// binding as that key, with shift when the character needs it ("ctrl-@" on a US layout matches
// what ctrl-shift-2 types and is shown as ctrl-shift-2). With key equivalents the binding names a
// key by where its character sits on a US keyboard, whatever that key types here.
//
// Keys are X keycodes: the layout-independent name of a physical key. Only the non-letter
// character keys are probed: letters keep their bindings on every layout. A mapper is built once
// from the keymap's active group and keeps describing that layout after a change.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "zazi/input/keymap.h"

struct xkb_keymap;

namespace zazi {

// What the key types at the group's base level: letters in lower case, a dead key its spacing
// character; none for a key without a character.
std::optional<std::string> key_for_keycode(xkb_keymap* keymap, std::uint32_t group, std::uint32_t keycode);
// What the key types with the given modifiers held (a dead key its spacing character); none for
// a control character or a key without a character. May be more than one character.
std::optional<std::string> char_for_keycode(xkb_keymap* keymap, std::uint32_t group, std::uint32_t keycode,
                                            bool control, bool shift, bool alt);

class XkbKeyboardMapper final : public KeyboardMapper {
 public:
  // A null keymap gives a mapper that keeps every keystroke as it is.
  XkbKeyboardMapper(xkb_keymap* keymap, std::uint32_t group);

  KeybindingKeystroke map_keystroke(Keystroke keystroke, bool use_key_equivalents) const override;
  // X layouts have no table of key equivalents of their own.
  const std::unordered_map<std::string, std::string>* key_equivalents() const override { return nullptr; }

 private:
  struct KeyOfChar {
    std::uint32_t keycode = 0;
    bool shifted = false;
  };
  std::unordered_map<std::string, KeyOfChar> by_char_;
  std::unordered_map<std::uint32_t, std::string> unshifted_;
  std::unordered_map<std::uint32_t, std::string> shifted_;
  // The US keyboard's characters, each at this keymap's keycode of its US position.
  std::unordered_map<char, KeyOfChar> us_positions_;
};

}  // namespace zazi
