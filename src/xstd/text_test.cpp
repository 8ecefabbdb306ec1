#include "xstd/text.h"

#include <gtest/gtest.h>

#include <string>

namespace xstd {
namespace {

TEST(TextTest, TrimTakesUnicodeWhiteSpaceFromBothEndsOnly) {
  struct Case {
    std::string in;
    std::string unicode;
    std::string ascii;
  };
  const Case cases[] = {
      {"", "", ""},
      {" \t\r\n", "", ""},
      {" a b ", "a b", "a b"},
      {"\xC2\xA0x\xE3\x80\x80", "x", "\xC2\xA0x\xE3\x80\x80"},  // no-break and ideographic spaces
      {"\v\fkey\v", "key", "key"},
      {"\x85x", "\x85x", "\x85x"},                 // a lone continuation byte is not NEL
      {"x \xE2\x80", "x \xE2\x80", "x \xE2\x80"},  // a truncated sequence ends the trim
      {"\xE2\x80\xA8", "", "\xE2\x80\xA8"},        // line separator alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(trim(c.in), c.unicode);
    EXPECT_EQ(trim_ascii(c.in), c.ascii);
  }
}

TEST(TextTest, BlankIsEmptyOrWhiteSpaceOnly) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \n\t\xC2\xA0"));
  EXPECT_FALSE(is_blank(" . "));
  EXPECT_FALSE(is_blank("\xC2"));  // invalid UTF-8 is text, not space
}

TEST(TextTest, AsciiCaseInsensitiveEquality) {
  EXPECT_TRUE(equals_ignore_ascii_case("Content-Type", "content-TYPE"));
  EXPECT_FALSE(equals_ignore_ascii_case("HEAD", "HEADS"));
  EXPECT_FALSE(equals_ignore_ascii_case("\xC3\x84", "\xC3\xA4"));  // only ASCII letters fold
  EXPECT_TRUE(equals_ignore_ascii_case("", ""));
}

}  // namespace
}  // namespace xstd
