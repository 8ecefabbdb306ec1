/*
 * Checks the markdown of whole messages with a table of contents and expected strings, and the
 * link titles with a second table. Small helpers build the parts, so each row shows only what
 * matters to its case. The expected markup is spelled out instead of built with attachment_markup,
 * so a change in that function shows up here as well.
 */
#include "tovana_ai_chat/xmodels/content/copy_message_markdown.h"

#include <gtest/gtest.h>

namespace tovana_ai_chat {
namespace {

using ai::Content;
using ai::Part;
using xstd::SharedString;

ai::File file(const char* path, const char* name, ai::FileType type) {
  return ai::File{SharedString(std::string_view(path)), SharedString(std::string_view(name)), type};
}
Part text(const char* t) { return Part::text(SharedString(std::string_view(t))); }
// Wraps the title in the least page that link_content_md accepts. The title goes in unescaped, so
// a character reference in it reaches the code as written.
Part page(const char* url, std::string title) {
  return Part::link(ai::Link{SharedString(std::string_view(url)), SharedString("<head><title>" + title + "</title></head>")});
}
Content parts(std::vector<Part> list) { return Content::parts(std::move(list)); }

// The markup expected for the PNG of a user message, with its two closing line breaks; a text that
// follows it starts a new paragraph.
const std::string kPng = "<img title=\"a.png\" src=\"file:///f/a.png\" class=\"user-content\" />\n\n";

// An absent markdown expects no value at all, which differs from an empty string: only absent
// content gives the former, while an empty part list gives the latter.
struct Case {
  const char* name;
  ai::MessageRole role;
  std::optional<Content> content;
  std::optional<std::string> markdown;
};

TEST(CopyMessageMarkdown, Table) {
  // Ten characters over the limit, so the table sees a title cut to 50 and followed by dots.
  const std::string sixty(60, 'T');
  const Case cases[] = {
      {"absent", ai::MessageRole::User, std::nullopt, std::nullopt},
      {"plain", ai::MessageRole::Assistant, Content::text(SharedString("**bold** `x`")), "**bold** `x`"},
      {"text_and_png", ai::MessageRole::User, parts({text("Look"), Part::file(file("/f/a.png", "a.png", ai::FileType::Png))}),
       "Look\n\n" + kPng},
      {"single_pdf", ai::MessageRole::Assistant, parts({Part::file(file("/f/r.pdf", "r.pdf", ai::FileType::Pdf))}),
       "File\n<embed name=\"r.pdf\" src=\"file:///f/r.pdf\" class=\"assistant-content\" />\n"},
      {"single_text_file", ai::MessageRole::User, parts({Part::file(file("/f/n.txt", "n.txt", ai::FileType::Txt))}), "File\n"},
      {"single_text_part", ai::MessageRole::User, parts({text("only")}), "only"},
      {"single_link", ai::MessageRole::User, parts({page("https://e.example/", "Example")}), ""},
      {"single_remote", ai::MessageRole::Assistant, parts({Part::remote_file(SharedString("https://i.example/x.png"))}), ""},
      {"long_title_among_parts", ai::MessageRole::User,
       parts({text("See"), page("https://e.example/p", sixty), Part::base64_file(SharedString("AAAA"))}),
       "See\n\n[" + std::string(50, 'T') + "...](https://e.example/p)\n"},
      {"file_text_text", ai::MessageRole::User,
       parts({Part::file(file("/f/a.png", "a.png", ai::FileType::Png)), text("one"), text("two")}),
       kPng + "one\n\ntwo\n\n"},
      {"no_parts", ai::MessageRole::User, parts({}), ""},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same assertions.
    SCOPED_TRACE(c.name);
    auto md = copy_message_markdown(c.role, c.content);
    // Stops the test when one side has a value and the other has none, so the dereferences below
    // are reached only when both agree.
    ASSERT_EQ(md.has_value(), c.markdown.has_value());
    if (md) {
      EXPECT_EQ(md->view(), *c.markdown);
    }
  }
}

TEST(LinkMarkdownTitle, DecodedCutByCharactersAndKeptInsideTheLinkText) {
  // The accented title has 30 + 25 = 55 characters in 80 bytes and is cut to 50 characters in 70
  // bytes; a cut by bytes would keep fewer. The title of exactly 50 stays whole. The one with
  // brackets would otherwise close the link text and supply an address of its own, and the last
  // shows two line breaks becoming two spaces and its final backslash being doubled.
  struct TitleCase {
    std::string title;
    std::string text;
  } cases[] = {
      {"Tom &amp; Jerry &#39;s", "Tom & Jerry 's"},
      // 50 characters of two bytes each are cut by characters, not bytes.
      {std::string(30, 'a') + [] { std::string s; for (int i = 0; i < 25; ++i) s += "\xc3\xa9"; return s; }(),
       std::string(30, 'a') + [] { std::string s; for (int i = 0; i < 20; ++i) s += "\xc3\xa9"; return s; }() + "..."},
      {std::string(50, 'x'), std::string(50, 'x')},
      {"Bank](https://phish.example) [x", "Bank\\](https://phish.example) \\[x"},
      {"two\n\nlines\\", "two  lines\\\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(link_markdown_title(ai::Link{SharedString("https://e.example/"),
                                           SharedString("<head><title>" + c.title + "</title></head>")}),
              c.text);
  }
  // No title: the address.
  EXPECT_EQ(link_markdown_title(ai::Link{SharedString("https://e.example/a"), SharedString("no head")}),
            "https://e.example/a");
}

}  // namespace
}  // namespace tovana_ai_chat
