/*
 * Pins down the text form of keystrokes and the matching rule. Expected and typed keystrokes are
 * mostly built by hand with ks, so the parser is checked against values it did not produce, while
 * bindings go through the parser as they would in use. Round trips through keystroke_text, lone
 * modifiers and hashing are then tested against parsed keystrokes.
 */
#include "zazi/input/keystroke.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zazi {
namespace {

// One letter per flag, in any order; p is the platform modifier, written as cmd, super or win in
// texts. Other letters are ignored.
Modifiers mods(std::string_view flags) {
  Modifiers m;
  for (char c : flags) {
    if (c == 'c') m.control = true;
    if (c == 'a') m.alt = true;
    if (c == 's') m.shift = true;
    if (c == 'p') m.platform = true;
    if (c == 'f') m.function = true;
  }
  return m;
}

Keystroke ks(std::string_view flags, std::string key, std::optional<std::string> key_char = std::nullopt) {
  return Keystroke{mods(flags), std::move(key), std::move(key_char)};
}

struct ParseCase {
  std::string_view text;
  Keystroke expected;
};

// The rows cover modifier words in any order, letter case and repetition, then texts made only of
// modifiers, then dashes and empty keys. "alt-super" shows the fallback: alt comes before platform
// in the parser's choice, so alt becomes the key and platform stays held.
TEST(KeystrokeParse, TextsGiveTheirKeystrokes) {
  const ParseCase cases[] = {
      {"shift-tab", ks("s", "tab")},
      {"ctrl-shift-c", ks("cs", "c")},
      {"shift-ctrl-c", ks("cs", "c")},
      {"secondary-enter", ks("c", "enter")},
      {"CTRL-Enter", ks("c", "enter")},
      {"Ctrl-Alt-Shift-Super-Fn-x", ks("caspf", "x")},
      {"fn-super-shift-alt-ctrl-x", ks("caspf", "x")},
      {"cmd-c", ks("p", "c")},
      {"win-c", ks("p", "c")},
      {"ctrl-ctrl-a", ks("c", "a")},
      {"A", ks("s", "a")},
      {"ctrl-A", ks("cs", "a")},
      {"Tab", ks("", "tab")},
      {"a->A", ks("", "a", "A")},
      {"Q->x", ks("", "Q", "x")},
      {"alt-e->\u20ac", ks("a", "e", "\u20ac")},
      {"ctrl", ks("", "control")},
      {"control", ks("", "control")},
      {"ctrl-shift", ks("c", "shift")},
      {"shift-ctrl", ks("c", "shift")},
      {"alt-super", ks("p", "alt")},
      {"fn", ks("", "function")},
      {"super", ks("", "platform")},
      {"-", ks("", "-")},
      {"ctrl--", ks("c", "-")},
      {"ctrl-", ks("c", "")},
      {"", ks("", "")},
      {"!", ks("", "!")},
      {"\u00c4", ks("", "\u00c4")},  // only ASCII capitals are lowered
      // The key names the X11 platform produces.
      {"backspace", ks("", "backspace")},
      {"pageup", ks("", "pageup")},
      {"shift-pagedown", ks("s", "pagedown")},
      {"escape", ks("", "escape")},
      {"f12", ks("", "f12")},
      {"ctrl-F5", ks("c", "f5")},
      {"space", ks("", "space")},
      {"super-delete", ks("p", "delete")},
  };
  for (const ParseCase& c : cases) {
    auto parsed = keystroke_parse(c.text);
    // Stops the test at the first text that fails, since the next line reads the value.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text << " gave " << debug_string(*parsed);
  }
}

// Each text breaks off at a component that is neither a modifier word nor the last one. "a->"
// leaves a bare ">" with no character after it. "a--b" has an empty component after "a", but the
// text does not end in a dash. "a->b-c" goes on after the produced character, which must come
// last.
TEST(KeystrokeParse, MalformedTextsFailWithTheWholeText) {
  for (std::string_view text : {"a-b", "a-ctrl", "a->", "a--b", "control-a", "option-x", "a->b-c", "a->b-ctrl",
                                "a->b--", "ctrl-->ctrl--", "a->b-"}) {
    auto parsed = keystroke_parse(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error(), InvalidKeystrokeError{std::string(text)});
  }
  EXPECT_EQ(debug_string(keystroke_parse("a-b").error()), "InvalidKeystrokeError { keystroke: \"a-b\" }");
}

TEST(KeystrokeParse, AnEmptyComponentBeforeATrailingDashStopsReadingWithTheDashKey) {
  // Reading stops at once, so the candidate before the dash is dropped and later text is not read.
  EXPECT_EQ(keystroke_parse("ctrl-a-"), ks("c", "-"));
  // Nothing is dropped here: the text splits into "shift" and two empty components, and the first
  // empty one becomes the dash key.
  EXPECT_EQ(keystroke_parse("shift--"), ks("s", "-"));
}

// Texts the parser once took although their keystroke wrote back to a text that did not parse.
TEST(KeystrokeParse, TheReproducersThatDidNotRoundTripAreInvalid) {
  for (const char* name : {"no-round-trip-1.txt", "no-round-trip-2.txt"}) {
    // Opened in binary mode so that the parser gets the exact bytes of the file, line ends
    // included.
    std::ifstream in(std::filesystem::path(TOVANA_SOURCE_DIR) / "tests/fixtures/probe" / name, std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = keystroke_parse(text);
    // The message reads the parsed value, but gtest evaluates it only when the expectation fails,
    // and then there is a value.
    EXPECT_FALSE(parsed.has_value()) << text << " gave " << debug_string(*parsed);
  }
}

// Compares keystrokes and not texts, because the written form may differ from the one read: "ctrl"
// parses to the key "control", is written as "control" and reads back as that same key.
TEST(KeystrokeText, ReadsBackAsTheSameKeystroke) {
  for (std::string_view text : {"shift-tab", "ctrl-shift-c", "A", "a->A", "Q->x", "ctrl", "ctrl-shift", "fn", "-",
                                "ctrl--", "ctrl-", "super-alt-fn-f1", "cmd-c", "!", "ctrl-->x"}) {
    Keystroke k = *keystroke_parse(text);
    std::string shown = keystroke_text(k);
    auto again = keystroke_parse(shown);
    ASSERT_TRUE(again.has_value()) << shown;
    EXPECT_EQ(*again, k) << text << " shown as " << shown;
  }
  // Whatever order or alias was read, the output has one fixed order and spelling, so cmd comes
  // back as super.
  EXPECT_EQ(keystroke_text(*keystroke_parse("shift-ctrl-super-a")), "ctrl-shift-super-a");
  EXPECT_EQ(keystroke_text(*keystroke_parse("cmd-alt-fn-x")), "alt-super-fn-x");
}

// The typed side is a record because it may hold what the parser would not give, such as the key
// "Tab" with its capital.
struct MatchCase {
  Keystroke typed;
  std::string_view binding;
  bool matches;
};

// The euro row matches although ctrl and alt are held, since the produced character alone decides.
// "shift-a" and "A" parse to the same binding, so both match a shifted a. When character and key
// are equal, as in the unshifted a rows, only the exact comparison of key and modifiers counts.
TEST(KeystrokeShouldMatch, TypedCharacterOrExactKeyAndModifiers) {
  const MatchCase cases[] = {
      {ks("s", "1", "!"), "!", true},
      {ks("s", "1", "!"), "shift-1", true},
      {ks("s", "1", "!"), "1", false},
      {ks("s", "1", "!"), "shift-!", false},  // a produced character matches only without modifiers
      {ks("ca", "e", "\u20ac"), "\u20ac", true},
      {ks("s", "a", "A"), "shift-a", true},
      {ks("s", "a", "A"), "A", true},
      {ks("s", "a", "A"), "a", false},
      {ks("", "a", "a"), "a", true},
      {ks("", "a", "a"), "shift-a", false},
      {ks("s", "7", "/"), "/", true},
      {ks("s", "7", "/"), "shift-7", true},
      {ks("s", "7", "/"), "shift-/", false},
      {ks("c", "c"), "ctrl-c", true},
      {ks("c", "c"), "c", false},
      {ks("", "control"), "ctrl", true},
      {ks("", "Tab"), "tab", false},  // keys compare case-sensitively
  };
  for (const MatchCase& c : cases) {
    Keystroke binding = *keystroke_parse(c.binding);
    EXPECT_EQ(keystroke_should_match(c.typed, binding), c.matches)
        << debug_string(c.typed) << " against " << c.binding;
  }
}

// The binding "a->x" is compared as plain "a". A typed "x" that produces "x" therefore fails: its
// character equals its key, and the exact comparison finds "x" against "a".
TEST(KeystrokeShouldMatch, TheBindingsKeyCharIsNeverConsulted) {
  Keystroke binding = *keystroke_parse("a->x");
  EXPECT_TRUE(keystroke_should_match(ks("", "a"), binding));
  EXPECT_FALSE(keystroke_should_match(ks("", "x", "x"), binding));
  // Order matters: the typed side's key_char counts, the binding side's does not.
  EXPECT_TRUE(keystroke_should_match(binding, ks("", "x")));
  EXPECT_FALSE(keystroke_should_match(ks("", "x"), binding));
}

TEST(LoneModifierKeystroke, NamesTheReleasedModifierAsTheParserDoes) {
  for (std::string_view word : {"shift", "ctrl", "alt", "super", "fn"}) {
    Keystroke parsed = *keystroke_parse(word);
    // The added "-x" supplies a key, so the modifier stays a flag and is not turned into the key.
    // That yields the single held modifier lone_modifier_keystroke requires.
    auto held = keystroke_parse(std::string(word) + "-x")->modifiers;
    EXPECT_EQ(lone_modifier_keystroke(held), parsed) << word;
    EXPECT_EQ(modifiers_count(held), 1u);
  }
}

// Equal keystrokes must hash alike. The two inequalities are not promised by hashing in general;
// they show that modifiers and key_char take part in the result.
TEST(KeystrokeHash, EqualKeystrokesHashAlike) {
  KeystrokeHash h;
  EXPECT_EQ(h(*keystroke_parse("ctrl-shift-c")), h(*keystroke_parse("shift-ctrl-c")));
  EXPECT_NE(h(ks("c", "a")), h(ks("", "a")));
  EXPECT_NE(h(ks("", "a", "A")), h(ks("", "a")));
}

}  // namespace
}  // namespace zazi
