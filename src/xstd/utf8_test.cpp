/*
 * Holds the UTF-8 and UTF-16LE helpers to tables that pair an input with the exact result
 * expected. The rows sit on both sides of the limits the encoding sets, so a boundary moved by one
 * fails a row of its own. Faults are checked together with the length read, since callers need
 * both to know where a sequence broke.
 */
#include "xstd/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using xstd::Utf8Fault;

struct SequenceCase {
  const char* name;
  std::string text;
  Utf8Fault fault;
  std::size_t length;
};

// The sequence is read at index 1, behind an `a`, so a length counted from the start of the text
// instead of from the lead byte would fail. For `\xE2` the text is two bytes long and the expected
// length is 1.
TEST(Utf8Test, ReadsOneSequenceAndSaysWhereItBroke) {
  // The limits by value: E0 9F BF would be U+07FF, which fits two bytes, and F0 8F BF BF would be
  // U+FFFF, which fits three, so both are overlong. F4 90 80 80 would be U+110000, one past the
  // highest code point.
  const SequenceCase cases[] = {
      {"two bytes", "\xC3\xA9", Utf8Fault::None, 2},
      {"three bytes", "\xE2\x82\xAC", Utf8Fault::None, 3},
      {"four bytes, highest", "\xF4\x8F\xBF\xBF", Utf8Fault::None, 4},
      {"reads one sequence only", "\xC3\xA9\xC3\xA9", Utf8Fault::None, 2},
      {"lone continuation", "\x80", Utf8Fault::BadLead, 1},
      {"overlong two-byte lead", "\xC1\xBF", Utf8Fault::BadLead, 1},
      {"lead above F4", "\xF5\x80\x80\x80", Utf8Fault::BadLead, 1},
      {"ends after the lead", "\xE2", Utf8Fault::Truncated, 1},
      {"ends inside", "\xF0\x9F\x98", Utf8Fault::Truncated, 3},
      {"second byte not a continuation", "\xE2\x41\x82", Utf8Fault::BadContinuation, 2},
      {"broken before truncated", "\xF0\x9F\x41", Utf8Fault::BadContinuation, 3},
      {"overlong three bytes", "\xE0\x9F\xBF", Utf8Fault::BadCodePoint, 3},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", Utf8Fault::BadCodePoint, 4},
      {"above U+10FFFF", "\xF4\x90\x80\x80", Utf8Fault::BadCodePoint, 4},
      {"surrogate", "\xED\xA0\x80", Utf8Fault::BadCodePoint, 3},
  };
  for (const auto& c : cases) {
    std::string text = "a" + c.text;
    xstd::Utf8Sequence seq = xstd::read_utf8_sequence(text, 1);
    EXPECT_EQ(seq.fault, c.fault) << c.name;
    EXPECT_EQ(seq.length, c.length) << c.name;
  }
}

TEST(Utf8Test, ValidTextIsShortestFormsOnly) {
  EXPECT_TRUE(xstd::valid_utf8(""));
  EXPECT_TRUE(xstd::valid_utf8("plain ascii\n"));
  // The last two sequences are U+D7FF and U+E000, the neighbours of the surrogate range on either
  // side.
  EXPECT_TRUE(xstd::valid_utf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xED\x9F\xBF \xEE\x80\x80"));
  EXPECT_FALSE(xstd::valid_utf8("ab\x80"));
  EXPECT_FALSE(xstd::valid_utf8("ab\xC3"));
  EXPECT_FALSE(xstd::valid_utf8("\xC0\x80"));
  EXPECT_FALSE(xstd::valid_utf8("x\xED\xBF\xBFy"));
  EXPECT_FALSE(xstd::valid_utf8("\xF4\x90\x80\x80"));
}

TEST(Utf8Test, SequenceLengthFromTheLeadByte) {
  const struct {
    unsigned char lead;
    std::size_t length;
  } cases[] = {
      {0x00, 0}, {0x7F, 0}, {0x80, 0}, {0xBF, 0}, {0xC0, 0}, {0xC1, 0}, {0xC2, 2}, {0xDF, 2},
      {0xE0, 3}, {0xED, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF5, 0}, {0xFF, 0},
  };
  for (const auto& c : cases) {
    // The cast makes a failure print the byte as a number, not as a raw character.
    EXPECT_EQ(xstd::utf8_sequence_length(c.lead), c.length) << static_cast<int>(c.lead);
  }
}

// Stray continuation bytes and 0xFF still count, being invalid but not cut short. `a\xE2\x82` goes
// back to 1 because its lead announces three bytes and two are there.
TEST(Utf8Test, WholeLengthDropsOnlyASequenceCutShortAtTheEnd) {
  const struct {
    std::string_view text;
    std::size_t length;
  } cases[] = {
      {"", 0},           {"abc", 3},           {"a\xC3\xA9", 3},        {"a\xC3", 1},
      {"a\xE2\x82", 1},   {"a\xE2\x82\xAC", 4},    {"a\xF0\x9F\x98", 1},   {"a\xF0\x9F\x98\x80", 5},
      {"\x80\x80", 2},    {"a\x80\x80\x80\x80", 5}, {"ab\xFF", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(xstd::utf8_whole_length(c.text), c.length) << c.text.size();
}

TEST(Utf16Test, TerminatedLittleEndianUnitsBothWays) {
  using Bytes = std::vector<std::uint8_t>;
  EXPECT_EQ(xstd::utf16le_terminated(""), (Bytes{0, 0}));
  EXPECT_EQ(xstd::utf16le_terminated("A\u00e9"), (Bytes{'A', 0, 0xE9, 0, 0, 0}));
  // 0x1F600 - 0x10000 = 0xF600: its top ten bits, 0x3D, give the unit D83D and its low ten, 0x200,
  // give DE00, each stored low byte first.
  EXPECT_EQ(xstd::utf16le_terminated("\U0001F600"), (Bytes{0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
  EXPECT_EQ(xstd::utf16le_terminated("a\xFF"), (Bytes{'a', 0, 0xFD, 0xFF, 0, 0}));
  for (std::string_view text : {"", "plain", "{\"k\":\"\u00e9\u20ac\U0001F600\"}"}) {
    EXPECT_EQ(xstd::utf8_from_utf16le(xstd::utf16le_terminated(text)), text);
  }
  const struct {
    Bytes units;
    std::string text;
  } reads[] = {
      {{'a', 0, 'b', 0}, "ab"},                          // no terminator
      {{'a', 0, 0, 0, 'b', 0}, "a"},                     // text ends at the first 0x0000
      {{0x3D, 0xD8, 'x', 0}, "\uFFFDx"},                 // a lone high surrogate
      {{0x00, 0xDE, 0, 0}, "\uFFFD"},                    // a lone low surrogate
      {{'a', 0, 'b'}, "a"},                              // an odd last byte
  };
  for (const auto& r : reads) EXPECT_EQ(xstd::utf8_from_utf16le(r.units), r.text);
}

}  // namespace
