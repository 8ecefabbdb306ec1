/*
 * Checks find_links on short texts with expected links, then bounds the work it does on long
 * repetitive ones. The short checks mostly go through found, which flattens links to strings so
 * that a whole result compares with one list; the offset check reads the byte ranges themselves.
 * The work checks reset a step counter, run the finder and hold the count against the text's size,
 * so the reset must come just before the measured call. Their inputs are shapes generated to a
 * size and files read from the source tree.
 */
#include "xlinkify/linkify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "xlinkify/hostile.h"
#include "xstd/work_count.h"

namespace xlinkify {
namespace {

// The "mail:" prefix carries the link's kind into the string, so a web address reported as e-mail
// fails the comparison, as does a missing, extra or reordered link.
std::vector<std::string> found(std::string_view text, Options options) {
  std::vector<std::string> out;
  for (const Link& link : find_links(text, options)) {
    out.push_back((link.kind == LinkKind::Email ? "mail:" : "") + std::string(link.in(text)));
  }
  return out;
}

// The name becomes part of the test's name, so it must be unique in the list and hold only
// letters, digits and underscores.
struct Case {
  const char* name;
  const char* text;
  std::vector<std::string> links;
};

// Web addresses only, scheme not required, international characters allowed: the message-text
// settings of the chat.
const Options kWeb{.urls = true, .emails = false, .url_must_have_scheme = false, .international = true};

class WebLinks : public ::testing::TestWithParam<Case> {};

TEST_P(WebLinks, Finds) { EXPECT_EQ(found(GetParam().text, kWeb), GetParam().links); }

INSTANTIATE_TEST_SUITE_P(
    Cases, WebLinks,
    ::testing::Values(
        Case{"none", "nothing to see here", {}},
        Case{"full_address", "read https://example.com/a?b=1#c now", {"https://example.com/a?b=1#c"}},
        Case{"http_and_port", "at http://localhost:8080/x.", {"http://localhost:8080/x"}},
        Case{"trailing_punctuation", "see https://a.example/p, then https://b.example/q!", {"https://a.example/p", "https://b.example/q"}},
        Case{"balanced_parens_kept", "wiki https://en.example.org/Foo_(bar) ok", {"https://en.example.org/Foo_(bar)"}},
        Case{"unbalanced_paren_dropped", "(see https://a.example/x)", {"https://a.example/x"}},
        Case{"angle_brackets", "<https://a.example/x>", {"https://a.example/x"}},
        Case{"bare_host", "go to example.com please", {"example.com"}},
        Case{"bare_host_with_path", "try www.example.org/docs/index.html?x=1.", {"www.example.org/docs/index.html?x=1"}},
        Case{"bare_host_with_port", "on example.com:8443/api", {"example.com:8443/api"}},
        Case{"version_number_not_host", "version 1.2.3 and e.g. this", {}},
        Case{"single_letter_tld_not_host", "a.b is not", {}},
        Case{"email_not_collected", "write to me@example.com or example.net", {"example.net"}},
        Case{"international_host", "visit bücher.example/straße now", {"bücher.example/straße"}},
        Case{"international_tld", "see пример.рф", {"пример.рф"}},
        Case{"duplicates_kept", "x.com and x.com", {"x.com", "x.com"}},
        Case{"scheme_only_is_nothing", "https:// is empty", {}},
        Case{"after_colon", "link:https://a.example", {"https://a.example"}},
        Case{"inside_host_not_restarted", "sub.example.com/a.b", {"sub.example.com/a.b"}},
        Case{"quote_ends_address", "\"https://a.example/x\"", {"https://a.example/x"}},
        Case{"closers_of_each_kind_trimmed", "https://a.example/(x))] ok", {"https://a.example/(x)"}},
        Case{"closers_and_stops_trimmed", "(https://a.example/x).).", {"https://a.example/x"}},
        Case{"balanced_braces_kept", "x.yz/{a}[b]} ok", {"x.yz/{a}[b]"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Emails, FoundWhenAskedWithDottedDomain) {
  Options o{.urls = true, .emails = true, .url_must_have_scheme = true, .international = true};
  // "x@localhost" is left out because its host has one label and an e-mail address needs two.
  EXPECT_EQ(found("mail a.b+c@ex.example.com or x@localhost, see https://e.example", o),
            (std::vector<std::string>{"mail:a.b+c@ex.example.com", "https://e.example"}));
}

// Covers the remembered scan of a local part. In "!!c@ex" the second "!" and the "c" are starts
// too, and must repeat the first one's refusal; ".b" is refused for its leading dot though its
// host is good.
TEST(Emails, EveryStartInsideOneLocalPartReadsTheSameAddress) {
  Options o{.urls = true, .emails = true, .url_must_have_scheme = true, .international = true};
  EXPECT_EQ(found("!.a@ex.example (.b@ex.example) !!c@ex !d@ex.example", o),
            (std::vector<std::string>{"mail:!.a@ex.example", "mail:!d@ex.example"}));
  EXPECT_EQ(found("#a#a#a@b.example #a#a", o), (std::vector<std::string>{"mail:#a#a#a@b.example"}));
}

// Work counted, not timed: the finder's steps (a Debug build counts them) stay within a few per
// byte, at two sizes ten times apart, the smaller first.
const Options kEverything{.urls = true, .emails = true, .url_must_have_scheme = false, .international = true};
// At 20,000 bytes this allows 160,000 steps; rescanning a run from every start would take about
// 200 million.
constexpr std::uint64_t kStepsPerByte = 8;

// A failed ASSERT_LE leaves just this helper, so the larger size is skipped for that shape and the
// caller goes on to the next.
void expect_linear(const hostile::SizedShape& shape) {
  for (std::size_t n : {20000u, 200000u}) {
    const std::string text = shape.make(n);
    for (const Options& o : {Options{}, kWeb, kEverything}) {
      xstd::work_count_reset();
      find_links(text, o);
      ASSERT_LE(xstd::work_count(), kStepsPerByte * text.size()) << shape.name << " at " << n << " bytes";
    }
  }
}

TEST(Hostile, WorkGrowsLinearlyWithTheText) {
  // An upper bound on the count proves nothing unless steps are counted, so a build without
  // counting fails here.
  ASSERT_TRUE(xstd::kWorkCounted) << "the test build counts the finder's steps";
  for (const auto& shape : hostile::sized_shapes()) expect_linear(shape);
}

TEST(Hostile, TheFilesThatTookSecondsTakeAFewStepsAByte) {
  const std::filesystem::path dir = std::filesystem::path(TOVANA_SOURCE_DIR) / "tests/fixtures/hostile-text";
  struct File {
    const char* name;
    std::vector<std::string> links;
  };
  const File files[] = {
      {"linkify-bang-100KB.txt", {}},
      {"linkify-close-parens-100KB.txt", {"http://x.y/"}},
      {"reply-bang-with-colon-100KB.md", {}},
  };
  for (const File& f : files) {
    // Binary mode keeps the bytes as stored, with no newline translation.
    std::ifstream in(dir / f.name, std::ios::binary);
    ASSERT_TRUE(in) << f.name;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Keeps a truncated or emptied file from passing as a cheap one.
    ASSERT_GE(text.size(), 100000u) << f.name;
    xstd::work_count_reset();
    EXPECT_EQ(found(text, Options{}), f.links) << f.name;
    EXPECT_LE(xstd::work_count(), kStepsPerByte * text.size()) << f.name;
  }
}

TEST(SchemeRequired, BareHostsIgnored) {
  Options o{.urls = true, .emails = false, .url_must_have_scheme = true, .international = true};
  EXPECT_EQ(found("example.com and ftp://files.example/a", o), (std::vector<std::string>{"ftp://files.example/a"}));
}

TEST(AsciiOnly, NonAsciiEndsAddress) {
  Options o = kWeb;
  o.international = false;
  // The literal is split because a hex escape takes in every hex digit after it, and "e" is one.
  EXPECT_EQ(found("https://a.example/stra\xc3\x9f" "e", o), (std::vector<std::string>{"https://a.example/stra"}));
}

TEST(Offsets, AreByteRangesOfTheText) {
  std::string text = "é https://a.example";
  auto links = find_links(text, kWeb);
  ASSERT_EQ(links.size(), 1u);
  // "é" is two bytes in UTF-8 and the space one, so the address starts at 3, not 2.
  EXPECT_EQ(links[0].start, 3u);
  EXPECT_EQ(links[0].end, text.size());
}

}  // namespace
}  // namespace xlinkify
