/*
 * Runs format_name over a table of specs for one short name, then over an accented name whose byte
 * and character counts differ.
 */
#include "icon_assets/name_format.h"

#include <gtest/gtest.h>

namespace icon_assets {
namespace {

// Builds a spec from positional arguments, so that a table row names just what it changes from the
// defaults.
FormatSpec spec(std::size_t width, Align align = Align::Left, std::string_view fill = " ",
                std::optional<std::size_t> precision = std::nullopt) {
  FormatSpec s;
  s.width = width;
  s.align = align;
  s.fill = fill;
  s.precision = precision;
  return s;
}

TEST(FormatName, WidthFillAlignmentAndPrecision) {
  struct Case {
    FormatSpec spec;
    const char* out;
  };
  const Case cases[] = {
      {FormatSpec{}, "Zzz"},
      {spec(5), "Zzz  "},  // text aligns left by default
      {spec(2), "Zzz"},    // a width never cuts
      {spec(5, Align::Right), "  Zzz"},
      {spec(6, Align::Center, "*"), "*Zzz**"},
      {spec(5, Align::Left, "\xC2\xB7"), "Zzz\xC2\xB7\xC2\xB7"},
      {spec(0, Align::Left, " ", 2), "Zz"},
      {spec(4, Align::Left, " ", 1), "Z   "},
      {spec(0, Align::Left, " ", 0), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(format_name("Zzz", c.spec), c.out);
}

TEST(FormatName, CountsCharactersNotBytes) {
  // Three characters in five bytes: a width of 4 adds one space, where counting bytes would add
  // none.
  EXPECT_EQ(format_name("\xC3\xA9t\xC3\xA9", spec(4)), "\xC3\xA9t\xC3\xA9 ");
  EXPECT_EQ(format_name("\xC3\xA9t\xC3\xA9", spec(0, Align::Left, " ", 1)), "\xC3\xA9");
}

}  // namespace
}  // namespace icon_assets
