#include "xlinkify/linkify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xlinkify {
namespace {

std::vector<std::string> found(std::string_view text, Options options) {
  std::vector<std::string> out;
  for (const Link& link : find_links(text, options)) {
    out.push_back((link.kind == LinkKind::Email ? "mail:" : "") + std::string(link.in(text)));
  }
  return out;
}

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
        Case{"quote_ends_address", "\"https://a.example/x\"", {"https://a.example/x"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Emails, FoundWhenAskedWithDottedDomain) {
  Options o{.urls = true, .emails = true, .url_must_have_scheme = true, .international = true};
  EXPECT_EQ(found("mail a.b+c@ex.example.com or x@localhost, see https://e.example", o),
            (std::vector<std::string>{"mail:a.b+c@ex.example.com", "https://e.example"}));
}

TEST(SchemeRequired, BareHostsIgnored) {
  Options o{.urls = true, .emails = false, .url_must_have_scheme = true, .international = true};
  EXPECT_EQ(found("example.com and ftp://files.example/a", o), (std::vector<std::string>{"ftp://files.example/a"}));
}

TEST(AsciiOnly, NonAsciiEndsAddress) {
  Options o = kWeb;
  o.international = false;
  EXPECT_EQ(found("https://a.example/stra\xc3\x9f" "e", o), (std::vector<std::string>{"https://a.example/stra"}));
}

TEST(Offsets, AreByteRangesOfTheText) {
  std::string text = "é https://a.example";
  auto links = find_links(text, kWeb);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].start, 3u);
  EXPECT_EQ(links[0].end, text.size());
}

}  // namespace
}  // namespace xlinkify
