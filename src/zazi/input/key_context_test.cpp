/*
 * Checks context parsing through the debug form of the entries, then the lookups and the rule for
 * repeated keys on contexts built by parsing or by hand.
 */
#include "zazi/input/key_context.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

struct Case {
  std::string_view text;
  std::string_view entries;  // debug form
};

// "a=b=c" shows that a value ends at the next "=": the first round takes a=b, and the second
// starts at "=c" with an empty key. The wide, no-break and line separator spaces part entries just
// as a blank does, and bytes that are not valid UTF-8 are stepped over.
TEST(KeyContextParse, TextsGiveTheirEntries) {
  const Case cases[] = {
      {"", "[]"},
      {" \t\u3000 ", "[]"},
      {"ConversationInput", "[ConversationInput]"},
      {"a b=c", "[a, b=c]"},
      {" a   b = c ", "[a, b=c]"},
      {"a\u00a0b\u2028c", "[a, b, c]"},
      {"a a=x", "[a]"},
      {"x=1 x=2", "[x=1]"},
      {"a a", "[a]"},
      {"mode=", "[mode=]"},
      {"=v", "[=v]"},
      {"a=b=c", "[a=b, =c]"},
      {"text-input_2 \u00c4rger \u0661\u0662", "[text-input_2, \u00c4rger, \u0661\u0662]"},
      // Characters that cannot start an entry are stepped over, so the parse always ends.
      {"!", "[]"},
      {"a!b", "[a, b]"},
      {"a . b", "[a, b]"},
      {"x=!", "[x=]"},
      {"a:b>c", "[a, b, c]"},
      {"\xff\xfe a", "[a]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(debug_string(key_context_parse(c.text)), c.entries) << c.text;
  }
}

TEST(KeyContext, LookupsTellIdentifiersEmptyValuesAndMissingKeys) {
  KeyContext context = key_context_parse("TextInput kind=full mode=");
  // Turns the value into a std::string for comparison while keeping none distinct from an empty
  // text; that difference is what separates "TextInput" from "mode=".
  auto value = [&](std::string_view key) -> std::optional<std::string> {
    auto v = context.get(key);
    if (!v) return std::nullopt;
    return v->str();
  };
  EXPECT_TRUE(context.contains("TextInput"));
  EXPECT_EQ(value("TextInput"), std::nullopt);
  EXPECT_TRUE(context.contains("mode"));
  EXPECT_EQ(value("mode"), "");
  EXPECT_EQ(value("kind"), "full");
  EXPECT_FALSE(context.contains("Kind"));  // case-sensitive
  EXPECT_EQ(value("missing"), std::nullopt);
}

TEST(KeyContext, AValueIsTakenAcrossTheWhitespaceAfterTheEqualsSign) {
  // "mode= kind=full": the value of mode is kind, and "=full" is an entry with an empty key.
  EXPECT_EQ(debug_string(key_context_parse("mode= kind=full")), "[mode=kind, =full]");
}

// The rule holds in both directions: set gives no value to the identifier a, and add does not
// clear the value of b.
TEST(KeyContext, TheFirstEntryOfAKeyStays) {
  KeyContext context;
  context.add("a");
  context.set("a", xstd::SharedString("x"));
  context.set("b", xstd::SharedString("1"));
  context.set("b", xstd::SharedString("2"));
  context.add("b");
  EXPECT_EQ(debug_string(context), "[a, b=1]");
}

}  // namespace
}  // namespace zazi
