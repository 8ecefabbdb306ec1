/*
 * Turns X key events, given as a keycode plus the core state mask, into binding keystrokes and
 * typed text with the help of xkbcommon. The constructor loads the keymap through reload(), and if
 * that fails the conversions find no keymap and return empty results. Conversions share one xkb
 * state, scratch_, which holds nothing between calls: each one first overwrites its masks from the
 * event's state. Keystrokes leave the compose state alone, whereas typed_text() advances it, so it
 * has to see each key press once and in order. The recorded group_ serves layout() and mapper()
 * only; events carry their own group.
 */
#include "zazi/platform/linux/x11_keyboard.h"

#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "xlog/log.h"
#include "zazi/platform/linux/x11_keyboard_mapper.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace zazi {

namespace {

constexpr const char* kTarget = "zazi::platform::linux::keyboard";

// Bits of the core state mask. kLock and kMod2 are treated as locks throughout: set_scratch()
// enters them as locked, and the release of a key never clears them in mask_after().
constexpr std::uint32_t kShift = 0x1, kLock = 0x2, kControl = 0x4, kMod1 = 0x8, kMod2 = 0x10, kMod4 = 0x40;

struct NamedKey {
  std::uint32_t keysym;
  std::string_view name;
};

// Several keysyms may share one name. Shift+Tab usually arrives as ISO_Left_Tab, and mapping it to
// "tab" lets a binding see the tab key with the shift modifier. The first match wins.
constexpr std::array<NamedKey, 22> kNamedKeys{{
    {XKB_KEY_BackSpace, "backspace"}, {XKB_KEY_Tab, "tab"},        {XKB_KEY_ISO_Left_Tab, "tab"},
    {XKB_KEY_Return, "enter"},        {XKB_KEY_KP_Enter, "enter"}, {XKB_KEY_Escape, "escape"},
    {XKB_KEY_space, "space"},         {XKB_KEY_Prior, "pageup"},   {XKB_KEY_Next, "pagedown"},
    {XKB_KEY_End, "end"},             {XKB_KEY_Home, "home"},      {XKB_KEY_Left, "left"},
    {XKB_KEY_Up, "up"},               {XKB_KEY_Right, "right"},    {XKB_KEY_Down, "down"},
    {XKB_KEY_Insert, "insert"},       {XKB_KEY_Delete, "delete"},  {XKB_KEY_Menu, "menu"},
    {XKB_KEY_KP_Delete, "delete"},    {XKB_KEY_KP_Insert, "insert"}, {XKB_KEY_XF86Back, "back"},
    {XKB_KEY_XF86Forward, "forward"},
}};

// The function keys are named by number.
constexpr std::array<std::string_view, 24> kFunctionKeys{
    "f1",  "f2",  "f3",  "f4",  "f5",  "f6",  "f7",  "f8",  "f9",  "f10", "f11", "f12",
    "f13", "f14", "f15", "f16", "f17", "f18", "f19", "f20", "f21", "f22", "f23", "f24"};

struct DeadKey {
  std::uint32_t keysym;
  std::string_view text;
};

// xkbcommon has no UTF-8 text for dead keysyms, so the character to show while one is pending
// comes from this table. A dead keysym that is not listed is treated by the code below as an
// ordinary key without text.
constexpr std::array<DeadKey, 14> kDeadKeys{{
    {XKB_KEY_dead_grave, "`"},     {XKB_KEY_dead_acute, "\u00b4"},      {XKB_KEY_dead_circumflex, "^"},
    {XKB_KEY_dead_tilde, "~"},     {XKB_KEY_dead_macron, "\u00af"},     {XKB_KEY_dead_breve, "\u02d8"},
    {XKB_KEY_dead_abovedot, "\u02d9"}, {XKB_KEY_dead_diaeresis, "\u00a8"}, {XKB_KEY_dead_abovering, "\u00b0"},
    {XKB_KEY_dead_doubleacute, "\u02dd"}, {XKB_KEY_dead_caron, "\u02c7"}, {XKB_KEY_dead_cedilla, "\u00b8"},
    {XKB_KEY_dead_ogonek, "\u02db"}, {XKB_KEY_dead_iota, "\u037a"},
}};

// The keys whose shifted character is reported as the key itself (digits and punctuation), by
// their position on the keyboard.
constexpr std::array<std::string_view, 21> kShiftConsumingKeys{
    "TLDE", "AE01", "AE02", "AE03", "AE04", "AE05", "AE06", "AE07", "AE08", "AE09", "AE10",
    "AE11", "AE12", "AD11", "AD12", "BKSL", "AC10", "AC11", "AB08", "AB09", "AB10"};
constexpr std::array<std::string_view, 2> kMoreShiftConsumingKeys{"LSGT", "AB11"};

// Judges by the first character only, and counts empty text as control text. Ctrl+A yields 0x01
// and is dropped, while a no-break space (C2 A0) lies just above the C1 range and passes.
bool is_control_text(std::string_view text) {
  if (text.empty()) return true;
  auto c = static_cast<unsigned char>(text[0]);
  if (c < 0x20 || c == 0x7f) return true;
  // U+0080..U+009F in UTF-8: C2 80..C2 9F.
  return c == 0xc2 && text.size() > 1 && static_cast<unsigned char>(text[1]) < 0xa0;
}

std::optional<std::string> keysym_text(xkb_keysym_t sym) {
  if (auto dead = dead_key_text(sym)) return dead;
  char buffer[16] = {};
  int n = xkb_keysym_to_utf8(sym, buffer, sizeof buffer);
  // The returned length includes the terminating NUL, so 1 means empty text; 0 means the keysym
  // has no character and a negative value that the buffer was too small.
  if (n <= 1) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n - 1));
}

