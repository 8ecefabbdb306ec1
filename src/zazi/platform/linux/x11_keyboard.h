#pragma once
// X11Keyboard: the core keyboard's keymap (xkbcommon-x11) and the conversion of key events into
// keystrokes: key names of the binding vocabulary, the typed character, modifiers (the platform
// modifier is Super; AltGr, ISO_Level3_Shift, is neither control nor alt) and dead keys through the
// locale's compose table, read when the first key is typed. The keymap is reloaded when the server
// announces a new one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "zazi/platform/input_event.h"
#include "zazi/platform/platform_window.h"

#include <xcb/xcb.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace zazi {

class KeyboardMapper;

// What a key event typed, once the window decided to let text through.
struct TypedText {
  enum class Kind : std::uint8_t { Nothing, Text, DeadKey } kind = Kind::Nothing;
  std::string text;
};

class X11Keyboard {
 public:
  X11Keyboard(xcb_connection_t* connection);
  ~X11Keyboard();
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  bool valid() const { return keymap_ != nullptr; }
  // Reloads the keymap from the server; true when the layout names or the group changed.
  bool reload();
  // Records the group of the latest state; true when it changed.
  bool set_group(std::uint32_t group);
  KeyboardLayoutInfo layout() const;
  // A mapper of the current layout; it keeps describing that layout after a change.
  std::shared_ptr<const KeyboardMapper> mapper() const;
  // The layout codes of the server's rules ("us,de"), one per group.
  void set_layout_codes(std::string codes) { layout_codes_ = std::move(codes); }

  // Modifiers and caps lock for a core state mask (the state field of an X event).
  static Modifiers modifiers_for_mask(std::uint32_t mask);
  static bool caps_lock_for_mask(std::uint32_t mask) { return (mask & 0x2u) != 0; }

  bool is_modifier_key(std::uint32_t keycode) const;
  // The core state after this key event of a modifier key.
  std::uint32_t mask_after(std::uint32_t keycode, std::uint32_t state_mask, bool press) const;
  // The keystroke of a non-modifier key under the event's state; none when the key names nothing.
  std::optional<Keystroke> keystroke(std::uint32_t keycode, std::uint32_t state_mask) const;
  // Feeds a key press to the compose state and says what it types.
  TypedText typed_text(std::uint32_t keycode, std::uint32_t state_mask);
  void reset_compose();

  // The keysym of the key at the event's state (tests and the input method use it).
  std::uint32_t keysym(std::uint32_t keycode, std::uint32_t state_mask) const;

 private:
  void set_scratch(std::uint32_t mask, std::uint32_t group) const;
  std::optional<std::string> level_text(std::uint32_t keycode, std::uint32_t group, std::uint32_t level) const;
  std::optional<std::string> text_with_mask(std::uint32_t keycode, std::uint32_t mask, std::uint32_t group) const;
  std::uint32_t group_of(std::uint32_t state_mask) const;
  void ensure_compose();

  xcb_connection_t* connection_;
  std::int32_t device_id_ = -1;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* scratch_ = nullptr;
  xkb_compose_table* compose_table_ = nullptr;
  xkb_compose_state* compose_ = nullptr;
  bool compose_read_ = false;
  std::string pending_dead_;
  std::uint32_t group_ = 0;
  std::string layout_names_;
  std::string layout_codes_;
};

// The spacing character of a dead keysym ("´" for dead_acute), or none.
std::optional<std::string> dead_key_text(std::uint32_t keysym);
// The binding name of a keysym that names a non-character key ("enter", "f5"), or none.
std::optional<std::string_view> named_key(std::uint32_t keysym);

}  // namespace zazi
