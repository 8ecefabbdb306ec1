/*
 * Checks title extraction, file markup and URI encoding by comparing whole result strings. The
 * title cases run as one parameterised test, each under its own name; the markup and URI tests
 * call the functions directly.
 */
#include "tovana_ai_chat/xmodels/content/content_md.h"

#include <gtest/gtest.h>

namespace tovana_ai_chat {
namespace {

struct TitleCase {
  const char* name;
  const char* content;
  const char* title;  // nullptr: the address
};

class LinkTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(LinkTitle, FromHead) {
  ai::Link link{xstd::SharedString("https://e.example/"), xstd::SharedString(std::string_view(GetParam().content))};
  // A null title in the case means that the address is expected. An empty title is a different
  // case: a match with nothing in it, which gives an empty string and not the address.
  EXPECT_EQ(link_content_md(link), GetParam().title ? GetParam().title : "https://e.example/");
}

// Some cases pin behaviour that is easy to change by accident: the head tag is matched in lower
// case only, the title tag in either case, a title outside the head is ignored, and line breaks
// and character references come through untouched. In second_of_two the greedy opening part
// swallows the first title, so "Two" is returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkTitle,
    ::testing::Values(
        TitleCase{"plain", "<html><head><title>Example Domain</title></head></html>", "Example Domain"},
        TitleCase{"upper_title_found", "<head><TITLE>Up</TITLE></head>", "Up"},
        TitleCase{"upper_head_not_found", "<HEAD><title>Up</title></HEAD>", nullptr},
        TitleCase{"lines_kept", "<head><title>\n  A\n  B </title></head>", "\n  A\n  B "},
        TitleCase{"empty_title", "<head><title></title></head>", ""},
        TitleCase{"title_in_body", "<head></head><body><title>B</title></body>", nullptr},
        TitleCase{"empty_content", "", nullptr},
        TitleCase{"not_html", "just text", nullptr},
        TitleCase{"end_before_start", "</head><header><title>X</title></header>", nullptr},
        TitleCase{"greedy_open_tag", "<head><title>A > B</title></head>", " B"},
        TitleCase{"second_of_two", "<head><title>One</title><title>Two</title></head>", "Two"},
        TitleCase{"references_kept", "<head><title>a &amp; b</title></head>", "a &amp; b"}),
    [](const auto& info) { return std::string(info.param.name); });

// An absent name stays absent and does not become an empty string, so the tests can cover a file
// without a name.
ai::File file(const char* path, std::optional<const char*> name, ai::FileType type) {
  return ai::File{xstd::SharedString(std::string_view(path)), name ? std::optional(xstd::SharedString(std::string_view(*name))) : std::nullopt, type};
}

TEST(AttachmentMarkup, ElementsPerKindAndRole) {
  EXPECT_EQ(attachment_markup(file("/d/files/a.png", "photo.png", ai::FileType::Png), ai::MessageRole::User),
            "<img title=\"photo.png\" src=\"file:///d/files/a.png\" class=\"user-content\" />\n\n");
  // Without a name the title attribute is still written, but empty.
  EXPECT_EQ(attachment_markup(file("/d/a.jpg", std::nullopt, ai::FileType::Jpg), ai::MessageRole::Assistant),
            "<img title=\"\" src=\"file:///d/a.jpg\" class=\"assistant-content\" />\n\n");
  EXPECT_EQ(attachment_markup(file("/d/a.pdf", "r.pdf", ai::FileType::Pdf), ai::MessageRole::User),
            "<embed name=\"r.pdf\" src=\"file:///d/a.pdf\" class=\"user-content\" />\n");
  // Kinds without an inline element give an empty string, which callers can append without a
  // check.
  EXPECT_EQ(attachment_markup(file("/d/a.txt", "t", ai::FileType::Txt), ai::MessageRole::User), "");
  EXPECT_EQ(attachment_markup(file("/d/a.wav", "w", ai::FileType::Wav), ai::MessageRole::User), "");
}

TEST(AttachmentMarkup, NamesCannotBreakOutOfTheAttribute) {
  // The quote in the name would end the title attribute and the tag after it would become live
  // markup; it must come out as character references. The quote in the path comes out as %22 and
  // not &quot;, because percent-encoding has already removed it when the escaping runs.
  std::string md = attachment_markup(
      file("/d/x\".png", "\"><script>alert('x')</script>&.png", ai::FileType::Png), ai::MessageRole::User);
  EXPECT_EQ(md,
            "<img title=\"&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;.png\" "
            "src=\"file:///d/x%22.png\" class=\"user-content\" />\n\n");
}

TEST(FileUri, PercentEncodesEverythingButUnreservedAndSlash) {
  EXPECT_EQ(file_uri("/home/u/My Files/a b.png"), "file:///home/u/My%20Files/a%20b.png");
  // A % in a file name is encoded itself: %41 becomes %2541, which decodes back to the literal %41
  // and not to A. An unencoded ? or # would start the query or fragment and cut the path short.
  EXPECT_EQ(file_uri("/x/%41#?.png"), "file:///x/%2541%23%3F.png");
  // One character of two UTF-8 bytes becomes two escapes, one for each byte.
  EXPECT_EQ(file_uri("/x/\xc3\xa9.png"), "file:///x/%C3%A9.png");
}

}  // namespace
}  // namespace tovana_ai_chat
