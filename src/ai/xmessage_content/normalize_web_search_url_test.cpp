#include "ai/xmessage_content/normalize_web_search_url.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

TEST(NormalizeWebSearchUrl, Cases) {
  struct Case {
    const char* href;
    const char* url;
  };
  const Case cases[] = {
      // Redirect links: the decoded target alone, cut at the first "&".
      {"//duckduckgo.com/l/?uddg=https%3A%2F%2Fexample.com%2Fa%3Fb%3D1&rut=abc", "https://example.com/a?b=1"},
      {"//duckduckgo.com/l/?uddg=https%3A%2F%2Fexample.com%2F", "https://example.com/"},
      // An "&" produced by decoding also ends the text.
      {"//duckduckgo.com/l/?uddg=https%3A%2F%2Fa.com%2F%3Fx%3D1%26y%3D2&rut=z", "https://a.com/?x=1"},
      // "+" stays "+"; a "%" without two hex digits stays as it is; either case of hex digits.
      {"//duckduckgo.com/l/?uddg=https%3a%2f%2fa.com%2fq+r%zz%4", "https://a.com/q+r%zz%4"},
      {"//duckduckgo.com/l/?uddg=https%3A%2F%2Fa.com%2F%C3%A9", "https://a.com/é"},
      // Decoded bytes that are not UTF-8: the href stays undecoded (and so still names the engine).
      {"//duckduckgo.com/l/?uddg=%FF", "https://duckduckgo.com/l/?uddg=%FF"},
      {"//duckduckgo.com/l/?uddg=%C3%28&rut=1", "https://duckduckgo.com/l/?uddg=%C3%28"},
      // A decoded target without a scheme is completed like any other href.
      {"//duckduckgo.com/l/?uddg=www.a.com%2Fp", "https://www.a.com/p"},
      {"//duckduckgo.com/l/?uddg=%2F%2Fcdn.a.com%2Fp", "https://cdn.a.com/p"},
      // The prefix with nothing after it, or blanks only.
      {"//duckduckgo.com/l/?uddg=", ""},
      {"", ""},
      {" \t\n ", ""},
      {"\xC2\xA0\xE3\x80\x80", ""},  // no-break space, ideographic space
      {"&x=1", ""},
      // The prefix test is exact and case-sensitive.
      {"//DuckDuckGo.com/l/?uddg=https%3A%2F%2Fa.com", "https://DuckDuckGo.com/l/?uddg=https%3A%2F%2Fa.com"},
      {"//duckduckgo.com/l/?uddg", "https://duckduckgo.com/l/?uddg"},
      {"https://duckduckgo.com/l/?uddg=https%3A%2F%2Fa.com", "https://duckduckgo.com/l/?uddg=https%3A%2F%2Fa.com"},
      // Scheme completion.
      {"//other.org/page", "https://other.org/page"},
      {"/y.js?q=1&a=2", "https://duckduckgo.com/y.js?q=1"},
      {"www.example.com/x", "https://www.example.com/x"},
      {"http://example.com/a?b=1&c=2", "http://example.com/a?b=1"},
      {"https://example.com/%41", "https://example.com/%41"},  // only redirect links are decoded
      {"ftp://example.com/f", "ftp://example.com/f"},
      {"example.com/x", "example.com/x"},
      {"  https://example.com/a  ", "https://example.com/a"},
      {"\xE2\x80\x83//duckduckgo.com/l/?uddg=https%3A%2F%2Fa.com\xE2\x80\x83", "https://a.com"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_web_search_url(c.href), c.url) << "href: " << c.href;
  }
}

}  // namespace
}  // namespace ai
