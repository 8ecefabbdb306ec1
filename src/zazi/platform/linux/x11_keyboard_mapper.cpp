#include "zazi/platform/linux/x11_keyboard_mapper.h"

#include <array>
#include <memory>
#include <string_view>

#include "xlog/log.h"
#include "xstd/str.h"
#include "zazi/platform/linux/x11_keyboard.h"

#include <xkbcommon/xkbcommon.h>

namespace zazi {

namespace {

constexpr const char* kTarget = "zazi::platform::linux::keyboard";

// The non-letter character keys, by position. Later ones win when two type the same character,
// so the digits, which every layout keeps in one row, decide last.
constexpr std::array<std::string_view, 23> kCandidateKeys{
    "TLDE", "AE11", "AE12", "AD11", "BKSL", "AD12", "AC10", "AC11", "AB08", "AB09", "AB10", "LSGT",
    "AB11", "AE10", "AE01", "AE02", "AE03", "AE04", "AE05", "AE06", "AE07", "AE08", "AE09"};

struct UsPosition {
  char unshifted;
  char shifted;
  std::string_view key;
};
constexpr std::array<UsPosition, 21> kUsPositions{{
    {'`', '~', "TLDE"},  {'1', '!', "AE01"}, {'2', '@', "AE02"},  {'3', '#', "AE03"}, {'4', '$', "AE04"},
    {'5', '%', "AE05"},  {'6', '^', "AE06"}, {'7', '&', "AE07"},  {'8', '*', "AE08"}, {'9', '(', "AE09"},
    {'0', ')', "AE10"},  {'-', '_', "AE11"}, {'=', '+', "AE12"},  {'[', '{', "AD11"}, {']', '}', "AD12"},
    {'\\', '|', "BKSL"}, {';', ':', "AC10"}, {'\'', '"', "AC11"}, {',', '<', "AB08"}, {'.', '>', "AB09"},
    {'/', '?', "AB10"},
}};

// U+0000..U+001F and U+007F..U+009F.
bool starts_with_control(std::string_view text) {
  auto c = static_cast<unsigned char>(text[0]);
  if (c < 0x20 || c == 0x7f) return true;
  return c == 0xc2 && text.size() > 1 && static_cast<unsigned char>(text[1]) < 0xa0;
}

struct StateDeleter {
  void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
using StatePtr = std::unique_ptr<xkb_state, StateDeleter>;

std::optional<std::string> char_with_state(xkb_state* state, xkb_keymap* keymap, std::uint32_t group,
                                           std::uint32_t keycode, bool control, bool shift, bool alt) {
  auto bit = [keymap](const char* name) -> xkb_mod_mask_t {
    xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << index;
  };
  xkb_mod_mask_t held = (control ? bit(XKB_MOD_NAME_CTRL) : 0) | (shift ? bit(XKB_MOD_NAME_SHIFT) : 0) |
                        (alt ? bit(XKB_MOD_NAME_ALT) : 0);
  xkb_state_update_mask(state, held, 0, 0, 0, 0, group);
  xkb_keysym_t sym = xkb_state_key_get_one_sym(state, keycode);
  // A dead key answers its own character, whatever it is.
  if (auto dead = dead_key_text(sym)) return dead;
  char buffer[64] = {};
  int n = xkb_state_key_get_utf8(state, keycode, buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
  std::string text(buffer, static_cast<std::size_t>(n));
  if (starts_with_control(text)) return std::nullopt;
  return text;
}

KeybindingKeystroke unchanged(Keystroke keystroke) {
  Modifiers modifiers = keystroke.modifiers;
  std::string key = keystroke.key;
  return KeybindingKeystroke{std::move(keystroke), modifiers, std::move(key)};
}

}  // namespace

std::optional<std::string> key_for_keycode(xkb_keymap* keymap, std::uint32_t group, std::uint32_t keycode) {
  if (keymap == nullptr) return std::nullopt;
  const xkb_keysym_t* syms = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap, keycode, group, 0, &syms) < 1) return std::nullopt;
  if (auto dead = dead_key_text(syms[0])) return dead;
  char buffer[16] = {};
  int n = xkb_keysym_to_utf8(syms[0], buffer, sizeof buffer);
  if (n <= 1) return std::nullopt;
  std::string text(buffer, static_cast<std::size_t>(n - 1));
  if (starts_with_control(text)) return std::nullopt;
  if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::optional<std::string> char_for_keycode(xkb_keymap* keymap, std::uint32_t group, std::uint32_t keycode,
                                            bool control, bool shift, bool alt) {
  if (keymap == nullptr) return std::nullopt;
  StatePtr state(xkb_state_new(keymap));
  if (!state) return std::nullopt;
  return char_with_state(state.get(), keymap, group, keycode, control, shift, alt);
}

XkbKeyboardMapper::XkbKeyboardMapper(xkb_keymap* keymap, std::uint32_t group) {
  if (keymap == nullptr) return;
  StatePtr state(xkb_state_new(keymap));
  if (!state) return;
  for (std::string_view name : kCandidateKeys) {
    xkb_keycode_t keycode = xkb_keymap_key_by_name(keymap, std::string(name).c_str());
    if (keycode == XKB_KEYCODE_INVALID) continue;
    if (auto k = key_for_keycode(keymap, group, keycode)) {
      by_char_[*k] = {keycode, false};
      unshifted_[keycode] = std::move(*k);
    }
    if (auto t = char_with_state(state.get(), keymap, group, keycode, false, true, false)) {
      by_char_[*t] = {keycode, true};
      shifted_[keycode] = std::move(*t);
    }
  }
  for (const auto& p : kUsPositions) {
    xkb_keycode_t keycode = xkb_keymap_key_by_name(keymap, std::string(p.key).c_str());
    if (keycode == XKB_KEYCODE_INVALID) continue;
    us_positions_[p.unshifted] = {keycode, false};
    us_positions_[p.shifted] = {keycode, true};
  }
}

KeybindingKeystroke XkbKeyboardMapper::map_keystroke(Keystroke keystroke, bool use_key_equivalents) const {
  KeyOfChar found;
  if (use_key_equivalents) {
    if (keystroke.key.size() != 1) return unchanged(std::move(keystroke));
    auto it = us_positions_.find(keystroke.key[0]);
    if (it == us_positions_.end()) return unchanged(std::move(keystroke));
    found = it->second;
  } else {
    auto it = by_char_.find(keystroke.key);
    if (it == by_char_.end()) return unchanged(std::move(keystroke));
    found = it->second;
  }
  bool held = keystroke.modifiers.shift;
  if (found.shifted && held) {
    XLOG_WARN(kTarget, xstd::str("Keystroke '", keystroke.key, "' has both shift and a shifted key, this is likely a bug"));
  }
  keystroke.modifiers.shift = false;
  auto display = unshifted_.find(found.keycode);
  if (display == unshifted_.end()) {
    XLOG_ERROR(kTarget, xstd::str("Failed to map key equivalent '", debug_string(keystroke), "' to a valid key"));
    return unchanged(std::move(keystroke));
  }
  bool shift = found.shifted || held;
  std::string key;
  if (shift) {
    auto shifted = shifted_.find(found.keycode);
    if (shifted == shifted_.end()) {
      XLOG_ERROR(kTarget, xstd::str("Failed to map keystroke ", debug_string(keystroke), " with virtual key '",
                                    found.keycode, "' to a shifted key"));
      return unchanged(std::move(keystroke));
    }
    key = shifted->second;
  } else {
    key = display->second;
  }
  keystroke.key = std::move(key);
  Modifiers display_modifiers = keystroke.modifiers;
  display_modifiers.shift = shift;
  return KeybindingKeystroke{std::move(keystroke), display_modifiers, display->second};
}

}  // namespace zazi