// The locks and the level shifts count as modifiers here too, although they set none of the flags
// in Modifiers.
bool is_modifier_keysym(xkb_keysym_t sym) {
  switch (sym) {
    case XKB_KEY_Shift_L: case XKB_KEY_Shift_R: case XKB_KEY_Control_L: case XKB_KEY_Control_R:
    case XKB_KEY_Alt_L: case XKB_KEY_Alt_R: case XKB_KEY_Meta_L: case XKB_KEY_Meta_R:
    case XKB_KEY_Super_L: case XKB_KEY_Super_R: case XKB_KEY_Hyper_L: case XKB_KEY_Hyper_R:
    case XKB_KEY_ISO_Level3_Shift: case XKB_KEY_ISO_Level5_Shift: case XKB_KEY_Mode_switch:
    case XKB_KEY_Caps_Lock: case XKB_KEY_Num_Lock: case XKB_KEY_Shift_Lock: case XKB_KEY_ISO_Level3_Latch:
      return true;
    default:
      return false;
  }
}

// Tries the variables in the order in which the locale system ranks them; an empty one counts as
// unset, and one whose locale has no table gives way to the next. The caller owns the returned
// reference.
xkb_compose_table* compose_table_for_locale(xkb_context* context) {
  const char* candidates[] = {std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")};
  for (const char* locale : candidates) {
    if (locale == nullptr || *locale == '\0') continue;
    if (auto* table = xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS)) return table;
  }
  // A plain "C" environment still gets the dead keys of the common UTF-8 table.
  for (const char* locale : {"C.UTF-8", "en_US.UTF-8"}) {
    if (auto* table = xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS)) return table;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> dead_key_text(std::uint32_t keysym) {
  for (const auto& d : kDeadKeys) {
    if (d.keysym == keysym) return std::string(d.text);
  }
  return std::nullopt;
}

std::optional<std::string_view> named_key(std::uint32_t keysym) {
  for (const auto& k : kNamedKeys) {
    if (k.keysym == keysym) return k.name;
  }
  // The function keysyms are consecutive, so the distance from F1 is the index: F5 is 4 past F1
  // and gives "f5".
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) return kFunctionKeys[keysym - XKB_KEY_F1];
  return std::nullopt;
}

// Each early return leaves keymap_ null, which is what valid() reports and what the public
// conversions check before they touch scratch_.
X11Keyboard::X11Keyboard(xcb_connection_t* connection) : connection_(connection) {
  if (!xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
    XLOG_ERROR(kTarget, "the X server has no XKB extension; keyboard input is off");
    return;
  }
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  device_id_ = xkb_x11_get_core_keyboard_device_id(connection_);
  if (context_ == nullptr || device_id_ < 0) {
    XLOG_ERROR(kTarget, "unable to find the core keyboard");
    return;
  }
  reload();
}

