/*
 * Checks the title's display form through a table of cases, then the log text of both conversation
 * types and the blank test.
 */
#include "tovana_ai_chat/xmodels/conversation/conversation.h"

#include <gtest/gtest.h>

namespace tovana_ai_chat {
namespace {

// One title and its expected display form; `name` becomes the test's suffix, so it must be unique
// and made of letters, digits and underscores.
struct ShortenCase {
  const char* name;
  std::string in;
  std::string out;
};

class Shorten : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(Shorten, DisplayForm) { EXPECT_EQ(shorten_conversation_name(GetParam().in), GetParam().out); }

// The character-count case has 25 + 13 + 12 = 50 characters in 62 bytes, so counting bytes would
// cut it. In the last case the 49 x's leave room for one more character: the space and "y" need
// two, so the space alone fills place 50 and the ellipsis follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Shorten,
    ::testing::Values(
        ShortenCase{"line_feed_joins_words", "Rust\nTips", "RustTips"},
        ShortenCase{"runs_of_space_become_one", "  a \t\r b   c  ", "a b c"},
        ShortenCase{"empty", "", ""},
        ShortenCase{"exactly_fifty_kept", std::string(50, 'x'), std::string(50, 'x')},
        ShortenCase{"fifty_one_cut", std::string(51, 'x'), std::string(50, 'x') + "\u2026"},
        ShortenCase{"counts_characters_not_bytes", std::string(25, 'x') + std::string(13, 'y') +
                                                       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                                       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
                    std::string(25, 'x') + std::string(13, 'y') +
                        "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
        ShortenCase{"unicode_space_separates", "a\u3000b\u00a0c", "a b c"},
        ShortenCase{"space_is_fiftieth_character", std::string(49, 'x') + " yz", std::string(49, 'x') + " \u2026"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two types print alike except for their flags: a plain bool in the conversation, an optional
// one in the preview, where an unset flag shows as None.
TEST(DebugForms, ConversationShowsNoThreads) {
  Conversation c;
  c.id = 5;
  c.name = xstd::SharedString("T");
  c.is_temporary = true;
  EXPECT_EQ(debug_string(c), "Conversation { id: 5, name: Some(\"T\"), provider_id: None, is_temporary: true }");
  ConversationPreview p;
  p.id = 5;
  p.is_pinned = true;
  EXPECT_EQ(debug_string(p),
            "Conversation { id: 5, name: None, provider_id: None, is_temporary: None, is_pinned: Some(true) }");
}

}  // namespace
}  // namespace tovana_ai_chat

namespace tovana_ai_chat {
namespace {

TEST(BlankText, UnicodeWhiteSpaceOnly) {
  EXPECT_TRUE(is_blank_text(""));
  EXPECT_TRUE(is_blank_text(" \n\t\r"));
  // These three are multi-byte characters, so a byte-wise ASCII check would not find them blank.
  EXPECT_TRUE(is_blank_text("\u3000\u00a0\u2003"));
  EXPECT_FALSE(is_blank_text("  a "));
  EXPECT_FALSE(is_blank_text("\xc3\xa9"));
}

}  // namespace
}  // namespace tovana_ai_chat
