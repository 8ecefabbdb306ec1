/*
 * Tests convert() from the outside, without touching the writer or limit_nesting() directly. Small
 * snippets are compared with their exact markdown through a table of cases, in plain mode and in
 * CommonMark mode. Large and deeply nested pages are checked for surviving text, and the nested
 * ones also for running time and output size. The remaining tests pin down table escaping and
 * behaviour at the limits.
 */
#include "xhtml_markdown/markdown.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace xhtml_markdown {
namespace {

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// use only letters, digits and underscores.
struct Case {
  const char* name;
  const char* html;
  const char* markdown;
};

class PlainMode : public ::testing::TestWithParam<Case> {};

TEST_P(PlainMode, Converts) {
  auto md = convert(GetParam().html);
  // An ASSERT rather than an EXPECT, since reading *md is not allowed when the conversion failed.
  ASSERT_TRUE(md) << md.error();
  EXPECT_EQ(*md, GetParam().markdown);
}

// Each case isolates one rule, and the expected strings include the exact blank lines. In
// "link_without_text_dropped" the link disappears but the space inside it still separates a from
// b.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainMode,
    ::testing::Values(
        Case{"empty", "", ""},
        Case{"not_html", "just some words", "just some words"},
        Case{"whitespace_collapses", "<p>  a \n\t b   c </p>", "a b c"},
        Case{"paragraphs_blank_line", "<p>one</p><p>two</p>", "one\n\ntwo"},
        Case{"headings", "<h1>Title</h1><h3>Sub <i>x</i></h3><p>t</p>", "# Title\n\n### Sub *x*\n\nt"},
        Case{"empty_heading_dropped", "<h2> </h2><p>t</p>", "t"},
        Case{"head_script_style_dropped",
             "<html><head><title>T</title><style>p{}</style></head><body><script>var x=1;</script>"
             "<p>body</p><noscript>n</noscript></body></html>",
             "body"},
        Case{"link", "<p>see <a href=\"https://a.example/x?q=1\">the page</a> now</p>",
             "see [the page](https://a.example/x?q=1) now"},
        Case{"link_without_href_is_text", "<a>plain</a>", "plain"},
        Case{"script_link_is_text", "<a href=\"javascript:go()\">go</a>", "go"},
        Case{"link_without_text_dropped", "<p>a<a href=\"/x\"> </a>b</p>", "a b"},
        Case{"image", "<img src=\"/i.png\" alt=\"cat\">", "![cat](/i.png)"},
        Case{"emphasis", "<p><b>bold</b> and <em>it</em> and <s>gone</s></p>", "**bold** and *it* and ~~gone~~"},
        Case{"inline_code", "<p>run <code>ls -l</code></p>", "run `ls -l`"},
        Case{"pre_keeps_lines", "<pre><code>a  b\n  c\n</code></pre><p>x</p>", "```\na  b\n  c\n```\n\nx"},
        Case{"unordered_list", "<ul><li>one</li><li>two <b>2</b></li></ul>", "- one\n- two **2**"},
        Case{"ordered_list_start", "<ol start=\"3\"><li>c</li><li>d</li></ol>", "3. c\n4. d"},
        Case{"nested_list", "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>", "- a\n  - b\n- c"},
        Case{"blockquote", "<blockquote><p>q1</p><p>q2</p></blockquote><p>after</p>", "> q1\n>\n> q2\n\nafter"},
        Case{"line_break", "<p>a<br>b</p>", "a\nb"},
        Case{"rule", "<p>a</p><hr><p>b</p>", "a\n\n---\n\nb"},
        Case{"table", "<table><tr><th>h1</th><th>h|2</th></tr><tr><td>a</td><td>b</td></tr></table>",
             "| h1 | h\\|2 |\n| --- | --- |\n| a | b |"},
        Case{"entities_decoded", "<p>a &amp; b &lt;c&gt;</p>", "a & b <c>"},
        Case{"plain_mode_keeps_markdown_characters", "<p>*not* _em_ [x]</p>", "*not* _em_ [x]"},
        Case{"space_inside_inline_kept", "<p>a<b> bold </b>b</p>", "a **bold** b"},
        Case{"divs_break_lines", "<div>a</div><div>b</div>", "a\nb"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers both sides of the rule: markers in running text get a backslash, while the same
// characters inside <code> stay as they are.
TEST(CommonMarkMode, EscapesMarkdownCharactersInText) {
  auto md = convert("<p>*a* _b_ [c] # d</p><p><code>*x*</code></p>", Options{.commonmark = true});
  ASSERT_TRUE(md);
  EXPECT_EQ(*md, "\\*a\\* \\_b\\_ \\[c\\] \\# d\n\n`*x*`");
}

TEST(PlainMode, LargeDocumentIsLinear) {
  std::string html = "<html><body>";
  // Each paragraph yields at most 21 bytes with its blank line, about 420,000 in all. That is
  // below the default limit of 1,048,576, so the last paragraph must still be present.
  for (int i = 0; i < 20000; ++i) html += "<p>paragraph <b>" + std::to_string(i) + "</b></p>";
  html += "</body></html>";
  auto md = convert(html);
  ASSERT_TRUE(md);
  // The first 29 characters are 15 for the first paragraph, 2 newlines and 12 for the start of the
  // next.
  EXPECT_EQ(md->substr(0, 29), "paragraph **0**\n\nparagraph **");
  EXPECT_NE(md->find("paragraph **19999**"), std::string::npos);
}

TEST(PlainMode, InvalidUtf8DoesNotFail) {
  // The bytes 0xff and 0xfe never occur in valid UTF-8. The space before b also ends the hex
  // escape, which would otherwise take b as another digit. Only the first character is checked, so
  // the replacement of the bad bytes is left open.
  auto md = convert(std::string("<p>a\xff\xfe b</p>"));
  ASSERT_TRUE(md);
  EXPECT_EQ(md->front(), 'a');
}

std::string repeat(std::string_view piece, int n) {
  std::string s;
  s.reserve(piece.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// Hostile shapes of about 100 KB each: deep nesting must neither exhaust the stack nor make the
// parser or the writer quadratic.
struct Hostile {
  const char* name;
  // Owned by the struct because the pages are built at run time, unlike the literals in Case.
  std::string html;
  // Text placed at the innermost level, which has to survive even though the tags around it are
  // dropped or flattened.
  const char* must_contain;
};

class HostilePages : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostilePages, FinishQuicklyAndKeepTheText) {
  // A steady clock is not moved by changes to the system time. Only the conversion is timed, as
  // the page was built beforehand.
  auto start = std::chrono::steady_clock::now();
  auto md = convert(GetParam().html);
  auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(md) << md.error();
  EXPECT_NE(md->find(GetParam().must_contain), std::string::npos);
  // Tens of milliseconds in an optimised build; the bound leaves room for sanitizers and a loaded
  // machine while still catching the quadratic cases, which took from seconds to minutes.
  EXPECT_LT(elapsed, std::chrono::seconds(3));
  EXPECT_LE(md->size(), Options{}.max_bytes);
}

// The table and list shapes are never closed, so they also cover elements left open at the end of
// the input. The div shape has text on each level, and the table shape puts a pipe in each cell to
// exercise escaping across nested tables.
INSTANTIATE_TEST_SUITE_P(
    Shapes, HostilePages,
    ::testing::Values(Hostile{"nested_bold", repeat("<b>", 30000) + "deep" + repeat("</b>", 30000), "deep"},
                      Hostile{"nested_div", repeat("<div>x", 10000) + "deep" + repeat("</div>", 10000), "deep"},
                      Hostile{"nested_tables", repeat("<table><tr><td>a|", 3000) + "deep", "deep"},
                      Hostile{"nested_lists", repeat("<ul><li>", 12000) + "deep", "deep"}),
    [](const auto& info) { return std::string(info.param.name); });

// The inner cells become words of the outer cell, which leaves a single column. Escaping each
// level separately would add further backslashes to the inner pipe.
TEST(Tables, NestedTableCellsAreEscapedOnce) {
  auto md = convert("<table><tr><td>out|er<table><tr><td>in|ner</td><td>b</td></tr></table></td></tr></table>");
  ASSERT_TRUE(md) << md.error();
  EXPECT_EQ(*md, "| out\\|er in\\|ner b |\n| --- |");
}

// CommonMark mode has already turned the text into "a\|b" when the cell is escaped, so the pipe
// must keep its single backslash.
TEST(Tables, CommonMarkPipesAreNotEscapedTwice) {
  auto md = convert("<table><tr><td>a|b</td></tr></table>", Options{.commonmark = true});
  ASSERT_TRUE(md) << md.error();
  EXPECT_EQ(*md, "| a\\|b |\n| --- |");
}

TEST(Limits, OutputStopsAtTheLimitOnACharacterBoundary) {
  std::string html = "<p>" + repeat("\xc3\xa9", 1000) + "</p>";
  // Each character takes two bytes, so an odd limit of 101 falls inside the 51st. The result must
  // end after 50 characters, at 100 bytes.
  auto md = convert(html, Options{.max_bytes = 101});
  ASSERT_TRUE(md) << md.error();
  EXPECT_EQ(md->size(), 100u);
  EXPECT_EQ(*md, repeat("\xc3\xa9", 50));
}

TEST(Limits, DeepContentStaysInOrder) {
  // Opens 600 containers, of which 128 are kept and 472 dropped. The <b> is beyond the limit too,
  // hence "a b c" without asterisks. The end tags first use up the 472 and then close the 128, so
  // the last paragraph lies outside the nest again.
  auto md = convert(repeat("<div><span>", 300) + "a <b>b</b> c" + repeat("</span></div>", 300) + "<p>after</p>");
  ASSERT_TRUE(md) << md.error();
  EXPECT_NE(md->find("a b c"), std::string::npos) << *md;
  EXPECT_GT(md->find("after"), md->find("a b c"));
}

}  // namespace
}  // namespace xhtml_markdown
