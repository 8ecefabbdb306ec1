/*
 * Checks the helpers that need no network, engine or store: picking typed links, percent encoding
 * and reading result hrefs. Each test feeds literal or generated text and compares what comes
 * back, including its order.
 */
#include "tovana_ai_chat/xai_chat/thread/compute_user_content.h"

#include <gtest/gtest.h>

namespace tovana_ai_chat {
namespace {

TEST(TypedLinks, HttpAndHttpsOnlyAtMostFive) {
  EXPECT_EQ(typed_link_urls("see example.com and ftp://f.example/x and https://a.example/1", 5),
            (std::vector<std::string>{"https://a.example/1"}));
  std::string many;
  // Eight links against a limit of five: h0 to h4 must stay and h5 to h7 must go.
  for (int i = 0; i < 8; ++i) many += "http://h" + std::to_string(i) + ".example/ ";
  auto five = typed_link_urls(many, 5);
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five.front(), "http://h0.example/");
  EXPECT_EQ(five.back(), "http://h4.example/");
  EXPECT_EQ(typed_link_urls("HTTPS://UP.example/x", 5), (std::vector<std::string>{"HTTPS://UP.example/x"}));
}

TEST(PercentEncode, UnreservedStayEverythingElseEncoded) {
  EXPECT_EQ(percent_encode("a b+c/é~-._"), "a%20b%2Bc%2F%C3%A9~-._");
  EXPECT_EQ(percent_encode(""), "");
}

TEST(ResultAnchors, ClassTokenMatchedInDocumentOrder) {
  // Covers the token first and last in the class list, a longer class that merely starts with it,
  // and a match without an href.
  auto hrefs = result_anchor_hrefs(
      "<div><a class=\"result__a x\" href=\"/1\">1</a><a class=\"result__ab\" href=\"/no\">n</a>"
      "<a class=\"result__a\">no href</a><p><a class=\"y result__a\" href=\"/2\">2</a></p></div>");
  EXPECT_EQ(hrefs, (std::vector<std::string>{"/1", "/2"}));
  EXPECT_TRUE(result_anchor_hrefs("").empty());
}

}  // namespace
}  // namespace tovana_ai_chat