void X11Keyboard::ensure_compose() {
  // Read on the first key typed rather than at start: parsing a UTF-8 locale's table costs more
  // than the rest of the keyboard's setup, and a window that is only looked at never needs it.
  if (compose_read_ || context_ == nullptr) return;
  // Set before the attempt, so a locale without any table is not searched for again at every key.
  // compose_ then stays null and typed_text() works without sequences.
  compose_read_ = true;
  compose_table_ = compose_table_for_locale(context_);
  if (compose_table_ != nullptr) compose_ = xkb_compose_state_new(compose_table_, XKB_COMPOSE_STATE_NO_FLAGS);
}

X11Keyboard::~X11Keyboard() {
  if (compose_) xkb_compose_state_unref(compose_);
  if (compose_table_) xkb_compose_table_unref(compose_table_);
  if (scratch_) xkb_state_unref(scratch_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (context_) xkb_context_unref(context_);
}

// Fetches the new keymap before letting go of the old one, so a failed read leaves the keyboard
// working as before. The first successful load reports a change, because layout_names_ starts out
// empty.
bool X11Keyboard::reload() {
  if (context_ == nullptr) return false;
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_, connection_, device_id_, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) {
    XLOG_ERROR(kTarget, "unable to read the keyboard map; keeping the previous one");
    return false;
  }
  xkb_state* state = xkb_x11_state_new_from_device(keymap, connection_, device_id_);
  if (scratch_) xkb_state_unref(scratch_);
  if (keymap_) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  // Without the device's current state a fresh one serves as well for conversions, since they
  // overwrite it; only the group read next then starts from the first layout.
  scratch_ = state != nullptr ? state : xkb_state_new(keymap);
  std::uint32_t group = xkb_state_serialize_layout(scratch_, XKB_STATE_LAYOUT_EFFECTIVE);
  std::string names;
  for (xkb_layout_index_t i = 0; i < xkb_keymap_num_layouts(keymap_); ++i) {
    const char* name = xkb_keymap_layout_get_name(keymap_, i);
    names += name ? name : "";
    // The newline is added for unnamed layouts too, so gaining or losing one still changes the
    // string that is compared.
    names += '\n';
  }
  bool changed = names != layout_names_ || group != group_;
  layout_names_ = std::move(names);
  group_ = group;
  // A half-typed sequence belongs to the keys of the old map and must not combine with a key of
  // the new one.
  reset_compose();
  return changed;
}

bool X11Keyboard::set_group(std::uint32_t group) {
  if (group == group_) return false;
  group_ = group;
  return true;
}

// The id is the entry of layout_codes_ at the position of the group. With "us,de" and group 1 the
// first pass strips "us," and the second finds "de". A list that is too short, or an empty entry,
// leaves "unknown"; the name comes from the keymap independently of that.
KeyboardLayoutInfo X11Keyboard::layout() const {
  if (keymap_ == nullptr) return {"unknown", "unknown"};
  const char* name = xkb_keymap_layout_get_name(keymap_, group_);
  std::string id = "unknown";
  std::string_view codes = layout_codes_;
  for (std::uint32_t i = 0; !codes.empty(); ++i) {
    auto comma = codes.find(',');
    auto code = codes.substr(0, comma);
    if (i == group_ && !code.empty()) {
      id = std::string(code);
      break;
    }
    if (comma == std::string_view::npos) break;
    codes.remove_prefix(comma + 1);
  }
  return {std::move(id), name ? std::string(name) : std::string("unknown")};
}

std::shared_ptr<const KeyboardMapper> X11Keyboard::mapper() const {
  return std::make_shared<const XkbKeyboardMapper>(keymap_, group_);
}

Modifiers X11Keyboard::modifiers_for_mask(std::uint32_t mask) {
  Modifiers m;
  m.control = (mask & kControl) != 0;
  m.alt = (mask & kMod1) != 0;
  m.shift = (mask & kShift) != 0;
  m.platform = (mask & kMod4) != 0;
  return m;
}

// XKB reports the group in bits 13 and 14 of the core state: 0x2001 is group 1 with Shift held.
std::uint32_t X11Keyboard::group_of(std::uint32_t state_mask) const { return (state_mask >> 13) & 0x3u; }

// Replaces all modifier and layout components of scratch_, so nothing of an earlier call shows
// through. For mask 0x13 Shift (0x1) goes in as depressed and 0x12 as locked; bits above the low
// eight are cut off, as the group is passed separately. The method is const although it changes
// what scratch_ points to, so two conversions must not run at the same time.
void X11Keyboard::set_scratch(std::uint32_t mask, std::uint32_t group) const {
  std::uint32_t locked = mask & (kLock | kMod2);
  xkb_state_update_mask(scratch_, (mask & 0xffu) & ~locked, 0, locked, 0, 0, group);
}

