// The text arithmetic of the text inputs, as tables.
#include "headless/components/text_input/text_scan.h"

#include <gtest/gtest.h>

#include <vector>

namespace headless {
namespace {

const std::string kEmoji = "a\xF0\x9F\x98\x80" "b";  // 'a😀b': bytes 0, 1..5, 5

TEST(TextScan, Utf16AndUtf8Offsets) {
  struct Case {
    std::size_t utf16, utf8;
  };
  // The surrogate pair's middle (2) lands after the emoji; beyond the text is its length.
  for (Case c : std::vector<Case>{{0, 0}, {1, 1}, {2, 5}, {3, 5}, {4, 6}, {100, 6}}) {
    EXPECT_EQ(utf16_to_utf8(kEmoji, c.utf16), c.utf8) << c.utf16;
  }
  // A byte inside the emoji (3) lands after it: UTF-16 offset 3.
  for (Case c : std::vector<Case>{{0, 0}, {1, 1}, {3, 3}, {3, 5}, {4, 6}, {4, 60}}) {
    EXPECT_EQ(utf8_to_utf16(kEmoji, c.utf8), c.utf16) << c.utf8;
  }
  EXPECT_EQ(utf16_range_to_utf8(kEmoji, {1, 3}), (ByteRange{1, 5}));
  EXPECT_EQ(utf8_range_to_utf16(kEmoji, {0, 6}), (zazi::Utf16Range{0, 4}));
  EXPECT_EQ(utf16_range_to_utf8(kEmoji, {4, 1}), (ByteRange{6, 1})) << "the ends convert apart, order kept";
}

TEST(TextScan, WordScans) {
  struct Case {
    const char* text;
    std::size_t (*scan)(std::string_view, std::size_t);
    const char* name;
    std::size_t from, to;
  };
  const std::vector<Case> cases = {
      {"foo (bar)", next_word_end, "next_word_end", 0, 3},
      {"foo (bar)", next_word_end, "next_word_end", 3, 8},
      {"foo (bar)", next_word_end, "next_word_end", 9, 9},
      {"foo (bar)", previous_word_start, "previous_word_start", 9, 5},
      {"foo (bar)", previous_word_start, "previous_word_start", 5, 0},
      {"foo (bar)", previous_word_start, "previous_word_start", 2, 0},
      {"foo (bar)", previous_word_end, "previous_word_end", 5, 3},
      {"foo (bar)", previous_word_end, "previous_word_end", 3, 3},
      {"foo (bar)", next_word_start, "next_word_start", 3, 5},
      {"foo (bar)", next_word_start, "next_word_start", 4, 5},
      {"a-b c", next_word_end, "next_word_end", 0, 3},      // "-" keeps a word together
      {"foo, bar", next_word_end, "next_word_end", 0, 4},   // so does ","
      {"a.b:c", next_word_end, "next_word_end", 0, 5},      // and "." and ":"
      {"a/b", next_word_end, "next_word_end", 0, 1},        // "/" ends it
      {"what?now", next_word_end, "next_word_end", 0, 4},   // as "?" does
      {"  ", next_word_end, "next_word_end", 0, 2},         // no word follows: the end
      {"  ", previous_word_start, "previous_word_start", 2, 0},
      {"foo bar", previous_word_start, "previous_word_start", 6, 4},
      {"h\xC3\xA9llo w", next_word_end, "next_word_end", 0, 6},  // é is a word character
  };
  for (const Case& c : cases) EXPECT_EQ(c.scan(c.text, c.from), c.to) << c.name << "(\"" << c.text << "\", " << c.from << ")";
}

TEST(TextScan, DoubleClickWords) {
  struct Case {
    const char* text;
    std::size_t at;
    ByteRange word;
  };
  const std::vector<Case> cases = {
      {"hello world", 2, {0, 5}},
      {"hello world", 5, {0, 5}},    // just before the space: the word on that side
      {"hello world", 6, {6, 11}},   // just after it
      {"hello world", 0, {0, 5}},
      {"hello world", 11, {6, 11}},  // at the end: the last word
      {"a  b", 2, {1, 3}},           // between two spaces: both
      {"ab  ", 4, {2, 4}},           // at the end after spaces: the trailing run
      {"  ab", 0, {0, 2}},           // at the start before spaces: the leading run
      {"", 0, {0, 0}},
      {"e\xCC\x81x y", 3, {0, 4}},   // a combined character counts by its base
  };
  for (const Case& c : cases) EXPECT_EQ(word_range_at(c.text, c.at), c.word) << "\"" << c.text << "\" at " << c.at;
}

TEST(TextScan, GraphemeSteps) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> boundaries;  // every boundary, start to end
  };
  std::string marks = "e";
  for (int i = 0; i < 40; ++i) marks += "\xCC\x81";  // 81 bytes: longer than the first look-around
  const std::vector<Case> cases = {
      {"combining accent", "e\xCC\x81x", {0, 3, 4}},
      {"family joined by ZWJ", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7!", {0, 18, 19}},
      {"two flags", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", {0, 8, 16}},
      {"CRLF is one cluster", "a\r\nb", {0, 1, 3, 4}},
      {"a long cluster", marks + "z", {0, 81, 82}},
      {"empty", "", {0}},
  };
  for (const Case& c : cases) {
    const auto& b = c.boundaries;
    EXPECT_EQ(grapheme_boundaries(c.text), b) << c.name << ": all at once";
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
      EXPECT_EQ(next_grapheme_boundary(c.text, b[i]), b[i + 1]) << c.name << " from " << b[i];
      EXPECT_EQ(previous_grapheme_boundary(c.text, b[i + 1]), b[i]) << c.name << " from " << b[i + 1];
    }
    EXPECT_EQ(next_grapheme_boundary(c.text, b.back()), b.back()) << c.name << ": the end stays";
    EXPECT_EQ(previous_grapheme_boundary(c.text, 0), 0u) << c.name << ": the start stays";
  }
}

TEST(TextScan, MaskedAndPastedTexts) {
  struct Masked {
    const char* text;
    const char* mask;
  };
  for (Masked m : std::vector<Masked>{{"", ""},
                                      {"a\xC3\xA9", "**"},
                                      {"e\xCC\x81x", "**"},  // e and a combining acute: one character
                                      {"\xF0\x9F\x98\x80", "*"},
                                      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", "**"}}) {  // a thumb with a skin tone
    EXPECT_EQ(default_mask(m.text), m.mask) << "one per character: " << m.text;
  }
  const std::string_view e_acute = "x\xC3\xA9";
  EXPECT_EQ(grapheme_boundaries(e_acute), (std::vector<std::size_t>{0, 1, 3}));
  EXPECT_EQ(grapheme_boundaries(""), (std::vector<std::size_t>{0}));
  EXPECT_TRUE(on_char_boundary(e_acute, 1));
  EXPECT_FALSE(on_char_boundary(e_acute, 2));
  EXPECT_TRUE(on_char_boundary(e_acute, 3));
  EXPECT_FALSE(on_char_boundary(e_acute, 4));
  EXPECT_EQ(char_boundary_at_or_before(e_acute, 2), 1u);
  EXPECT_EQ(char_boundary_at_or_before(e_acute, 9), 3u);
  struct Case {
    const char* pasted;
    const char* inserted;
  };
  for (Case c : std::vector<Case>{{"one\ntwo\nthree", "one two three"},
                                  {"a\r\nb", "a b"},
                                  {"a\rb", "a b"},
                                  {"a\n\nb", "a  b"},
                                  {"tab\tkept", "tab\tkept"},
                                  {"\xC3\xA9\n", "\xC3\xA9 "}}) {
    EXPECT_EQ(single_line_paste_text(c.pasted), c.inserted) << c.pasted;
  }
  EXPECT_EQ(multi_line_paste_text("a\r\nb\rc\n"), "a\nb\nc\n");
}

}  // namespace
}  // namespace headless
