// The composition as an input method server edits it, one level below the X server: the preedit
// callbacks are driven directly and what the window would hear is recorded.
#include "zazi/platform/linux/x11_input_method.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlog/test_capture.h"

namespace zazi {
namespace {

using Kind = PreeditUpdate::Kind;

PreeditUpdate marked(std::string text, std::optional<std::uint32_t> caret) {
  std::optional<Utf16Range> selected;
  if (caret) selected = Utf16Range{*caret, *caret};
  return {Kind::Marked, std::move(text), selected};
}

class PreeditTest : public ::testing::Test {
 protected:
  X11InputContext context_{0, [this](PreeditUpdate u) { heard_.push_back(std::move(u)); }};
  std::vector<PreeditUpdate> heard_;
};

struct Draw {
  std::int64_t caret, first, length;
  std::optional<std::u32string> text;
};

struct DrawCase {
  const char* name;
  std::vector<Draw> draws;
  PreeditUpdate last;
};

TEST_F(PreeditTest, DrawsEditTheCompositionAndTheCaretIsCountedInUtf16) {
  const std::vector<DrawCase> cases = {
      {"first character", {{1, 0, 0, U"\u3131"}}, marked("\u3131", 1)},
      {"the character is replaced", {{1, 0, 0, U"\u3131"}, {1, 0, 1, U"\uac00"}}, marked("\uac00", 1)},
      {"insertion in the middle", {{2, 0, 0, U"ac"}, {2, 1, 0, U"b"}}, marked("abc", 2)},
      // An astral character is two UTF-16 units: the caret after it is at 3, not 2.
      {"astral characters", {{2, 0, 0, U"a\U0001F600b"}}, marked("a\U0001F600b", 3)},
      {"caret before an astral character", {{1, 0, 0, U"\U0001F600\U0001F600"}}, marked("\U0001F600\U0001F600", 2)},
      {"deleting everything leaves no selection", {{2, 0, 0, U"ab"}, {0, 0, 2, std::nullopt}}, marked("", std::nullopt)},
      {"partial deletion", {{3, 0, 0, U"abc"}, {1, 1, 2, std::nullopt}}, marked("a", 1)},
      {"a caret past the end is held at the end", {{9, 0, 0, U"ab"}}, marked("ab", 2)},
      {"a negative caret is held at the start", {{-4, 0, 0, U"ab"}}, marked("ab", 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    context_.preedit_start();
    heard_.clear();
    for (const auto& d : c.draws) context_.preedit_draw(d.caret, d.first, d.length, d.text);
    ASSERT_EQ(heard_.size(), c.draws.size());
    EXPECT_EQ(heard_.back(), c.last);
  }
}

TEST_F(PreeditTest, EditsOutsideTheCompositionAreIgnored) {
  context_.preedit_start();
  context_.preedit_draw(2, 0, 0, U"ab");
  heard_.clear();
  xlog::testing::LogCapture log("warn");
  const std::vector<Draw> bad = {
      {0, 3, 0, U"x"},              // starts past the end
      {0, 1, 5, std::nullopt},      // runs past the end
      {0, -1, 1, U"x"},             // negative start
      {0, 0, -1, U"x"},             // negative length
      {0, 1, INT64_MAX, U"x"},      // a length that would overflow
  };
  for (const auto& d : bad) context_.preedit_draw(d.caret, d.first, d.length, d.text);
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(log.messages("WARN").size(), bad.size());
  EXPECT_EQ(context_.preedit().utf8(), "ab");
}

TEST_F(PreeditTest, CaretMovesReMarkTheText) {
  context_.preedit_start();
  context_.preedit_draw(3, 0, 0, U"\U0001F600xy");
  heard_.clear();
  context_.preedit_caret(1);
  context_.preedit_caret(7);
  EXPECT_THAT(heard_, ::testing::ElementsAre(marked("\U0001F600xy", 2), marked("\U0001F600xy", 4)));
}

TEST_F(PreeditTest, StartAndDone) {
  context_.preedit_start();
  context_.preedit_draw(1, 0, 0, U"a");
  // Done with text left: the composition was cancelled and its marked text goes.
  context_.preedit_done();
  // Done after the text was deleted (a commit follows): nothing more to say.
  context_.preedit_start();
  context_.preedit_draw(1, 0, 0, U"b");
  context_.preedit_draw(0, 0, 1, std::nullopt);
  context_.preedit_done();
  EXPECT_THAT(heard_, ::testing::ElementsAre(marked("a", 1), PreeditUpdate{Kind::Ended, "", std::nullopt},
                                             marked("b", 1), marked("", std::nullopt)));
  EXPECT_TRUE(context_.preedit().empty());
}

TEST(PreeditDecoding, InvalidTextBecomesReplacementCharacters) {
  EXPECT_EQ(decode_preedit_utf8("a\xe3\x84\xb1"), U"a\u3131");
  EXPECT_EQ(decode_preedit_utf8("a\xff" "b"), U"a\ufffdb");
  EXPECT_EQ(decode_preedit_utf8("\xe3\x84"), U"\ufffd");
  const wchar_t wide[] = {L'a', static_cast<wchar_t>(0xd800), static_cast<wchar_t>(0x110000), L'b', L'\0', L'c'};
  EXPECT_EQ(decode_preedit_wide(wide, 6), U"a\ufffd\ufffdb");  // stops at the terminator
  EXPECT_EQ(decode_preedit_wide(wide, 1), U"a");                 // and at the length
  EXPECT_EQ(decode_preedit_wide(nullptr, 3), U"");
}

}  // namespace
}  // namespace zazi