// Looks at the first layout's base level, so the answer does not depend on the group or on
// modifiers already held.
bool X11Keyboard::is_modifier_key(std::uint32_t keycode) const {
  if (keymap_ == nullptr) return false;
  const xkb_keysym_t* syms = nullptr;
  int n = xkb_keymap_key_get_syms_by_level(keymap_, keycode, 0, 0, &syms);
  for (int i = 0; i < n; ++i) {
    if (is_modifier_keysym(syms[i])) return true;
  }
  return false;
}

// An X key event carries the state from before the event; this works out the one after it by
// simulating the key. Pressing Shift at 0x10 gives 0x11, releasing it at 0x11 gives 0x10. The bits
// above the low eight, the group among them, pass through unchanged.
std::uint32_t X11Keyboard::mask_after(std::uint32_t keycode, std::uint32_t state_mask, bool press) const {
  if (keymap_ == nullptr) return state_mask;
  std::uint32_t group = group_of(state_mask);
  if (press) {
    set_scratch(state_mask, group);
    xkb_state_update_key(scratch_, keycode, XKB_KEY_DOWN);
    auto mods = xkb_state_serialize_mods(scratch_, XKB_STATE_MODS_EFFECTIVE);
    // The modifiers are read while the key is down. It is then let up again because xkbcommon
    // keeps count of the keys holding a modifier, and overwriting the masks does not undo that
    // count.
    xkb_state_update_key(scratch_, keycode, XKB_KEY_UP);
    return (state_mask & ~0xffu) | (mods & 0xffu);
  }
  // A release takes away what the key alone sets; locks stay.
  xkb_state_update_mask(scratch_, 0, 0, 0, 0, 0, group);
  xkb_state_update_key(scratch_, keycode, XKB_KEY_DOWN);
  auto key_mods = xkb_state_serialize_mods(scratch_, XKB_STATE_MODS_DEPRESSED);
  xkb_state_update_key(scratch_, keycode, XKB_KEY_UP);
  return state_mask & ~(key_mods & 0xffu & ~(kLock | kMod2));
}

std::optional<std::string> X11Keyboard::level_text(std::uint32_t keycode, std::uint32_t group,
                                                   std::uint32_t level) const {
  const xkb_keysym_t* syms = nullptr;
  int n = xkb_keymap_key_get_syms_by_level(keymap_, keycode, group, level, &syms);
  // A level with no symbol, or with several, has no single character to name the key by.
  if (n != 1) return std::nullopt;
  return keysym_text(syms[0]);
}

std::optional<std::string> X11Keyboard::text_with_mask(std::uint32_t keycode, std::uint32_t mask,
                                                       std::uint32_t group) const {
  set_scratch(mask, group);
  xkb_keysym_t sym = xkb_state_key_get_one_sym(scratch_, keycode);
  // Checked before asking for UTF-8, which would come back empty for a dead key.
  if (auto dead = dead_key_text(sym)) return dead;
  char buffer[64] = {};
  int n = xkb_state_key_get_utf8(scratch_, keycode, buffer, sizeof buffer);
  // The length here excludes the NUL and is the full length needed, so a value that reaches the
  // buffer size means the text was cut; it is rejected rather than passed on in part.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
  std::string text(buffer, static_cast<std::size_t>(n));
  if (is_control_text(text)) return std::nullopt;
  return text;
}

std::uint32_t X11Keyboard::keysym(std::uint32_t keycode, std::uint32_t state_mask) const {
  if (keymap_ == nullptr) return 0;
  set_scratch(state_mask, group_of(state_mask));
  return xkb_state_key_get_one_sym(scratch_, keycode);
}

