#include "zazi/platform/linux/x11_keyboard_mapper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "xlog/test_capture.h"

#include <xkbcommon/xkbcommon.h>

namespace zazi {
namespace {

struct KeymapDeleter {
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct ContextDeleter {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapDeleter>;

// Keymaps compiled from the system's layout files, as the X server would build them.
class MapperTest : public ::testing::Test {
 protected:
  KeymapPtr layout(const char* names) {
    xkb_rule_names rules{"evdev", "pc105", names, "", ""};
    KeymapPtr keymap(xkb_keymap_new_from_names(context_.get(), &rules, XKB_KEYMAP_COMPILE_NO_FLAGS));
    EXPECT_NE(keymap, nullptr) << names;
    return keymap;
  }
  KeymapPtr from_text(const char* text) {
    return KeymapPtr(xkb_keymap_new_from_string(context_.get(), text, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS));
  }
  std::unique_ptr<xkb_context, ContextDeleter> context_{xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
};

Modifiers mods(bool control, bool shift) {
  Modifiers m;
  m.control = control;
  m.shift = shift;
  return m;
}

struct MapCase {
  const char* name;
  std::string key;
  Modifiers held;
  bool use_key_equivalents;
  std::string key_out;  // what typed keystrokes are matched against (never with shift)
  std::string display_key;
  Modifiers display_modifiers;
};

void expect_cases(const KeyboardMapper& mapper, const std::vector<MapCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Keystroke in{c.held, c.key, std::nullopt};
    KeybindingKeystroke out = mapper.map_keystroke(in, c.use_key_equivalents);
    // A mapped keystroke never holds shift; one the mapper keeps is as it came.
    bool kept = c.key_out == c.key && c.display_key == c.key && c.display_modifiers == c.held;
    Modifiers inner = c.held;
    if (!kept) inner.shift = false;
    EXPECT_EQ(out.keystroke.key, c.key_out);
    EXPECT_EQ(out.keystroke.modifiers, inner);
    EXPECT_FALSE(out.keystroke.key_char.has_value());
    EXPECT_EQ(out.display_key, c.display_key);
    EXPECT_EQ(out.display_modifiers, c.display_modifiers);
  }
}

TEST_F(MapperTest, UsLayoutMatchesWhatTheKeyTypesAndShowsThePhysicalKey) {
  auto us = layout("us");
  ASSERT_TRUE(us);
  XkbKeyboardMapper mapper(us.get(), 0);
  expect_cases(mapper, {
      {"shift-2 matches @", "2", mods(false, true), false, "@", "2", mods(false, true)},
      {"@ is shown as shift-2", "@", mods(false, false), false, "@", "2", mods(false, true)},
      {"plain digit", "2", mods(true, false), false, "2", "2", mods(true, false)},
      {"punctuation", "/", mods(true, false), false, "/", "/", mods(true, false)},
      {"a letter is kept", "a", mods(true, false), false, "a", "a", mods(true, false)},
      {"a letter is kept with equivalents", "a", mods(true, false), true, "a", "a", mods(true, false)},
      {"a named key is kept", "tab", mods(false, true), true, "tab", "tab", mods(false, true)},
      {"an unknown character is kept", "\u00e9", mods(false, false), false, "\u00e9", "\u00e9", mods(false, false)},
      {"US position of a shifted character", "?", mods(false, false), true, "?", "/", mods(false, true)},
  });
}

TEST_F(MapperTest, GermanLayoutMovesPunctuationToItsKeys) {
  auto de = layout("de");
  ASSERT_TRUE(de);
  XkbKeyboardMapper mapper(de.get(), 0);
  expect_cases(mapper, {
      {"slash is shift-7", "/", mods(true, false), false, "/", "7", mods(true, true)},
      {"shift-2 types a quotation mark", "2", mods(false, true), false, "\"", "2", mods(false, true)},
      {"a dead key stands for its own character", "^", mods(false, false), false, "^", "^", mods(false, false)},
      // @ is AltGr-q: no probed key types it with or without shift.
      {"an AltGr character is kept", "@", mods(true, false), false, "@", "@", mods(true, false)},
      {"the US slash position types minus", "/", mods(true, false), true, "-", "-", mods(true, false)},
      {"the US question mark position", "?", mods(false, false), true, "_", "-", mods(false, true)},
      {"a letter is kept", "z", mods(true, false), false, "z", "z", mods(true, false)},
  });
}

TEST_F(MapperTest, TheActiveGroupDecides) {
  auto both = layout("us,de");
  ASSERT_TRUE(both);
  XkbKeyboardMapper us(both.get(), 0), de(both.get(), 1);
  Keystroke slash{mods(true, false), "/", std::nullopt};
  EXPECT_EQ(us.map_keystroke(slash, false).display_key, "/");
  EXPECT_EQ(de.map_keystroke(slash, false).display_key, "7");
}

TEST_F(MapperTest, ShiftWithAShiftedCharacterWarnsAndMapsAsShiftOfItsKey) {
  auto us = layout("us");
  ASSERT_TRUE(us);
  XkbKeyboardMapper mapper(us.get(), 0);
  xlog::testing::LogCapture log("warn");
  auto out = mapper.map_keystroke(Keystroke{mods(false, true), "@", std::nullopt}, false);
  EXPECT_EQ(out, mapper.map_keystroke(Keystroke{mods(false, true), "2", std::nullopt}, false));
  EXPECT_THAT(log.messages("WARN"),
              ::testing::ElementsAre("Keystroke '@' has both shift and a shifted key, this is likely a bug"));
}

// A key with a character only at its shifted level, and one with no shifted level.
constexpr const char* kLopsidedKeymap = R"(xkb_keymap {
  xkb_keycodes { <AE01> = 10; <AE02> = 11; };
  xkb_types { include "complete" };
  xkb_compat { include "complete" };
  xkb_symbols {
    key <AE01> { type = "TWO_LEVEL", [ 1, NoSymbol ] };
    key <AE02> { type = "TWO_LEVEL", [ NoSymbol, at ] };
  };
};)";

TEST_F(MapperTest, KeysWithoutACharacterAtALevelAreLoggedAndKeptWithoutShift) {
  auto keymap = from_text(kLopsidedKeymap);
  ASSERT_TRUE(keymap);
  XkbKeyboardMapper mapper(keymap.get(), 0);
  xlog::testing::LogCapture log("error");

  auto no_shifted = mapper.map_keystroke(Keystroke{mods(true, true), "1", std::nullopt}, false);
  EXPECT_EQ(no_shifted, (KeybindingKeystroke{Keystroke{mods(true, false), "1", std::nullopt}, mods(true, false), "1"}));
  auto no_unshifted = mapper.map_keystroke(Keystroke{mods(false, false), "@", std::nullopt}, false);
  EXPECT_EQ(no_unshifted, (KeybindingKeystroke{Keystroke{mods(false, false), "@", std::nullopt}, mods(false, false), "@"}));

  auto errors = log.messages("ERROR");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_THAT(errors[0], ::testing::StartsWith("Failed to map keystroke Keystroke { modifiers:"));
  EXPECT_THAT(errors[0], ::testing::EndsWith("key: \"1\", key_char: None } with virtual key '10' to a shifted key"));
  EXPECT_THAT(errors[1], ::testing::StartsWith("Failed to map key equivalent 'Keystroke {"));
  EXPECT_THAT(errors[1], ::testing::EndsWith("' to a valid key"));
}

TEST_F(MapperTest, WithoutAKeymapEveryKeystrokeIsKept) {
  XkbKeyboardMapper mapper(nullptr, 0);
  Keystroke k{mods(false, true), "2", std::nullopt};
  EXPECT_EQ(mapper.map_keystroke(k, false), (KeybindingKeystroke{k, mods(false, true), "2"}));
  EXPECT_EQ(mapper.map_keystroke(k, true), (KeybindingKeystroke{k, mods(false, true), "2"}));
}

struct CharCase {
  const char* name;
  const char* layout;
  const char* key;
  bool control, shift;
  std::optional<std::string> base, with_mods;
};

TEST_F(MapperTest, CharacterQueriesOfAKey) {
  const std::vector<CharCase> cases = {
      {"digit", "us", "AE02", false, true, "2", "@"},
      {"control types a control character", "us", "AD01", true, false, "q", std::nullopt},
      {"a letter is lower case at the base level", "us", "AC01", false, true, "a", "A"},
      {"a dead key answers its spacing character", "de", "TLDE", false, false, "^", "^"},
      {"shifted dead key", "de", "AE12", false, true, "\u00b4", "`"},
      {"a key without a character", "us", "ESC", false, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto keymap = layout(c.layout);
    ASSERT_TRUE(keymap);
    xkb_keycode_t code = xkb_keymap_key_by_name(keymap.get(), c.key);
    ASSERT_NE(code, XKB_KEYCODE_INVALID);
    EXPECT_EQ(key_for_keycode(keymap.get(), 0, code), c.base);
    EXPECT_EQ(char_for_keycode(keymap.get(), 0, code, c.control, c.shift, false), c.with_mods);
  }
}

}  // namespace
}  // namespace zazi
