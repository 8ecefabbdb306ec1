/*
 * Checks the version parser against accepted and refused texts, then the release order against
 * pairs written low to high. Versions under comparison come from the parser too, so a parsing
 * fault can also show up in the order tests.
 */
#include "xupdate/semver.h"

#include <gtest/gtest.h>

namespace xupdate {
namespace {

TEST(SemVer, ParsesStrictly) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The two long majors are the largest 64-bit value and the one after it. `1.2.3+007` passes
  // where `1.2.3-01` fails, as leading zeros are barred from numeric pre-release identifiers but
  // not from build metadata. In `1.-2.3` the dash cuts the core down to `1.`, which has two pieces
  // instead of three.
  const Case cases[] = {
      {"0.9.4", true},          {"1.2.3-beta.1", true},   {"1.2.3+b", true},        {"1.2.3-rc.1+build.5", true},
      {"1.2.3-0", true},        {"1.2.3-x-y", true},      {"1.2.3+007", true},      {"18446744073709551615.0.0", true},
      {"1.2", false},           {"1.2.3.4", false},       {"01.2.3", false},        {"1.02.3", false},
      {"1.2.3-01", false},      {"1.2.3-", false},        {"1.2.3+", false},        {"1.2.3-a..b", false},
      {"1.2.3-a_b", false},     {"v1.2.3", false},        {" 1.2.3", false},        {"1.2.3 ", false},
      {"", false},              {"x", false},             {"18446744073709551616.0.0", false}, {"1.-2.3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse_semver(c.text);
    EXPECT_EQ(v.has_value(), c.ok);
    if (v) {
      // Accepted texts must print back unchanged, which shows that no part was dropped or
      // normalised.
      EXPECT_EQ(to_string(*v), c.text);
    }
  }
  auto v = parse_semver("1.2.3-rc.1+build.5");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 2u);
  EXPECT_EQ(v->patch, 3u);
  EXPECT_EQ(v->pre, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(v->build, (std::vector<std::string>{"build", "5"}));
}

// Each row: a < b in release order.
TEST(SemVer, ReleaseOrder) {
  const std::pair<const char*, const char*> ascending[] = {
      {"1.2.0", "1.2.1"},
      {"1.2.9", "1.10.0"},
      {"1.9.9", "2.0.0"},
      {"1.2.0-beta.1", "1.2.0"},
      {"1.2.0-alpha", "1.2.0-alpha.1"},
      {"1.2.0-alpha.1", "1.2.0-alpha.beta"},
      {"1.2.0-beta.2", "1.2.0-beta.11"},
      {"1.2.0-rc.1", "1.2.0-rc.1+b"},
      {"1.2.0", "1.2.0+b"},
      {"1.2.0+1", "1.2.0+a"},
      {"1.2.0+2", "1.2.0+10"},
      {"1.2.0+a", "1.2.0+a.1"},
      {"1.2.0+B", "1.2.0+a"},
      {"1.2.0+zzz", "1.2.1"},
  };
  for (const auto& [low, high] : ascending) {
    SCOPED_TRACE(std::string(low) + " < " + high);
    auto a = parse_semver(low);
    auto b = parse_semver(high);
    // Both must have parsed before they are dereferenced below.
    ASSERT_TRUE(a && b);
    // Each pair is compared both ways and the lower version with itself, so an order that is right
    // in one direction alone does not pass.
    EXPECT_EQ(compare_release(*a, *b), std::strong_ordering::less);
    EXPECT_EQ(compare_release(*b, *a), std::strong_ordering::greater);
    EXPECT_EQ(compare_release(*a, *a), std::strong_ordering::equal);
  }
  // The same two versions that release order tells apart are equal in precedence, where build
  // metadata does not count.
  EXPECT_EQ(compare_precedence(*parse_semver("1.2.0"), *parse_semver("1.2.0+b")), std::strong_ordering::equal);
  EXPECT_EQ(compare_release(*parse_semver("1.2.0+b.7"), *parse_semver("1.2.0+b.7")), std::strong_ordering::equal);
}

}  // namespace
}  // namespace xupdate
