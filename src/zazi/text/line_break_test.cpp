// Where the wrapper may start a visual line around a solidus, against Unicode's own line-breaking
// test data (LineBreakTest.txt of the unicode-data package, Unicode 15.0 as ICU 72 has it) and a
// table of addresses and paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zazi/text/line_box_state.h"

namespace zazi {
namespace {

constexpr const char* kTestData = "/usr/share/unicode/auxiliary/LineBreakTest.txt";

// One character of a test line: its code point, its class as the line's comment names it, and
// whether the data allows a break before it.
struct Char {
  char32_t cp = 0;
  std::string cls;
  bool break_before = false;
};

// "× 0023 × 002F ÷\t#  × [0.3] NUMBER SIGN (AL) × [13.02] SOLIDUS (SY) ÷ [0.3]"
std::vector<Char> parse(const std::string& line) {
  std::vector<Char> chars;
  const std::size_t hash = line.find('#');
  std::istringstream codes(line.substr(0, hash));
  std::string mark, hex;
  while (codes >> mark >> hex) chars.push_back(Char{static_cast<char32_t>(std::stoul(hex, nullptr, 16)), "", mark == "÷"});
  // Each character's class is the last parenthesis before the mark that follows its name.
  const std::string comment = line.substr(hash);
  std::size_t at = 0;
  for (Char& c : chars) {
    std::size_t end = std::string::npos;
    for (const char* next : {") × [", ") ÷ ["}) end = std::min(end, comment.find(next, at));
    if (end == std::string::npos) return {};
    const std::size_t open = comment.rfind('(', end);
    c.cls = comment.substr(open + 1, end - open - 1);
    at = end + 1;
  }
  return chars;
}

// A mark or joiner shapes into the cluster of the character before it: the wrapper sees that
// character's glyphs, and no place to break between them.
std::vector<Char> clusters(std::vector<Char> chars) {
  std::vector<Char> out;
  for (Char& c : chars) {
    const bool mark = c.cp == 0x0308 || c.cp == 0x200D;
    if (mark && !out.empty()) continue;
    out.push_back(std::move(c));
  }
  return out;
}

bool is_hard_break(const std::string& cls) { return cls == "BK" || cls == "CR" || cls == "LF" || cls == "NL"; }

TEST(LineBreakTest, TheSolidusFollowsUnicodesTestData) {
  std::ifstream data(kTestData);
  ASSERT_TRUE(data) << kTestData << " is missing: scripts/setup installs the unicode-data package";
  std::size_t lines = 0, before = 0, after = 0;
  std::string line;
  while (std::getline(data, line)) {
    if (line.empty() || line[0] == '#' || line.find("002F") == std::string::npos) continue;
    ++lines;
    const std::vector<Char> chars = clusters(parse(line));
    ASSERT_FALSE(chars.empty()) << line;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      if (chars[i].cp != U'/') continue;
      const char32_t previous = i > 0 ? chars[i - 1].cp : 0;
      const char32_t before_previous = i > 1 ? chars[i - 2].cp : 0;
      // A line break character ends the line before the wrapper sees it, and a zero-width space
      // (with the spaces after it) keeps the wrapper's own rule: the data's breaks after them are
      // not the solidus's.
      std::size_t k = i;
      while (k > 0 && chars[k - 1].cls == "SP") --k;
      const bool after_zw = k > 0 && chars[k - 1].cls == "ZW";
      if (i > 0 && !is_hard_break(chars[i - 1].cls) && !after_zw) {
        ++before;
        EXPECT_EQ(line_break_before(before_previous, previous, U'/'), chars[i].break_before)
            << "before the solidus in: " << line;
      }
      if (i + 1 < chars.size()) {
        ++after;
        EXPECT_EQ(line_break_before(previous, U'/', chars[i + 1].cp), chars[i + 1].break_before)
            << "after the solidus, before " << chars[i + 1].cls << ", in: " << line;
      }
    }
  }
  EXPECT_GT(lines, 300u);
  EXPECT_GT(before, 150u);
  EXPECT_GT(after, 150u);
}

// The places (code point indices) where a visual line may start, the first excepted.
std::vector<std::size_t> opportunities(std::u32string_view text) {
  std::vector<std::size_t> out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (line_break_before(i > 1 ? text[i - 2] : 0, text[i - 1], text[i])) out.push_back(i);
  }
  return out;
}

TEST(LineBreakTest, AddressesAndPathsBreakAfterTheirSlashesOnly) {
  struct Case {
    const char* name;
    const char32_t* text;
    std::vector<std::size_t> breaks;
  } cases[] = {
      {"never inside ://", U"https://tovana-ai-chat.example", {8}},
      {"an address in a sentence", U"see https://x.org/a/b", {4, 12, 18, 20}},
      {"~ counts as a letter, ? holds on to /", U"http://x.org/~me/?q=1", {7, 13}},
      {"no break before /, even after a space", U"see /usr/share", {5, 9}},
      {"a word after /", U"and/or", {4}},
      {"a digit after a word's /", U"a/1", {2}},
      {"a number's / holds its digits", U"1/2 2024/05/01", {4}},
      {"//", U"x//y", {3}},
      {"hyphens, infix separators and quotes hold on to /", U"a/-b a/.b a/,b a/'b", {5, 10, 15}},
      {"an opening bracket after / may start a line, a closing one not", U"a/(b) a/)", {2, 4, 6}},
      {"ideographs after /", U"a/\u4E00\u4E01", {2, 3}},
      {"a Hebrew letter holds on to /", U"a/\u05D0", {}},
      {"the rest of wrapping as it was", U"foo(bar a!b", {3, 8, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(opportunities(c.text), c.breaks) << c.name;
}

}  // namespace
}  // namespace zazi