// Named keys are settled first and carry no key_char, the space bar included. Other keys are named
// by their base level in the event's group, so Shift+A is "a" with shift, except for the digit and
// punctuation positions, where the shifted character becomes the name.
std::optional<Keystroke> X11Keyboard::keystroke(std::uint32_t keycode, std::uint32_t state_mask) const {
  if (keymap_ == nullptr) return std::nullopt;
  Keystroke k;
  k.modifiers = modifiers_for_mask(state_mask);
  std::uint32_t group = group_of(state_mask);
  if (auto name = named_key(keysym(keycode, state_mask))) {
    k.key = std::string(*name);
    return k;
  }
  // key_char: what the key types under control, shift, alt and the layout's own level keys.
  k.key_char = text_with_mask(keycode, state_mask & ~kLock, group);

  const char* key_name = xkb_keymap_key_get_name(keymap_, keycode);
  std::string_view position = key_name ? key_name : "";
  auto base = level_text(keycode, group, 0);
  // Position alone does not decide, since layouts put letters on punctuation keys. AC10 types "m"
  // on a French layout, so Shift with it stays "m" plus shift. The test covers ASCII only: a
  // German "ö" on the same key takes two bytes, and Shift turns it into "Ö" without shift.
  bool is_letter_key = base && base->size() == 1 && (*base)[0] >= 'a' && (*base)[0] <= 'z';
  bool shift_consuming = !is_letter_key && (std::find(kShiftConsumingKeys.begin(), kShiftConsumingKeys.end(),
                                                      position) != kShiftConsumingKeys.end() ||
                                            std::find(kMoreShiftConsumingKeys.begin(),
                                                      kMoreShiftConsumingKeys.end(),
                                                      position) != kMoreShiftConsumingKeys.end());
  if (k.modifiers.shift && shift_consuming) {
    // Looked up with Shift as the only modifier, so that Control, which would turn the text into a
    // control character, does not interfere: Ctrl+Shift+1 on a US layout becomes "!" with control.
    auto shifted = text_with_mask(keycode, kShift | (state_mask & (1u << 13 | 1u << 14)), group);
    if (!shifted) return std::nullopt;
    k.modifiers.shift = false;
    k.key = std::move(*shifted);
    return k;
  }
  if (!base) return std::nullopt;
  std::string key = std::move(*base);
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') key[0] = static_cast<char>(key[0] - 'A' + 'a');
  k.key = std::move(key);
  return k;
}

// The keysym goes to the compose state first, and only a key that takes no part in a sequence
// reaches the plain lookup at the end. Modifier keysyms are ignored by the feed, so pressing Shift
// between a dead key and its letter does not break the sequence.
TypedText X11Keyboard::typed_text(std::uint32_t keycode, std::uint32_t state_mask) {
  if (keymap_ == nullptr) return {};
  xkb_keysym_t sym = keysym(keycode, state_mask);
  ensure_compose();
  if (compose_ != nullptr && xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
    switch (xkb_compose_state_get_status(compose_)) {
      case XKB_COMPOSE_COMPOSING: {
        auto dead = dead_key_text(sym);
        if (!dead) return {};
        // Kept so that a cancelled sequence can still type what was shown as pending.
        pending_dead_ += *dead;
        return {TypedText::Kind::DeadKey, *dead};
      }
      case XKB_COMPOSE_COMPOSED: {
        char buffer[64] = {};
        int n = xkb_compose_state_get_utf8(compose_, buffer, sizeof buffer);
        // Only after the text has been copied out, because the reset discards the composed result.
        reset_compose();
        if (n <= 0) return {};
        return {TypedText::Kind::Text, std::string(buffer, static_cast<std::size_t>(n))};
      }
      case XKB_COMPOSE_CANCELLED: {
        // A dead key followed by a key it does not combine with types both.
        std::string text = std::move(pending_dead_);
        // Comes after pending_dead_ has been moved out, since the reset clears it. Acute followed
        // by "x" has "´" in text by now, and the key's own character makes it "´x".
        reset_compose();
        if (auto own = text_with_mask(keycode, state_mask, group_of(state_mask))) {
          if (!dead_key_text(sym)) text += *own;
        }
        return {TypedText::Kind::Text, std::move(text)};
      }
      case XKB_COMPOSE_NOTHING:
      default:
        break;
    }
  }
  // Reached with a dead key when there is no compose table or no sequence starts with it; it is
  // reported as dead but nothing is left pending.
  if (dead_key_text(sym)) return {TypedText::Kind::DeadKey, *dead_key_text(sym)};
  // The full state is used, Caps Lock included, unlike key_char in keystroke(), which leaves that
  // lock out.
  auto text = text_with_mask(keycode, state_mask, group_of(state_mask));
  if (!text) return {};
  return {TypedText::Kind::Text, std::move(*text)};
}

// Clears the remembered dead characters and the xkb sequence together; if only one were cleared, a
// later cancel could type characters from an abandoned sequence.
void X11Keyboard::reset_compose() {
  pending_dead_.clear();
  if (compose_) xkb_compose_state_reset(compose_);
}

}  // namespace zazi
