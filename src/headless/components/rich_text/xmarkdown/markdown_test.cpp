// Markdown to markups: tables of what each construct becomes (both coordinates of every markup),
// the HTML inside markdown, the class styles, the length attributes; then the streaming conversion,
// delta by delta, against one conversion of each prefix over the benchmark's corpus, the CommonMark
// examples and a chat reply; and the hostile shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "headless/components/rich_text/xmarkdown/markdown.h"
#include "headless/components/rich_text/xmarkdown/xhtml/class_style.h"
#include "headless/components/rich_text/xmarkdown/xhtml/compute_html.h"
#include "xcommonmark/hostile.h"
#include "xcommonmark/test_examples.h"
#include "xstd/allocation_test_support.h"
#include "xstd/work_count.h"

namespace headless {
namespace {

struct Case {
  const char* name;
  const char* markdown;
  const char* markups;  // one per line, framed by line breaks
};

std::string table(std::string_view markdown) { return "\n" + debug_string(markdown_to_rich_text(markdown)); }

const Case kConversions[] = {
    {"empty markdown", "", "\n"},
    {"a paragraph of five letters", "hello", R"(
Tag(Paragraph((0, 0)))
Text((0, 0)..(5, 5))
TagEnd(Paragraph((4, 5)))
)"},
    {"two one-letter lines", "a\nb", R"(
Tag(Paragraph((0, 0)))
Text((0, 0)..(1, 1))
SoftBreak((1, 1))
Text((2, 2)..(3, 3))
TagEnd(Paragraph((2, 3)))
)"},
    {"a URL in a sentence of a paragraph that does not start at 0", "# h\n\nsee https://a.b/c now", R"(
Tag(Heading { heading_level: H1, rich_text_ix: (0, 0) })
Text((2, 0)..(3, 1))
TagEnd(Heading((3, 1)))
Tag(Paragraph((5, 2)))
Text((5, 2)..(9, 6))
Span(Link(LinkTag { element_id: Integer(9), url: "https://a.b/c", title: None, utf8_range: 9..22, rich_text_ix: (9, 6) }))
Text((9, 6)..(22, 19))
SpanEnd(Link((22, 19)))
Text((22, 19)..(26, 23))
TagEnd(Paragraph((25, 23)))
)"},
    {"a link whose text is a URL: the found link inside, inner end first", "[https://a.b](https://a.b)", R"(
Tag(Paragraph((0, 0)))
Span(Link(LinkTag { element_id: Integer(0), url: "https://a.b", title: None, utf8_range: 1..12, rich_text_ix: (0, 0) }))
Span(Link(LinkTag { element_id: Integer(1), url: "https://a.b", title: None, utf8_range: 1..12, rich_text_ix: (1, 0) }))
Text((1, 0)..(12, 11))
SpanEnd(Link((12, 11)))
SpanEnd(Link((26, 11)))
TagEnd(Paragraph((25, 11)))
)"},
    {"an e-mail address is a link to the bare address", "mail me@x.org now", R"(
Tag(Paragraph((0, 0)))
Text((0, 0)..(5, 5))
Span(Link(LinkTag { element_id: Integer(5), url: "me@x.org", title: None, utf8_range: 5..13, rich_text_ix: (5, 5) }))
Text((5, 5)..(13, 13))
SpanEnd(Link((13, 13)))
Text((13, 13)..(17, 17))
TagEnd(Paragraph((16, 17)))
)"},
    {"a link covers every text up to its end", "[a *b* c](u)", R"(
Tag(Paragraph((0, 0)))
Span(Link(LinkTag { element_id: Integer(0), url: "u", title: None, utf8_range: 1..8, rich_text_ix: (0, 0) }))
Text((1, 0)..(3, 2))
Span(Emphasis((3, 2)))
Text((4, 2)..(5, 3))
SpanEnd(Emphasis((6, 3)))
Text((6, 3)..(8, 5))
SpanEnd(Link((12, 5)))
TagEnd(Paragraph((11, 5)))
)"},
    {"a link holding only an image keeps 0..0; later text is not its text", "[![i](p)](u) later", R"(
Tag(Paragraph((0, 0)))
Span(Link(LinkTag { element_id: Integer(0), url: "u", title: None, utf8_range: 0..0, rich_text_ix: (0, 0) }))
Tag(Image(ImageTag { url: "p", title: None, alt_text: Some("i"), rich_text_ix: (1, 0), style: StyleRefinement { .. }, image_style: ImageStyle { grayscale: false, object_fit: Contain }, class: None }))
TagEnd(Image((8, 0)))
SpanEnd(Link((12, 0)))
Text((12, 0)..(18, 6))
TagEnd(Paragraph((17, 6)))
)"},
    {"inline code of four letters", "`code` x", R"(
Tag(Paragraph((0, 0)))
Span(Code { rich_text_range: (1, 0)..(5, 4) })
Text((6, 4)..(8, 6))
TagEnd(Paragraph((7, 6)))
)"},
    {"double backticks: the source keeps one of each, the code shows without them", "`` a`b ``", R"(
Tag(Paragraph((0, 0)))
Span(Code { rich_text_range: (1, 0)..(8, 3), text: "a`b" })
TagEnd(Paragraph((8, 3)))
)"},
    {"an apostrophe shows as its three bytes", "don't", R"(
Tag(Paragraph((0, 0)))
Text((0, 0)..(3, 3))
Text((3, 3)..(4, 6), "’")
Text((4, 6)..(5, 7))
TagEnd(Paragraph((4, 7)))
)"},
    {"quotes, dashes, an ellipsis and an entity show as the parser gives them", "\"q\" -- a... &amp;", R"(
Tag(Paragraph((0, 0)))
Text((0, 0)..(1, 3), "“")
Text((1, 3)..(2, 4))
Text((2, 4)..(3, 7), "”")
Text((3, 7)..(4, 8))
Text((4, 8)..(6, 11), "–")
Text((6, 11)..(8, 13))
Text((8, 13)..(11, 16), "…")
Text((11, 16)..(12, 17))
Text((12, 17)..(17, 18), "&")
TagEnd(Paragraph((16, 18)))
)"},
    {"math is shown as written, delimiters included", "$x^2$ and $$y$$", R"(
Tag(Paragraph((0, 0)))
Text((0, 0)..(5, 5))
Text((5, 5)..(10, 10))
Text((10, 10)..(15, 15))
TagEnd(Paragraph((14, 15)))
)"},
    {"a hard break takes one position", "a  \nb", R"(
Tag(Paragraph((0, 0)))
Text((0, 0)..(1, 1))
HardBreak((1, 1))
Text((4, 2)..(5, 3))
TagEnd(Paragraph((4, 3)))
)"},
    {"a rule ends before its line break", "***\n", R"(
Rule((0, 0)..(3, 0))
)"},
    {"a fenced block keeps its whole info string and its text range", "```rust ignore\nfn main() {}\n```\n", R"(
Tag(CodeBlock(CodeBlockTag { syntax_name: Some("rust ignore"), rich_text_ix: (0, 0), text_rich_text_range: (15, 0)..(28, 13), span_layout: SpanLayout { bounds: Bounds { origin: Point { x: 0 px, y: 0 px }, size: Size { 0 px × 0 px } }, line_box_count: 0 } }))
TagEnd(CodeBlock((30, 13)))
)"},
    {"a fence in a quote shows its code without the prefixes", "> ```\n> a\n>  b\n> ```\n", R"(
Tag(Blockquote((0, 0)))
Tag(CodeBlock(CodeBlockTag { syntax_name: Some(""), rich_text_ix: (2, 0), text_rich_text_range: (8, 0)..(15, 5), span_layout: SpanLayout { bounds: Bounds { origin: Point { x: 0 px, y: 0 px }, size: Size { 0 px × 0 px } }, line_box_count: 0 }, text: "a\n b\n" }))
TagEnd(CodeBlock((19, 5)))
TagEnd(Blockquote)
)"},
    {"an indented block has no syntax name", "x\n\n    code\n", R"(
Tag(Paragraph((0, 0)))
Text((0, 0)..(1, 1))
TagEnd(Paragraph((1, 1)))
Tag(CodeBlock(CodeBlockTag { syntax_name: None, rich_text_ix: (7, 2), text_rich_text_range: (7, 2)..(12, 7), span_layout: SpanLayout { bounds: Bounds { origin: Point { x: 0 px, y: 0 px }, size: Size { 0 px × 0 px } }, line_box_count: 0 } }))
TagEnd(CodeBlock((11, 7)))
)"},
    {"image alt text with an entity: only the last text", "![a &amp; b](u)", R"(
Tag(Paragraph((0, 0)))
Tag(Image(ImageTag { url: "u", title: None, alt_text: Some(" b"), rich_text_ix: (0, 0), style: StyleRefinement { .. }, image_style: ImageStyle { grayscale: false, object_fit: Contain }, class: None }))
TagEnd(Image((15, 0)))
TagEnd(Paragraph((14, 0)))
)"},
    {"image alt text with emphasis: the emphasised word is text", "![a *b* c](u)", R"(
Tag(Paragraph((0, 0)))
Tag(Image(ImageTag { url: "u", title: None, alt_text: Some("a "), rich_text_ix: (0, 0), style: StyleRefinement { .. }, image_style: ImageStyle { grayscale: false, object_fit: Contain }, class: None }))
Span(Emphasis((4, 0)))
Text((5, 0)..(6, 1))
SpanEnd(Emphasis((7, 1)))
Text((7, 1)..(9, 3))
TagEnd(Image((13, 3)))
TagEnd(Paragraph((12, 3)))
)"},
    {"a table: head cells and first-row cells share row 0", "| a |\n|---|\n| 1 |\n| 2 |\n", R"(
Tag(Table(TableTag { column_alignments: [None], row_count: 2, rich_text_ix: (0, 0) }))
Tag(TableHead(TableHeadTag { rich_text_ix: (0, 0), head_ix: 0 }))
Tag(TableCell(TableCellTag { rich_text_ix: (2, 0), row_ix: 0, column_ix: 0 }))
Text((2, 0)..(3, 1))
TagEnd(TableCell(TableCellTagEnd { rich_text_ix: (3, 1) }))
TagEnd(TableHead(TableHeadTagEnd { rich_text_ix: (6, 1) }))
Tag(TableRow(TableRowTag { rich_text_ix: (12, 1), row_ix: 0 }))
Tag(TableCell(TableCellTag { rich_text_ix: (14, 1), row_ix: 0, column_ix: 0 }))
Text((14, 1)..(15, 2))
TagEnd(TableCell(TableCellTagEnd { rich_text_ix: (15, 2) }))
TagEnd(TableRow(TableRowTagEnd { rich_text_ix: (18, 2) }))
Tag(TableRow(TableRowTag { rich_text_ix: (18, 2), row_ix: 1 }))
Tag(TableCell(TableCellTag { rich_text_ix: (20, 2), row_ix: 1, column_ix: 0 }))
Text((20, 2)..(21, 3))
TagEnd(TableCell(TableCellTagEnd { rich_text_ix: (21, 3) }))
TagEnd(TableRow(TableRowTagEnd { rich_text_ix: (24, 3) }))
TagEnd(Table(TableTagEnd { rich_text_ix: (24, 3) }))
)"},
    {"a tight list: item ends at their text", "- a\n- b\n", R"(
Tag(List(ListTag { list_level: 0, start_ix: None, rich_text_ix: (0, 0) }))
Tag(ListItem((0, 0)))
Text((2, 0)..(3, 1))
TagEnd(ListItem((3, 1)))
Tag(ListItem((4, 2)))
Text((6, 2)..(7, 3))
TagEnd(ListItem((7, 3)))
TagEnd(List((7, 3)))
)"},
    {"a loose list: item ends one past their paragraph", "- a\n\n- b\n", R"(
Tag(List(ListTag { list_level: 0, start_ix: None, rich_text_ix: (0, 0) }))
Tag(ListItem((0, 0)))
Tag(Paragraph((2, 0)))
Text((2, 0)..(3, 1))
TagEnd(Paragraph((3, 1)))
TagEnd(ListItem((4, 2)))
Tag(ListItem((5, 3)))
Tag(Paragraph((7, 3)))
Text((7, 3)..(8, 4))
TagEnd(Paragraph((8, 4)))
TagEnd(ListItem((8, 5)))
TagEnd(List((8, 5)))
)"},
    {"nested list ends share one position", "1. x\n   - y\n", R"(
Tag(List(ListTag { list_level: 0, start_ix: Some(1), rich_text_ix: (0, 0) }))
Tag(ListItem((0, 0)))
Text((3, 0)..(4, 1))
Tag(List(ListTag { list_level: 1, start_ix: None, rich_text_ix: (8, 1) }))
Tag(ListItem((8, 1)))
Text((10, 1)..(11, 2))
TagEnd(ListItem((11, 2)))
TagEnd(List((11, 2)))
TagEnd(ListItem((11, 2)))
TagEnd(List((11, 2)))
)"},
    {"a task list marker has no position", "- [x] done\n", R"(
Tag(List(ListTag { list_level: 0, start_ix: None, rich_text_ix: (0, 0) }))
Tag(ListItem((0, 0)))
TaskListMarker(true)
Text((5, 0)..(10, 5))
TagEnd(ListItem((10, 5)))
TagEnd(List((10, 5)))
)"},
    {"front matter", "---\ntitle: x\n---\nbody\n", R"(
Tag(MetadataBlock(YamlStyle))
Text((4, 0)..(13, 9))
TagEnd(MetadataBlock(YamlStyle))
Tag(Paragraph((17, 9)))
Text((17, 9)..(21, 13))
TagEnd(Paragraph((21, 13)))
)"},
    {"a footnote reference drops its label; the definition keeps it", "a[^1]\n\n[^1]: n\n", R"(
Tag(Paragraph((0, 0)))
Text((0, 0)..(1, 1))
FootnoteReference
TagEnd(Paragraph((5, 1)))
Tag(FootnoteDefinition("1"))
Tag(Paragraph((13, 2)))
Text((13, 2)..(14, 3))
TagEnd(Paragraph((14, 3)))
TagEnd(FootnoteDefinition)
)"},
};

TEST(MarkdownToRichText, Constructs) {
  for (const Case& c : kConversions) EXPECT_EQ(table(c.markdown), c.markups) << c.name;
}

TEST(MarkdownToRichText, TableRowCountsBodyRowsAtLeastOne) {
  auto row_count = [](std::string_view md) -> std::uint64_t {
    RichTextMarkups m = markdown_to_rich_text(md);
    for (std::size_t i = 0; i < m.size(); ++i) {
      const RichTextMarkup markup = m[i];
      if (const auto* t = std::get_if<RichTextTag>(&markup)) {
        if (const TableTag* table = t->table()) return table->row_count;
      }
    }
    return 0;
  };
  EXPECT_EQ(row_count("| a |\n|---|\n| 1 |\n| 2 |\n"), 2u);
  EXPECT_EQ(row_count("| a |\n|---|\n| 1 |\n"), 1u);
  EXPECT_EQ(row_count("| a |\n|---|\n"), 1u);
}

const Case kHtml[] = {
    {"an image: alt decoded, class kept, the width attribute over the width class",
     "<img src=\"x.png\" alt=\"An &amp; b\" class=\"w-[96px] object-cover\" width=\"50%\">\n", R"(
Tag(Image(ImageTag { url: "x.png", title: None, alt_text: Some("An & b"), rich_text_ix: (0, 0), style: StyleRefinement { size: SizeRefinement { width: Some(50%), height: None }, .. }, image_style: ImageStyle { grayscale: false, object_fit: Cover }, class: Some("w-[96px] object-cover") }))
TagEnd(Image((77, 0)))
)"},
    {"no src: no image, no embed; a line feed still counts", "<img alt=x>\n<embed type=t>\n<embed src=e.swf name=n type=application/x class=\"rounded-md\">\n", R"(
Tag(Embed(EmbedTag { rich_text_ix: (27, 2), name: Some("n"), url: "e.swf", mine_type: Some("application/x"), style: StyleRefinement { corner_radii: CornersRefinement { top_left: Some(0.375rem), top_right: Some(0.375rem), bottom_right: Some(0.375rem), bottom_left: Some(0.375rem) }, .. } }))
TagEnd(Embed((90, 2)))
)"},
    {"a div line with its line feed: the end one position after the tag", "<div class=\"flex p-2\">\n", R"(
Tag(Div(DivTag { rich_text_ix: (0, 0), style: StyleRefinement { display: Flex, padding: EdgesRefinement { top: Some(0.5rem), right: Some(0.5rem), bottom: Some(0.5rem), left: Some(0.5rem) }, .. }, class: Some("flex p-2") }))
TagEnd(Div(DivTagEnd { rich_text_ix: (23, 1) }))
)"},
    {"a div with a word: an empty paragraph where the event stands", "para\n\n<div>word</div>\n", R"(
Tag(Paragraph((0, 0)))
Text((0, 0)..(4, 4))
TagEnd(Paragraph((4, 4)))
Tag(Div(DivTag { rich_text_ix: (6, 5), style: StyleRefinement { .. }, class: None }))
Tag(Paragraph((6, 5)))
Text((6, 5)..(6, 5))
TagEnd(Paragraph((6, 5)))
TagEnd(Div(DivTagEnd { rich_text_ix: (22, 5) }))
)"},
    {"inline tags and a line break add nothing; the text between is markdown's", "a <span>b</span> <br> <kbd>k</kbd>\n", R"(
Tag(Paragraph((0, 0)))
Text((0, 0)..(2, 2))
Text((8, 2)..(9, 3))
Text((16, 3)..(17, 4))
Text((21, 4)..(22, 5))
Text((27, 5)..(28, 6))
TagEnd(Paragraph((34, 6)))
)"},
    {"comments and a doctype", "<!-- c -->\n<!doctype html>\n", "\n"},
};

TEST(ComputeHtml, InsideMarkdown) {
  for (const Case& c : kHtml) EXPECT_EQ(table(c.markdown), c.markups) << c.name;
}

TEST(ComputeHtml, AudioIsOneTagWithoutTracks) {
  std::uint64_t r = 3;
  std::vector<RichTextMarkup> m = compute_html(10, 60, r, "<audio controls><source src=a.ogg><track src=t.vtt></audio>");
  EXPECT_EQ(debug_string(m), R"(Tag(Audio(AudioTag { tracks: [], rich_text_ix: (10, 3) }))
TagEnd(Audio(AudioTagEnd { rich_text_ix: (60, 3) }))
)");
  EXPECT_EQ(r, 3u);
}

TEST(ComputeHtml, DeepNestingIsCutBeforeParsing) {
  // 30,000 nested divs on one line: the parser's cost would grow with the square of the depth.
  std::string html;
  for (int i = 0; i < 30000; ++i) html += "<div class=\"p-1\">";
  html += "<img src=\"deep.png\">";
  for (int i = 0; i < 30000; ++i) html += "</div>";
  std::uint64_t r = 0;
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<RichTextMarkup> m = compute_html(0, html.size(), r, html);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  std::size_t divs = 0, images = 0;
  for (const RichTextMarkup& x : m) {
    if (const auto* t = std::get_if<RichTextTag>(&x)) {
      divs += t->kind == RichTextTagKind::Div;
      images += t->kind == RichTextTagKind::Image;
    }
  }
  EXPECT_EQ(divs, 128u);
  EXPECT_EQ(images, 1u) << "content below the cut stays";
}

struct ClassCase {
  const char* class_name;
  std::string expected;
};

TEST(ClassStyle, PatternsMatchAnywhereAndLaterMatchesWin) {
  using geometry::DefiniteLength;
  using geometry::FixedLength;
  using geometry::Rems;
  auto style = [](const char* c) { return style_from_class(SharedString(std::string_view(c))); };
  zazi::StyleRefinement flex;
  flex.display = zazi::Display::Flex;
  flex.align_items = zazi::AlignItems::Center;
  flex.gap = {DefiniteLength(Rems(0.5f)), DefiniteLength(Rems(0.5f))};
  flex.corner_radii = {FixedLength(Rems(0.5f)), FixedLength(Rems(0.5f)), FixedLength(Rems(0.5f)), FixedLength(Rems(0.5f))};
  flex.padding = {DefiniteLength(Rems(0.5f)), DefiniteLength(Rems(0.5f)), DefiniteLength(Rems(0.5f)),
                  DefiniteLength(Rems(0.5f))};  // the tail of gap-2 is p-2
  EXPECT_EQ(style("flex items-center gap-2 rounded-lg"), flex);

  zazi::StyleRefinement top;
  top.padding = {DefiniteLength(Rems(1.0f)), DefiniteLength(Rems(1.0f)), DefiniteLength(Rems(1.0f)),
                 DefiniteLength(Rems(1.0f))};
  EXPECT_EQ(style("top-4"), top);
  EXPECT_EQ(style("inline-block").display, zazi::Display::Block);
  EXPECT_EQ(style("flex-col").display, zazi::Display::Flex);
  EXPECT_EQ(style("absolute relative").position, zazi::Position::Relative) << "the later match wins";
  EXPECT_EQ(style("items-end").align_items, zazi::AlignItems::FlexEnd);
  EXPECT_EQ(style("items-start").align_items, zazi::AlignItems::FlexStart);
  EXPECT_EQ(style("items-baseline").align_items, zazi::AlignItems::Baseline);
  EXPECT_EQ(style("p-8 gap-12"), zazi::StyleRefinement{}) << "steps outside 1 to 4 change nothing";
  EXPECT_EQ(style("border-10").border_widths.left, FixedLength(geometry::Pixels(1.0f)));
  EXPECT_EQ(style("border-3").border_widths.top, FixedLength(geometry::Pixels(3.0f)));
  EXPECT_EQ(style("rounded-2xl rounded-full"), zazi::StyleRefinement{});
  EXPECT_EQ(style("rounded-sm").corner_radii.top_left, FixedLength(Rems(0.25f)));
  EXPECT_EQ(style("rounded-md").corner_radii.bottom_right, FixedLength(Rems(0.375f)));
  EXPECT_EQ(style("rounded-xl").corner_radii.top_right, FixedLength(Rems(0.75f)));

  zazi::StyleRefinement sizes;
  sizes.size.width = geometry::pixels_length(96);
  sizes.size.height = geometry::rems_length(2.5f);
  sizes.max_size.width = geometry::fraction_length(0.5f);
  sizes.min_size.height = geometry::pixels_length(40);
  EXPECT_EQ(style("w-[96px] h-[2.5rem] max-w-[50%] min-h-[40px]"), sizes);
  EXPECT_EQ(style("min-w-[3rem] max-h-[10px]").min_size.width, geometry::rems_length(3));
  EXPECT_EQ(style("min-w-[3rem] max-h-[10px]").max_size.height, geometry::pixels_length(10));
  EXPECT_EQ(style_from_class(std::nullopt), zazi::StyleRefinement{});
}

TEST(ClassStyle, ImageFitTakesTheFirstWholeWord) {
  auto fit = [](const char* c) { return image_style_from_class(SharedString(std::string_view(c))).object_fit; };
  EXPECT_EQ(fit("object-cover object-contain"), zazi::ObjectFit::Cover);
  EXPECT_EQ(fit("myobject-cover"), zazi::ObjectFit::Contain);
  EXPECT_EQ(fit("object-fill"), zazi::ObjectFit::Fill);
  EXPECT_EQ(fit("x object-scale-down"), zazi::ObjectFit::ScaleDown);
  EXPECT_EQ(fit("object-none"), zazi::ObjectFit::None);
  EXPECT_EQ(image_style_from_class(std::nullopt).object_fit, zazi::ObjectFit::Contain);
  EXPECT_FALSE(image_style_from_class(std::nullopt).grayscale);
}

TEST(ParseHtmlLength, PercentPixelsOrNone) {
  using geometry::DefiniteLength;
  struct {
    const char* text;
    std::optional<DefiniteLength> length;
  } cases[] = {
      {"50%", DefiniteLength::fraction(0.5f)},   {"50%%", DefiniteLength::fraction(0.5f)},
      {"80px", DefiniteLength(geometry::Pixels(80))}, {"80", DefiniteLength(geometry::Pixels(80))},
      {"10pxpx", DefiniteLength(geometry::Pixels(10))}, {"12.5", DefiniteLength(geometry::Pixels(12.5f))},
      {"2em", std::nullopt}, {"", std::nullopt}, {"3rem", std::nullopt}, {"auto", std::nullopt},
      {" 80", std::nullopt}, {"80 ", std::nullopt}, {"%", std::nullopt}, {"px", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_html_length(c.text), c.length) << '"' << c.text << '"';
}

TEST(ParseHtmlLength, AFailedAttributeLeavesTheClassSize) {
  RichTextMarkups m = markdown_to_rich_text("<img src=a width=2em class=\"w-[96px]\">\n");
  const RichTextMarkup first = m[0];
  const auto* tag = std::get_if<RichTextTag>(&first);
  ASSERT_TRUE(tag && tag->image());
  EXPECT_EQ(tag->image()->style.size.width, geometry::pixels_length(96));
}

// ---- streaming --------------------------------------------------------------------------------

// How a streamed text reaches the conversion: one text appended to in place (a chat message),
// or a new copy of every prefix (a caller that rebuilds its text), which must be compared.
enum class Feed { InPlace, Copies };

// The whole conversions of a text's prefixes, each made once: the streams of one text in several
// feeds or seeds compare many of the same prefixes, and a conversion costs far more than a compare.
class WholeConversions {
 public:
  explicit WholeConversions(std::string_view text) : text_(text), at_(text.size() + 1) {}
  const RichTextMarkups& of(std::size_t bytes) {
    if (!at_[bytes]) at_[bytes] = markdown_to_rich_text(text_.substr(0, bytes));
    return *at_[bytes];
  }

 private:
  std::string_view text_;
  std::vector<std::optional<RichTextMarkups>> at_;
};

// Feeds `text` in deltas of the sizes `next()` gives (cut back to a character boundary) and checks
// each prefix against a conversion of its own (from `wholes` when given, which must be of `text`).
// `each`, when given, sees every prefix's size and the path its delta took. Returns how often each
// path ran.
template <class Next>
std::array<std::size_t, 5> stream(std::string_view text, Next&& next, const std::string& name,
                                  Feed feed = Feed::InPlace, WholeConversions* wholes = nullptr,
                                  const std::function<void(std::size_t, MarkdownConversion::Kind)>& each = {}) {
  std::optional<WholeConversions> own;
  if (!wholes) wholes = &own.emplace(text);
  MarkdownConversion conversion;
  std::array<std::size_t, 5> kinds{};
  SharedString growing;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t n = std::max<std::size_t>(1, next());
    std::size_t to = std::min(text.size(), at + n);
    while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
    if (feed == Feed::InPlace) {
      growing.append(text.substr(at, to - at));
    } else {
      growing = SharedString(text.substr(0, to));
    }
    at = to;
    const RichTextMarkups& got = conversion.convert(growing);
    ++kinds[static_cast<std::size_t>(conversion.last_kind())];
    if (each) each(growing.size(), conversion.last_kind());
    const RichTextMarkups& whole = wholes->of(growing.size());
    if (!(got == whole)) {
      ADD_FAILURE() << name << ": prefix of " << growing.size() << " bytes differs\n--- streamed\n"
                    << debug_string(got) << "--- whole\n"
                    << debug_string(whole) << "--- text\n"
                    << growing.view();
      return kinds;
    }
  }
  return kinds;
}

using K = MarkdownConversion::Kind;
std::size_t count(const std::array<std::size_t, 5>& k, K kind) { return k[static_cast<std::size_t>(kind)]; }

// Streams `markdown` in deltas of each of `steps` bytes: every prefix equals its own conversion
// (see `stream`), and more deltas go on from a point (or only lengthen the last text) than
// convert in full.
void expect_resumed_streams(const std::string& name, std::string_view markdown, std::initializer_list<std::size_t> steps) {
  for (std::size_t step : steps) {
    const auto kinds = stream(markdown, [step] { return step; }, name + ", step " + std::to_string(step));
    EXPECT_GT(count(kinds, K::Tail) + count(kinds, K::Text), count(kinds, K::Full)) << name;
  }
}

struct NamedMarkdown {
  const char* name;
  std::string markdown;
};
// The same for each of `cases`.
void expect_resumed_streams(std::span<const NamedMarkdown> cases, std::initializer_list<std::size_t> steps) {
  for (const NamedMarkdown& c : cases) expect_resumed_streams(c.name, c.markdown, steps);
}

TEST(MarkdownConversion, ChatCorpusDeltaByDeltaEqualsWholeConversions) {
  const std::string corpus = xcommonmark::hostile::chat_text(6000);
  WholeConversions wholes(corpus);
  for (Feed feed : {Feed::InPlace, Feed::Copies}) {
    std::uint32_t seed = 7;
    auto sizes = [&] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<std::size_t>(1 + (seed >> 16) % 40);
    };
    const std::string name = feed == Feed::InPlace ? "chat corpus, in place" : "chat corpus, copies";
    auto kinds = stream(corpus, sizes, name, feed, &wholes);
    // The corpus repeats one reference definition: only the deltas that change what it reads
    // convert in full.
    EXPECT_GT(count(kinds, K::Tail) + count(kinds, K::Text), 8 * count(kinds, K::Full)) << name;
    EXPECT_GT(count(kinds, K::Fence), 0u) << name;
    EXPECT_GT(count(kinds, K::Text), 0u) << name;
  }
}

TEST(MarkdownConversion, ExamplesInSmallDeltasEqualWholeConversions) {
  std::vector<xcommonmark::testing::Example> all = xcommonmark::testing::commonmark_examples();
  for (const auto& ex : xcommonmark::testing::gfm_examples()) all.push_back(ex);
  ASSERT_GT(all.size(), 1300u);
  // Each feed cuts every example as it would alone: the sizes run on across the examples.
  std::size_t n[2] = {0, 0};
  for (const auto& ex : all) {
    WholeConversions wholes(ex.markdown);
    for (Feed feed : {Feed::InPlace, Feed::Copies}) {
      std::size_t& k = n[feed == Feed::InPlace ? 0 : 1];
      stream(ex.markdown, [&k] { return 1 + k++ % 3; },
             "example " + std::to_string(ex.number) + (feed == Feed::InPlace ? ", in place" : ", copies"), feed,
             &wholes);
      if (HasFailure()) return;
    }
  }
}

// A reply as a model streams it: prose, a table, lists, a long fence, HTML, and definitions that
// arrive at the end.
const char* const kChatReply = R"(Here's how to **set up** the project -- step by step:

1. Clone the repository from https://example.com/repo.git
2. Install the *dependencies*:

   ```bash
   npm install
   ```

3. Run it.

| Command | What it does |
|:--|--:|
| `make` | builds |
| `make test` | runs the tests &amp; checks |

```python
def main():
    print("hello")  # a comment with ``` inside

    for i in range(10):
        print(i)
```

> **Tip:** ask me@example.org if anything "breaks".

<div class="flex gap-2">
<img src="diagram.png" alt="Diagram" width="320">
</div>

See the [docs][d] and the notes[^n]. Term
: its definition

***

[d]: https://example.com/docs "Docs"
[^n]: A footnote.
)";

TEST(MarkdownConversion, ChatReplyInEverySizeOfDeltaEqualsWholeConversions) {
  WholeConversions wholes(kChatReply);
  for (Feed feed : {Feed::InPlace, Feed::Copies}) {
    for (std::size_t step : {1u, 3u, 7u, 20u, 64u}) {
      const std::string name = "chat reply, step " + std::to_string(step) + (feed == Feed::InPlace ? ", in place" : ", copies");
      auto kinds = stream(kChatReply, [step] { return step; }, name, feed, &wholes);
      EXPECT_GT(count(kinds, K::Tail) + count(kinds, K::Fence), count(kinds, K::Full)) << name;
    }
  }
}

// The ends of the deltas of 1 to `most` bytes that `seed` cuts `text` into.
std::vector<std::size_t> seeded_cuts(std::size_t bytes, std::uint32_t seed, std::size_t most = 64) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> size(1, most);
  std::vector<std::size_t> cuts;
  for (std::size_t at = 0; at < bytes;) cuts.push_back(at = std::min(bytes, at + size(random)));
  return cuts;
}

// Feeds `text` in place, cut at `cuts`, and compares the markups with a conversion of the prefix
// after every delta, or every `sample`-th delta and the last. Returns the first prefix that
// differs (empty when none does).
std::string stream_cuts(std::string_view text, const std::vector<std::size_t>& cuts, std::size_t sample,
                        WholeConversions& wholes) {
  MarkdownConversion conversion;
  SharedString growing;
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    growing.append(text.substr(growing.size(), cuts[k] - growing.size()));
    const RichTextMarkups& got = conversion.convert(growing);
    if (k % sample != 0 && k + 1 < cuts.size()) continue;
    const RichTextMarkups& whole = wholes.of(growing.size());
    if (!(got == whole)) {
      return "prefix of " + std::to_string(growing.size()) + " bytes\n--- streamed\n" + debug_string(got) +
             "--- whole\n" + debug_string(whole) + "--- text\n" + std::string(growing.view());
    }
  }
  return {};
}

// Each text of `corpus` in 20 seeds of random deltas of 1 to 64 bytes (`seeds` for a text that
// another test already compares at every delta): the markups after a delta equal one conversion of
// that prefix. To stay within seconds under the sanitizers, a text over 500 bytes is compared at
// every delta of its first seed and at every eighth delta (and the last) of the others, and a seed
// that cuts a text where an earlier seed did is skipped.
void expect_random_deltas(const std::vector<std::pair<std::string, std::string>>& corpus,
                          const std::vector<std::pair<std::string, std::uint32_t>>& seeds = {}) {
  for (const auto& [name, text] : corpus) {
    std::vector<std::vector<std::size_t>> seen;
    WholeConversions wholes(text);
    std::uint32_t last_seed = 20;
    for (const auto& [n, count] : seeds) {
      if (n == name) last_seed = count;
    }
    for (std::uint32_t seed = 1; seed <= last_seed; ++seed) {
      std::vector<std::size_t> cuts = seeded_cuts(text.size(), seed);
      if (std::find(seen.begin(), seen.end(), cuts) != seen.end()) continue;
      const std::size_t sample = text.size() > 500 && seed > 1 ? 8 : 1;
      const std::string failure = stream_cuts(text, cuts, sample, wholes);
      ASSERT_TRUE(failure.empty()) << name << ", seed " << seed << ", " << failure;
      seen.push_back(std::move(cuts));
    }
  }
}

// The corpus of tests/fixtures/markdown_stream (the two shapes that once split, long tables,
// nested lists, quotes of lists, paragraphs of links, paragraphs whose point moves on delta after
// delta in a list item, a quote and after a list, definition lists, footnotes, references,
// the hostile shapes at a small size, line endings, front matter) and the chat corpus.
TEST(MarkdownConversionCorpus, RandomDeltasOverTheFixturesEqualWholeConversions) {
  std::vector<std::pair<std::string, std::string>> corpus;
  const std::filesystem::path dir = std::filesystem::path(TOVANA_SOURCE_DIR) / "tests/fixtures/markdown_stream";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    corpus.emplace_back(entry.path().filename().string(), text.str());
  }
  ASSERT_GE(corpus.size(), 20u);
  std::sort(corpus.begin(), corpus.end());
  corpus.emplace_back("chat corpus", xcommonmark::hostile::chat_text(6000));
  corpus.emplace_back("chat reply", kChatReply);
  // The chat corpus is compared at every delta of two feeds by ChatCorpusDeltaByDelta: a few
  // seeds add its other cuts.
  expect_random_deltas(corpus, {{"chat corpus", 5}});
}

TEST(MarkdownConversionCorpus, RandomDeltasOverTheExamplesEqualWholeConversions) {
  std::vector<std::pair<std::string, std::string>> corpus;
  for (const xcommonmark::testing::Example& ex : xcommonmark::testing::commonmark_examples()) {
    corpus.emplace_back("example " + std::to_string(ex.number), ex.markdown);
  }
  for (const xcommonmark::testing::Example& ex : xcommonmark::testing::gfm_examples()) {
    corpus.emplace_back("GFM example " + std::to_string(ex.number), ex.markdown);
  }
  ASSERT_GT(corpus.size(), 1300u);
  expect_random_deltas(corpus);
}

// Random markdown of two kinds: lines of block openers (nested now and then) and inline tokens that
// open and close whatever they can, and lines of whole constructs (table rows, fences, HTML blocks,
// definitions, alerts, math, front matter) under random containers. Line endings vary.
std::string token_soup(std::mt19937& r) {
  static const char* const kOpeners[] = {
      "", "", "", "", "> ", ">", "- ", "* ", "+ ", "1. ", "2) ", "10. ", "  ", "   ", "    ", "\t", "- [ ] ", ": ", "| ",
      "|", "# ", "###### ", "#", "```", "```py", "~~~", "$$", "<div>", "<!-- ", "<pre>", "[a]: ", "[b]: /u \"t\"",
      "[^1]: ", "***", "---", "===", "+++", "> - ", "- > ", "1. - ", "> > ", "-", "*", "1.", ">     ", "</div>", "[^"};
  static const char* const kTokens[] = {
      "word", "a", " ", " ", "*", "**", "_", "__", "~~", "`", "``", "[", "]", "(", ")", "![", "<", ">", "http://x.y/z",
      "www.a.b", "a@b.c", "\\", "&amp;", "&#1", ";", "|", "$", "^", "[^1]", "[a]", "[b]", "{#id}", "\"", "<span>",
      "</span>", "-", ":", "=", "#", "  ", "\t", "\xc3\xa9", "\xcc\x81", "[x](/y)", "[x][a]", "<http://a.b>", "]:"};
  std::string out;
  const int lines = 1 + static_cast<int>(r() % 40);
  for (int i = 0; i < lines; ++i) {
    out += kOpeners[r() % std::size(kOpeners)];
    if (r() % 3 == 0) out += kOpeners[r() % std::size(kOpeners)];
    for (int t = static_cast<int>(r() % 12); t > 0; --t) out += kTokens[r() % std::size(kTokens)];
    const unsigned end = r() % 12;
    out += end == 0 ? "\r\n" : end == 1 ? "\r" : end == 2 ? "\n\n" : "\n";
  }
  return out;
}

std::string construct_lines(std::mt19937& r) {
  static const char* const kContainers[] = {"> ", "- ", "1. ", "  ", "    ", "> - ", "- > ", ": ", "[^1]: "};
  static const char* const kLines[] = {
      "| a | b |", "|---|---|", "| :-- | --: |", "a | b", "--- | ---", "| x | `y|z` | *w* |", "|", "===", "---",
      "***", "# h {#id .c}", "## h ##", "<script>", "</script>", "<pre>", "<!--", "-->", "<?php", "?>", "<!X>",
      "<![CDATA[", "]]>", "<div>", "</div>", "<custom-tag a=\"b\">", "[^1]: note", "    more of it", "[a]: /url 'title'",
      "[a]:", "  /url", "  \"title\"", "Term", ": definition", "  : nested", "> [!NOTE]", "> [!TIP] x", "$$",
      "x^2 + $y$", "title: x", "+++", "- [x] done", "1. one", "10) ten", "    code", "  - nested", "    - deeper",
      "> > > q", ">", "&amp; &#123; &nbsp &bogus;", "www.x.y/z?a=b", "me@ex.org", "https://e.x/(a)b", "``a ` b``",
      "*a **b** c*", "_a_b_", "~~s~~", "![img](u \"t\")", "[l](</a b>)", "[l][a]", "[a][]", "[a]", "a  ", "a\\",
      "```", "~~~", "````", "``` js", "plain words", "", "", ""};
  std::string out;
  const int lines = 1 + static_cast<int>(r() % 60);
  for (int i = 0; i < lines; ++i) {
    if (r() % 4 == 0) out += kContainers[r() % std::size(kContainers)];
    out += kLines[r() % std::size(kLines)];
    if (r() % 50 == 0) out += std::string(400 + r() % 400, "a|*[ "[r() % 5]);  // past a table head's length
    const unsigned end = r() % 16;
    out += end == 0 ? "\r\n" : end == 1 ? "\r" : "\n";
  }
  return out;
}

// One long paragraph (now and then in a container): mostly words, among them tokens that open
// what a later token may close (brackets, backtick and dollar runs, "<", a link's "](") and those
// closers, so that places inside it follow openers still open.
std::string long_paragraph(std::mt19937& r) {
  static const char* const kWords[] = {"word ", "some text ", "x", " and ", "plain "};
  static const char* const kTokens[] = {
      "[", "]", "(", ")", "![", "](", "][", "<", ">", "<span ", "`", "``", "```", "$", "$$", "$5", "*", "_", "**",
      "\\", "\\`", "\\$", "\\]", "[^", "[^n]", "[x](/y)", "[a]", "\"", "<b>", "http://x.y/z", "&amp;", " ", "  "};
  std::string out = r() % 2 ? "" : r() % 2 ? "> " : "- ";
  for (int t = 10 + static_cast<int>(r() % 200); t > 0; --t) {
    out += r() % 3 ? kWords[r() % std::size(kWords)] : kTokens[r() % std::size(kTokens)];
    if (r() % 9 == 0) out += r() % 8 == 0 ? "\r\n" : "\n";
  }
  return out;
}

// Each generated text in seeded random deltas: the markups after every eighth delta and the last
// equal one conversion of that prefix (a split mostly lasts until the text's end). Texts like these
// found splits that the fixtures did not (the cases below).
TEST(MarkdownConversionCorpus, RandomMarkdownInRandomDeltasEqualsWholeConversions) {
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 r(seed);
    const char* kind = seed > 300 ? "long paragraph" : seed % 3 != 0 ? "token soup" : "construct lines";
    const std::string text = seed > 300 ? long_paragraph(r) : seed % 3 != 0 ? token_soup(r) : construct_lines(r);
    WholeConversions wholes(text);
    // Mostly small deltas: a split needs a cut at one place, and more cuts try more places.
    const std::string failure = stream_cuts(text, seeded_cuts(text.size(), seed, seed % 4 == 0 ? 64 : 6), 8, wholes);
    ASSERT_TRUE(failure.empty()) << kind << ", seed " << seed << ", " << failure;
  }
}

// Texts that random markdown in random deltas split, each with the deltas that split it (the
// ends of all but the last): every step equals one conversion of its prefix.
TEST(MarkdownConversion, StepsThatOnceSplitEqualWholeConversions) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> cuts;
  };
  const Case cases[] = {
      // A last line that was an empty item ("-") made the list loose; once it is a paragraph's
      // line, the list is tight again.
      {"an empty item that becomes a paragraph", "- a\n\n-b", {6}},
      {"an empty ordered item that becomes a paragraph", "1. a\n\n1.b", {8}},
      {"the same after a blank line of spaces and a CR", "- )\r \n-]", {7}},
      {"the same in a quote", "> - a\n>\n> -b", {11}},
      // A lazy line takes the item's paragraph past the item's own last line: the item ends there.
      {"a lazy line in an item", "- a\n*b*\n\nd", {9}},
      {"a lazy line in a quote in an item", "+ >~\n:\n\n*", {8}},
      {"a lazy link in an item", "- ]\np://z\n\n/", {11}},
      // The code starts after the fence's line ending, a CR alone here.
      {"a fence whose line ends in a CR", "```\r\r\nw", {6}},
      {"a tilde fence whose line ends in a CR", "~~~\r\r\n[", {6}},
      // A reference before the point's place in the paragraph reads a definition that comes later.
      {"a reference before a point in its paragraph", "x\n[a]:\n\n[a]:u", {4, 6}},
      {"the same from a bracket", "]\n[a]:\n\n[a]:u", {5, 6}},
      {"the same in a quote", ";\n[a]:\n>[a]:_", {4, 6}},
      // A delta after a table row's closed cells ends its line with a CR: the row is not made twice.
      {"a row's line ended by a CR after its first cell", "c\n-|\nd|\r>", {7, 8}},
      {"the same in a wider table", "|||\n-|-\r`|\r>", {10, 11}},
      // A place inside an open bracket that a link then closed around it, in the same text.
      {"a link closed around a place, then undone by a code span", "[foo`](/uri)`\n", {12}},
      // A backtick run that the place cuts, an escaped backtick before it.
      {"a backtick run cut after an escaped backtick", "```\\```", {6}},
      // A footnote reference that only the text's end cut off.
      {"a footnote reference cut after its caret", ".[^\\]", {3}},
      // A point kept inside a definition list, whose markups a parse from before it (a reference
      // there that a definition after it now reads) made again: it does not serve after that.
      {"a point in a definition list after a parse from before it", "[a]\n: \n-\n[a]:u\n=\n\n: ", {8, 11, 19}},
  };
  for (const Case& c : cases) {
    WholeConversions wholes(c.text);
    std::vector<std::size_t> cuts = c.cuts;
    cuts.push_back(c.text.size());
    EXPECT_EQ(stream_cuts(c.text, cuts, 1, wholes), "") << c.name;
  }
}

// `prefix`, then links on one line to some 8 KB.
std::string links_line(std::string prefix) {
  for (int i = 0; prefix.size() < 8000; ++i) prefix += "[l" + std::to_string(i) + "](http://e.x/" + std::to_string(i) + ") ";
  return prefix;
}

// `opener`, then lines of code and tags under `box` to some 8 KB.
std::string html_lines(std::string opener, const std::string& box) {
  for (int i = 0; opener.size() < 8000; ++i) opener += box + "  int x = <b>" + std::to_string(i) + "</b>;\n";
  return opener;
}

// `prefix`, then `piece` again and again to some 8 KB.
std::string filled(std::string prefix, std::string_view piece) {
  while (prefix.size() < 8000) prefix += piece;
  return prefix;
}

// `prefix`, then plain words on one line to some 8 KB.
std::string words_line(std::string prefix) { return filled(std::move(prefix), "plain words without any markup "); }

// What a delta makes the conversion read, as work_for tells a caller that moves large conversions
// off the frame: the bytes after the last point, a place inside a long paragraph's content too,
// never the whole of a long block.
TEST(MarkdownConversion, WorkForADeltaIsTheTextAfterTheLastPoint) {
  struct Case {
    const char* name;
    std::string (*make)();
  };
  const Case cases[] = {
      {"a paragraph of links on one line", [] { return links_line(""); }},
      // A paragraph that its line opens inside the blocks it opens too.
      {"a list item's first line", [] { return links_line("- a\n- "); }},
      {"a list item that starts the text", [] { return links_line("- "); }},
      {"a quote's first line", [] { return links_line("> "); }},
      {"an item's first line in a quote", [] { return links_line("> - a\n> - "); }},
      {"a nested item's first line after a blank", [] { return links_line("- a\n\n  - "); }},
      // A paragraph whose line closes a list after a blank, and opens nothing else.
      {"a paragraph after a list", [] { return links_line("- a\n- b\n\n"); }},
      {"a paragraph after an ordered list in a quote", [] { return links_line("> 1. a\n>\n> "); }},
      {"an item's paragraph after its nested list", [] { return links_line("- a\n  - b\n\n  "); }},
      // Places after a span's closing run, a dash, an ellipsis, an entity or an escape.
      {"a paragraph of emphasis on one line", [] { return filled("", "some *words* and **more** of ~~them~~ "); }},
      {"a paragraph of punctuation and entities on one line",
       [] { return filled("", "it -- goes... on &amp; on \\* "); }},
      {"a paragraph of emphasis and code over many lines", [] { return filled("", "some *words* and `code` here\n"); }},
      // A place inside a run of plain words.
      {"a paragraph of plain words on one line", [] { return filled("", "plain words; without any markup "); }},
      // Places after an opener that a later byte may still close, none of which comes.
      {"links after an open bracket", [] { return links_line("Words [ then "); }},
      {"links after an open image's bracket", [] { return links_line("Words ![ then "); }},
      {"links after an open backtick run", [] { return links_line("Words `` then "); }},
      {"links after an open dollar", [] { return links_line("It costs $5 then "); }},
      {"links after an open display math run", [] { return links_line("Then $$ x "); }},
      {"links after an open tag", [] { return links_line("Then <span class "); }},
      // A destination that a byte already there rules out: the parentheses after it close nothing.
      {"parentheses after a link's broken destination", [] { return filled("See [a](b(c d, then ", "x (y) z "); }},
      // A "<" that no later byte can make a tag: the arrows after it close nothing.
      {"arrows after a comparison", [] { return filled("Then a<b, so ", "x -> y and "); }},
      // Runs of bytes that read as plain text once a byte follows them, with no plain byte
      // between them: a place at each.
      {"exclamation marks", [] { return "Wow" + std::string(8000, '!'); }},
      {"closing brackets", [] { return "So" + std::string(8000, ']'); }},
      {"less-than signs", [] { return "So" + std::string(8000, '<'); }},
      {"ampersands", [] { return "So" + std::string(8000, '&'); }},
      {"apostrophes", [] { return "So" + std::string(8000, '\''); }},
      {"double quotes", [] { return "So" + std::string(8000, '"'); }},
      {"every kind of such byte", [] { return filled("So", "!]<&'\"~~~$$$.!-"); }},
      // Openers that keep coming, none of which a closer ends.
      {"opening brackets", [] { return "So " + std::string(8000, '['); }},
      {"image openers", [] { return filled("So ", "!["); }},
      {"bracket pairs that make no link", [] { return filled("So ", "[a]"); }},
      // Items whose next number, cut off by a delta, reads as a lazy line of the item before.
      {"an ordered list", [] {
         std::string out;
         for (int i = 1; out.size() < 8000; ++i) out += std::to_string(i) + ". item\n";
         return out;
       }},
      {"an ordered list of ones", [] { return filled("", "1. x\n"); }},
      // Footnote definitions can not interrupt a paragraph: each next one is a lazy line of the
      // first one's, which the text's end may cut as "[^" (a reference still arriving).
      {"footnote definitions, one a line", [] {
         std::string out;
         for (int i = 1; out.size() < 8000; ++i) out += "[^" + std::to_string(i) + "]: note number " + std::to_string(i) + "\n";
         return out;
       }},
      {"lines that start as a footnote definition would", [] { return filled("So\n", "[^1]: not a definition\n"); }},
      {"a footnote definition of many lines", [] { return filled("[^1]: note\n", "    more of the *note*\n\n"); }},
      {"a definition list", [] { return filled("Term\n", ": a definition of the *term*\n"); }},
      {"a definition list of terms", [] {
         std::string out;
         for (int i = 1; out.size() < 8000; ++i) out += "Term " + std::to_string(i) + "\n: definition " + std::to_string(i) + "\n";
         return out;
       }},
      // A term after a blank line closes the list and its ":" reopens it.
      {"a definition list of terms after blank lines", [] {
         std::string out;
         for (int i = 1; out.size() < 8000; ++i) out += "Term " + std::to_string(i) + "\n: definition " + std::to_string(i) + "\n\n";
         return out;
       }},
      {"terms and definitions after blank lines", [] { return filled("", "Term\n\n: definition\n\n"); }},
      // A text the address finder would search again from its start (the Debug build counts it).
      {"colons", [] { return "So" + std::string(8000, ':'); }},
      {"addresses on one line", [] { return filled("See", " http://a.b/c x@y.z www.e.f"); }},
      // Bytes that only lengthen the last text or an open fence's code.
      {"plain words alone", [] { return words_line(""); }},
      {"an indented code block", [] { return filled("Code:\n\n", "    int x = f(y) + 1;\n\n"); }},
      {"a code block indented by tabs", [] { return filled("Code:\n\n", "\tint x = f(y) + 1;\n\t\tg();\n"); }},
      {"an open fence", [] { return filled("Code:\n\n```c\n", "  int x = f(y) + 1;\n"); }},
      {"words after a link's open destination", [] { return words_line("See [a](<b and then "); }},
      {"words after a link's finished destination", [] { return words_line("See [a](b c and then "); }},
      // Lines of an HTML block, which only its end condition or a blank line ends.
      {"an HTML block that its closing tag ends", [] { return html_lines("<pre>\n", ""); }},
      {"an HTML comment", [] { return html_lines("<!--\n", ""); }},
      {"an HTML block that a blank line ends", [] { return html_lines("<div>\n", ""); }},
      {"an HTML block in a quote", [] { return html_lines("> <pre>\n", "> "); }},
      {"an HTML block in a list item", [] { return html_lines("- <div>\n", "  "); }},
      {"a table", [] { return filled("| a | b |\n|---|---|\n", "| *x* | `y` |\n"); }},
      {"a quote", [] { return filled("", "> quoted **words**\n"); }},
      // A place after the closed cells of a row longer than the bound.
      {"a table of long rows", [] {
         std::string out = "|";
         for (int c = 0; c < 40; ++c) out += " h |";
         out += "\n|";
         for (int c = 0; c < 40; ++c) out += "---|";
         out += "\n";
         while (out.size() < 8000) {
           out += "|";
           for (int c = 0; c < 40; ++c) out += " cell *number* " + std::to_string(c) + " of the row |";
           out += "\n";
         }
         return out;
       }},
  };
  for (const Case& c : cases) {
    const std::string text = c.make();
    MarkdownConversion conversion;
    SharedString growing;
    std::size_t most = 0;
    xstd::work_count_reset();
    for (std::size_t at = 0; at < text.size(); at += 16) {
      SharedString next = growing;
      next.append(std::string_view(text).substr(at, 16));
      if (at > 1000) most = std::max(most, conversion.work_for(next));
      growing = next;
      conversion.convert(growing);
    }
    EXPECT_LT(most, 1000u) << c.name;
    // What the parser read, a parse from a point that failed and the one after it included (the
    // Debug build counts it).
    if (xstd::kWorkCounted) {
      EXPECT_LT(xstd::work_count(), 48 * text.size()) << c.name;
    }
    EXPECT_EQ(conversion.markups(), markdown_to_rich_text(growing.view())) << c.name;
  }
}

// Definitions that keep coming, each before a later point: a delta reads only those after its
// point, not every one before it again (the Debug build counts what the parser reads and copies).
TEST(MarkdownConversion, TheDefinitionsBeforeAPointAreNotReadAgainByEachDelta) {
  if (!xstd::kWorkCounted) GTEST_SKIP() << "the Debug build counts the parser's work";
  struct Case {
    const char* name;
    std::string (*piece)(int i);
  };
  const Case cases[] = {
      {"footnote definitions after blank lines", [](int i) { return "[^" + std::to_string(i) + "]: note\n\n"; }},
      {"footnotes, each defined after its paragraph",
       [](int i) { return "A claim[^" + std::to_string(i) + "] and more.\n\n[^" + std::to_string(i) + "]: note\n\n"; }},
      {"link definitions after their paragraphs, none read before them",
       [](int i) { return "Words [and](/x) more.\n\n[l" + std::to_string(i) + "]: /u" + std::to_string(i) + "\n\n"; }},
  };
  for (const Case& c : cases) {
    std::string text;
    for (int i = 1; text.size() < 40000; ++i) text += c.piece(i);
    MarkdownConversion conversion;
    SharedString growing;
    xstd::work_count_reset();
    for (std::size_t at = 0; at < text.size(); at += 16) {
      growing.append(std::string_view(text).substr(at, 16));
      conversion.convert(growing);
    }
    EXPECT_LT(xstd::work_count(), 48 * text.size()) << c.name;
    EXPECT_EQ(conversion.markups(), markdown_to_rich_text(growing.view())) << c.name;
  }
}

// A point inside plain words goes on where a parse of the whole text reads the same: not inside
// an entity's name nor among the blanks that make a hard break; the text's event, a link the
// address finder sees in it and a reference before it are those of one conversion.
TEST(MarkdownConversion, APointInsidePlainWordsResumesWhereTheWholeTextReadsTheSame) {
  const NamedMarkdown cases[] = {
      {"entities whose names deltas split", "Fish &amp; chips &copy; and &#123; more &ampere words\n"},
      {"blanks before a line end make a hard break", "some words   \nnext words  \nend \nlast\n"},
      {"delimiter runs after words", "plain words **strong words** and *em*tail __x__ words\n"},
      {"a link and a code span opened after words, closed later",
       "see the [link text](http://x.y/z) after and `the code` now ``a `b` c`` end\n"},
      {"addresses in words", "write to me@example.org or http://example.com/path or www.example.com today\n"},
      {"addresses that a later byte lengthens or ends",
       "see http://a.b/c. then http://a.b/c.d and x@y.z, a@b.c.d (www.e.f) www.e.f/g_h i@j.k http://x.y:8/z?q=1#f end\n"},
      {"a reference before words, defined later", "See [x] and more words\n\n[x]: /u\n\ntail words that go on for a while after it\n"},
      {"quotes after words", "it's \"quoted\" and 'single' words\n"},
      {"words in an item and a quote", "- item with words\n  more words\n> quoted words here\nlazy words\n"},
      {"words that become a heading or a table", "Title words\n===\n\nhead | words\n--- | ---\nx | y\n"},
      {"characters of several bytes", "naïve café façade — words\n"},
  };
  expect_resumed_streams(cases, {1u, 2u, 5u});
}

// A place after a byte read as plain text ("!", "]", "<", "&", a quote, a "$" or "~" run) goes
// on where one conversion reads the same: the bytes after it may still make an image, an entity,
// a tag, quotes that pair or an address out of what follows, and the address finder reads the
// text's event from its own start.
TEST(MarkdownConversion, APlaceAfterAByteReadAsPlainTextResumesWhereTheWholeTextReadsTheSame) {
  const NamedMarkdown cases[] = {
      {"exclamation marks, then an image", "Wow!!!!!!![x](/u) and !!!![y][a]!\n\n[a]: /v"},
      {"ampersands, then entities", "So &&&&&amp;&&&#35;&&& &&copy&&"},
      {"less-than signs, then a tag and an autolink", "So <<<<<span>x<<<</span><<<http://a.b><<"},
      {"quotes that pair across runs", "So '''\"\"\"''a''\"b\"'''\"\"'"},
      {"closing brackets around a link", "So ]]]][a](/u)]]]]![b](/v)]]"},
      {"dollar and tilde runs, then math and strikethrough", "So $$$ $$$$x$ ~~~ ~~a~~ $$$$ $x$ ~~~~"},
      {"colons, then an address", "So :::::::::::::: http://a.b/c ::::::::: x@y.z :::::"},
      {"colons, then a scheme cut by the deltas", "So ::::::::::::::::::::::::::::::://a.b ::"},
  };
  expect_resumed_streams(cases, {1u, 2u, 5u});
}

// A point inside a footnote definition or a definition list, or in a paragraph resumed at a line
// that starts as a definition would, goes on where one conversion reads the same: the lines after
// it may continue the definition, end it, open blocks inside it, lazily continue its paragraph,
// turn the list loose or reopen it.
TEST(MarkdownConversion, APointInsideADefinitionResumesWhereTheWholeTextReadsTheSame) {
  const NamedMarkdown cases[] = {
      {"definitions one a line", "[^1]: one\n[^2]: two [^1]\n[^3]: three\n\nafter [^2] them\n"},
      {"a definition of indented lines and blocks",
       "[^n]: first\n    second line\n\n    - an item\n    - another\n\n    > a quote\n\n        code\nlazy\n\nout\n"},
      {"definitions in a list and a quote", "- [^1]: in an item\n  more\n- next\n> [^2]: quoted\n> more\nlazy\n"},
      {"a paragraph whose lines start as definitions", "So\n[^1]: not one\n[a]: /not/one\n[b]:\n===\n\n[a]: /u\n"},
      {"a definition that a later line underlines or makes a table", "[^1]: note\n---\n\n[^2]: a | b\n--- | ---\n"},
      {"link definitions inside one", "[^1]: see [a]\n\n    [a]: /u 'title'\n\n[a]\n"},
      {"a definition list that a blank line turns loose", "Term\n: one *a*\n: two\n  more of it\n\n: three\n"},
      {"a definition list that a later term reopens", "Term\n: one\n\nTerm 2\n: two\nlazy\n\nnot a term\n\nx\n"},
      {"a definition list that terms reopen again and again",
       "T1\n: one\n\nT2\n: two\n\n: more\n\nT3\n\n: three *x*\n\n- no term\n\n: after a list\n\nT4\n: four\n"},
      {"blocks inside definitions", "Term\n: - an item\n  - another\n: > a quote\n  > more\n:     code\n\n  after\n"},
      {"a definition that a later line underlines or makes a table", "Term\n: def\n===\n\nT\n: a | b\n--- | ---\n"},
  };
  expect_resumed_streams(cases, {1u, 3u, 7u});
}

// The unfinished last line of a paragraph that it continues lazily may still become a block of its
// own (a list item's number, a bullet, a quote), which ends the paragraph before it: a point on it
// would fail at the next byte, so the point stays before it.
TEST(MarkdownConversion, ALazyLineThatMoreBytesMakeABlockHoldsNoPoint) {
  const NamedMarkdown cases[] = {
      {"ordered items", "1. one\n2. two\n10. ten\n11) eleven\n12.twelve\n"},
      {"bullets", "- one\n-two\n- three\n+ four\n* five\n"},
      {"items in a quote", "> 1. one\n2. two\n> 3. three\n"},
      {"a paragraph then a list", "Some words\n1. one\n2 two\n3. three\n"},
      {"a lazy line that stays one", "- a\nb\n- c\n12345678901 d\n- e\n"},
      {"lazy lines of words, which keep their points", "- a\nlazy words\n- b\n> q\nmore lazy words\n\nend\n"},
  };
  expect_resumed_streams(cases, {1u, 2u, 5u});
}

// A place after an opener that a later byte may close (a bracket, a backtick or dollar run, a "<",
// a link's destination or title) goes on while no closer comes; the one that comes makes the
// content read again from before the opener, as one conversion reads it.
TEST(MarkdownConversion, AnOpenerThatALaterByteClosesIsReadAgainFromBeforeIt) {
  std::string words;
  while (words.size() < 600) words += "some words and more ";
  const NamedMarkdown cases[] = {
      {"a link", "Intro [" + words + "](/u) after"},
      {"an image", "Intro ![" + words + "](/u \"t\") after"},
      {"a link by reference", "Intro [" + words + "][a] after\n\n[a]: /u"},
      {"a link inside a bracket that stays open", "Intro [a [b](/u) " + words + "](/v) after"},
      {"a link inside an image", "Intro ![a [b](/u) " + words + "](/v) after"},
      {"a code span", "Intro `` " + words + " `` after"},
      {"a code span that takes a link's end", "Intro [a `b](/u) " + words + "` after"},
      {"inline math", "Intro $x " + words + "y$ after"},
      {"display math", "Intro $$ " + words + " $$ after"},
      {"an HTML tag", "Intro <span a b c d e f g h i j k l m n o p q r s t u v w x y z> after"},
      {"a comment", "Intro <!-- " + words + " --> after"},
      {"an autolink", "Intro <http://e.x/" + std::string(400, 'a') + "> after"},
      {"a destination in angle brackets", "Intro [a](<b " + words + ">) after"},
      {"a title", "Intro [a](/u \"" + words + "\") after"},
      {"a footnote reference", "Intro [^note" + std::string(400, 'n') + "] after\n\n[^note" + std::string(400, 'n') + "]: x"},
      {"a closer that matches no opener", "Intro [ " + words + " ] and ` " + words + " `` after"},
      {"emphasis", "Intro _a " + words + "b_ after"},
      {"strong emphasis", "Intro **a " + words + "b** after"},
      {"strikethrough", "Intro ~~a " + words + "b~~ after"},
      {"quotes", "Intro \"a " + words + "b\" and 'c " + words + "d' after"},
      {"emphasis that the closer's own opener takes first", "Intro *a " + words + " *b* c* after"},
      // A closer that matched the opener before the place until a later byte made it none.
      {"emphasis whose closer a later byte undoes", "Intro _a " + words + "b_c after"},
  };
  expect_resumed_streams(cases, {1u, 7u, 16u});
}

// Openers that keep coming (a run of brackets, pairs of brackets that make no link, delimiters
// left open) still leave a place some way back; a closer of one of them that comes after it
// makes the content read again from before them, as one conversion reads it.
TEST(MarkdownConversion, ARunOfOpenersKeepsAPointThatTheirCloserUndoes) {
  auto repeated = [](std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  const NamedMarkdown cases[] = {
      {"brackets that a link's end closes", "Intro " + repeated("[", 1500) + "a](/u) after"},
      {"brackets that closing brackets close", "Intro " + repeated("[", 700) + "a" + repeated("]", 700) + " after"},
      {"image openers that a link's end closes", "Intro " + repeated("![", 800) + "a](/u \"t\") after"},
      {"pairs that a later definition makes links", "Intro " + repeated("[a]", 500) + " after\n\n[a]: /u\n"},
      {"pairs and then a link", "Intro " + repeated("[a][b]", 200) + "[x](/v) after"},
      {"pairs with words between", "Intro " + repeated("[a] b ", 300) + "end"},
      {"delimiters left open, then their closers", "Intro " + repeated("*a **b ***c", 150) + " d** e* f"},
  };
  expect_resumed_streams(cases, {1u, 7u, 16u});
}

// An indented code block that ends the text grows by its lines as they come: its code is each
// line past its first four columns (a tab stop among them), the blank lines inside it and not
// those after it, line endings made line feeds; a line that starts less deep ends it.
TEST(MarkdownConversion, AnIndentedCodeBlockGrowsByItsLines) {
  struct Case {
    const char* name;
    std::string markdown;
    bool grows;  // whether some delta grows the block in place
  };
  const Case cases[] = {
      {"lines indented by spaces and tabs", "Intro\n\n    a\n\t b\n  \t c\n   \td\n \t\te\n    f  \n", true},
      {"blank lines inside it and after it", "    a\n\n      \n  \n \t  \n    b\n\n\n  \n    c\n   ", true},
      {"a last line of blanks that becomes code", "    a\n    b\n        \n    c\n     ", true},
      {"CR LF and CR line endings", "    a\r\n    b\r\n\r\n    c\r    d\r\n  \r    e\r", true},
      // The parser's text stands in for it: read by the parser.
      {"a NUL in its code", std::string("    a\n    b\0c\n    d\n", 19), false},
      {"a line less deep that ends it", "    a\n    b\n    c\n   d\ne\n", true},
      {"a heading after it, then another block", "    a\n    b\n    c\n# h\n\n    d\n    e\n\n    f\n", true},
      {"lines that would open blocks elsewhere", "    a\n    ```\n    # b\n    - c\n    > d\n    <div>\n", true},
      // Inside a container the block's lines are the container's too: read by the parser.
      {"a block inside a list item", "- x\n\n      a\n      b\n\n      c\n- y\n", false},
      {"a block inside a quote", "> x\n>\n>     a\n>     b\n>     c\n", false},
  };
  for (const Case& c : cases) {
    for (std::size_t step : {1u, 3u, 7u}) {
      const std::string name = std::string(c.name) + ", step " + std::to_string(step);
      const auto kinds = stream(c.markdown, [step] { return step; }, name);
      EXPECT_EQ(count(kinds, K::Fence) > 0, c.grows) << name;
    }
  }
}

// A point inside an HTML block lies at the start of its last line: a later line only adds to the
// block or ends it, as its end condition or a blank line says; the lines above convert once.
TEST(MarkdownConversion, AnHtmlBlockGoesOnFromItsLastLine) {
  const NamedMarkdown cases[] = {
      {"a block that its closing tag ends", "Intro\n\n<pre>\nline one\n\n  <b>two</b>\n</pre> after\n*em* next\n"},
      {"a comment closed inside a line", "<!-- a\nb\nc --> d\ne\n\npara"},
      {"a block that a blank line ends", "<div>\n*not em*\n<p>x</p>\n\n*em*\n"},
      {"a tag alone on its line", "<x-tag a=\"1\">\nsome\nlines\n\n# heading\n"},
      {"a block in a quote that a line without the marker ends", "> <div>\n> a\n> b\nc\n"},
      {"a block in a list item", "- <div>\n  a\n\n  b\n- next\n"},
      {"lines ending in CR LF and CR", "<pre>\r\na\r\nb\rc\r</pre>\r\nd"},
      {"a block that the text's end leaves open", "<script>\nvar a = 1;\nvar b = 2;\n"},
  };
  expect_resumed_streams(cases, {1u, 3u, 5u});
}

// A point inside a table's last row goes on after the cells its pipes closed: escaped pipes and
// pipes in code spans split as a whole conversion splits them, cells past the columns are dropped
// and missing ones padded, a row that ends the table or a reference a later definition resolves
// in a closed cell converts again.
TEST(MarkdownConversion, APointInsideATableRowResumesAfterItsClosedCells) {
  struct Case {
    const char* name;
    const char* markdown;
  };
  const Case cases[] = {
      {"escaped pipes and pipes in code spans",
       "| a | b | c |\n|---|---|---|\n| x \\| y | `p\\|q` | z |\n| `a|b` | c \\\\| d |\n"},
      {"more cells than columns, and fewer", "| a | b |\n|---|---|\n| 1 | 2 | 3 | 4 |\n| 5 |\n| 6 | 7\n"},
      {"a reference in a closed cell, defined later", "| a | b |\n|---|---|\n| [x] | b | c\n\n[x]: /u\n"},
      {"a table in a quote and in a list item", "> | a | b |\n> |---|---|\n> | *x* | y |\n\n- | a | b |\n  |---|---|\n  | 1 | 2 |\n"},
      {"rows that end the table", "| a | b |\n|---|---|\n| 1 | 2 |\nplain | text\n\nafter | x\n"},
      {"blanks around pipes, a backslash before one", "| a | b |\n|--|--|\n  | 1 \\| | 2  |  \n| 3\\| 4 |\n"},
      {"inline markup in cells", "| a | b | c |\n|---|---|---|\n| **x** | [l](u) | ~~s~~ |\n| `c` | <b>h</b> | &amp; |\n"},
  };
  for (const Case& c : cases) {
    for (std::size_t step : {1u, 2u, 5u}) {
      const auto kinds = stream(c.markdown, [step] { return step; }, std::string(c.name) + ", step " + std::to_string(step));
      EXPECT_GT(count(kinds, K::Tail), count(kinds, K::Full)) << c.name;
    }
  }
}

// Copies of one text share its bytes until one of them grows past the other: a copy that grew
// differently, or a shorter one, is another text, never taken for the one before.
TEST(MarkdownConversion, CopiesOfOneTextThatGrowApartConvertAsTheirOwnText) {
  SharedString base("Intro\n\n```cpp\nint a;\n");
  base.append("int b;\n");  // a growable buffer, so that the copies below append in place
  struct Case {
    const char* name;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"the fence closes in the other copy", "int c;\n", "```\nafter\n"},
      {"other code of the same length", "int c;\n", "int d;\n"},
      {"the same length, other bytes", "int c;\n", "```\n\nX\n"},
  };
  for (const Case& c : cases) {
    SharedString one = base, two = base;
    one.append(c.first);
    MarkdownConversion conversion;
    conversion.convert(base);
    conversion.convert(one);
    EXPECT_EQ(conversion.last_kind(), K::Fence) << c.name;
    two.append(c.second);  // one holds the room after base: two moves to its own buffer
    EXPECT_NE(one.data(), two.data()) << c.name;
    conversion.convert(two);
    EXPECT_EQ(conversion.markups(), markdown_to_rich_text(two.view())) << c.name;
    conversion.convert(base);  // shorter, though it starts where `one` does
    EXPECT_EQ(conversion.last_kind(), K::Full) << c.name;
    EXPECT_EQ(conversion.markups(), markdown_to_rich_text(base.view())) << c.name;
    conversion.convert(one);
    EXPECT_EQ(conversion.markups(), markdown_to_rich_text(one.view())) << c.name;
  }
}

TEST(MarkdownConversion, AnOpenFenceGrowsFromItsLastLine) {
  MarkdownConversion c;
  SharedString text("Intro\n\n```cpp\n");
  c.convert(text);
  for (int i = 0; i < 200; ++i) {
    text.append("int x" + std::to_string(i) + " = 1;\n");
    c.convert(text);
    ASSERT_EQ(c.last_kind(), K::Fence) << i;
  }
  EXPECT_EQ(c.markups(), markdown_to_rich_text(text.view()));
  EXPECT_EQ(c.markups().size() - c.markups().stable_count(), 2u) << "the fence's tag and end only";
  text.append("``");  // not yet a closing fence
  c.convert(text);
  EXPECT_EQ(c.last_kind(), K::Fence);
  text.append("`\nafter\n");
  c.convert(text);
  EXPECT_EQ(c.last_kind(), K::Tail);
  EXPECT_EQ(c.markups(), markdown_to_rich_text(text.view()));
}

// A delta that brings an open fence's closing line whole ends the block where it stands and
// converts only what follows the closing line, even when the fence opens the text; a closing run
// on the unfinished last line (it may still become code) and a definition after the fence
// convert in full.
TEST(MarkdownConversion, AFenceClosedOnACompleteLineResumesAfterIt) {
  struct Case {
    const char* name;
    const char* open;   // converted first: an open fence
    const char* delta;  // the delta that closes it
    K kind;
    std::size_t resume;  // after the delta
  };
  const Case cases[] = {
      {"a fence that opens the text", "```rust\nfn a() {}\n", "```\n", K::Tail, 22},
      {"text after the closing line in the same delta", "```\na\n", "```\nafter", K::Tail, 10},
      {"code and the closing line in one delta", "Intro\n\n```\na\n", "b\n\n```\n# next\n", K::Tail, 27},
      {"blanks after the run, three spaces before it", "~~~~ md\nx\n", "   ~~~~~ \t\nafter\n", K::Tail, 21},
      {"no code between the fences", "```\n", "```\n", K::Tail, 8},
      {"the closing line arrives in pieces", "```\na\n``", "`\n", K::Tail, 10},
      {"a closing run on the unfinished last line", "```\na\n", "```", K::Tail, 0},
      {"a definition after the fence", "[x]\n\n```\na\n", "```\n\n[x]: /u\n", K::Full, 0},
  };
  for (const Case& c : cases) {
    MarkdownConversion conversion;
    SharedString text{std::string_view(c.open)};
    conversion.convert(text);
    text.append(c.delta);
    EXPECT_EQ(conversion.convert(text), markdown_to_rich_text(text.view())) << c.name;
    EXPECT_EQ(conversion.last_kind(), c.kind) << c.name;
    if (c.kind != K::Full) {
      EXPECT_EQ(conversion.resume_utf8_ix(), c.resume) << c.name;
    }
    // What follows goes on from there.
    text.append("\nmore *text*\n\n```\nnext\n");
    EXPECT_EQ(conversion.convert(text), markdown_to_rich_text(text.view())) << c.name;
  }
}

// The code block of a list's last markups, if it ends in one.
const CodeBlockTag* last_code_block(const std::vector<RichTextMarkup>& markups) {
  for (auto it = markups.rbegin(); it != markups.rend(); ++it) {
    if (const auto* tag = std::get_if<RichTextTag>(&*it)) return tag->code_block();
  }
  return nullptr;
}

// Fences and indented code blocks streamed a byte at a time, grown in place and as copies, until
// they end and text follows: every list handed out, kept to the end, equals the conversion of its
// own text (the markups of an open block are shared from delta to delta, each list knowing its
// own end), and while a block at the top level grows, each delta's code block keeps the layout of
// the one before.
TEST(MarkdownConversion, CodeBlocksGrownByteByByteShareTheirBlockAndKeepEveryListAsItWas) {
  struct Case {
    const char* name;
    const char* markdown;
    bool grows_in_place;  // a block at the top level
  };
  const Case cases[] = {
      {"backticks, an info string, a blank line and a shorter run inside",
       "Intro\n\n```rust\nfn a() {}\n\n``\n  x\n```\nafter\n", true},
      {"four tildes, a backtick fence and a tilde run too short inside", "~~~~ md\n```\n~~~\ncode\n~~~~\n\nnext", true},
      // Its code is the parser's (every line ending a line feed), grown by what each delta adds.
      {"line feeds after carriage returns", "text\r\n\r\n```\r\ncode\r\nmore\r\n```\r\nafter\r\n", true},
      {"carriage returns alone", "text\r\r```\rcode\rmore\r\r```\rafter\r", true},
      {"carriage returns in a fence of line feeds", "```\ncode\r\nmore\rend\n\n```\nafter\n", true},
      {"an indented fence in a list item", "- item\n\n  ```py\n  code\n   more\n  ```\n- next\n", false},
      {"a fence in a block quote", "> ```\n> quoted\n> more\n> ```\n\nafter\n", false},
      // Its code is each line past four columns: the parser's, never a range of the text.
      {"an indented block of spaces and tabs, blank lines inside and after",
       "Intro\n\n    a\n\t b\n\n      \n   \tc\n    d\n\n\nafter\n", true},
      {"an indented block of CR LF lines", "    a\r\n    b\r\n\r\n    c\r\nafter\r\n", true},
      {"an indented block in a list item", "- item\n\n      a\n      b\n- next\n", false},
  };
  for (const Case& c : cases) {
    for (Feed feed : {Feed::InPlace, Feed::Copies}) {
      SCOPED_TRACE(std::string(c.name) + (feed == Feed::InPlace ? ", in place" : ", copies"));
      const std::string_view text = c.markdown;
      MarkdownConversion conversion;
      SharedString growing;
      std::vector<std::pair<SharedString, RichTextMarkups>> held;
      std::optional<zazi::SpanLayout> layout;
      std::size_t grown = 0;
      for (std::size_t at = 0; at < text.size(); ++at) {
        if (feed == Feed::InPlace) {
          growing.append(text.substr(at, 1));
        } else {
          growing = SharedString(text.substr(0, at + 1));
        }
        const RichTextMarkups& got = conversion.convert(growing);
        held.emplace_back(growing, got);
        const std::vector<RichTextMarkup> list = got.to_vector();
        ASSERT_EQ(list.size(), got.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
          ASSERT_EQ(got[i], list[i]) << i;
        }
        const CodeBlockTag* block = last_code_block(list);
        if (conversion.last_kind() == K::Fence && block && layout) {
          ++grown;
          EXPECT_TRUE(block->span_layout.same_cell(*layout)) << at << ": a new layout for the grown block";
        }
        layout.reset();
        if (block && block->text_rich_text_range.start.utf8_ix != 0) layout = block->span_layout;
      }
      if (c.grows_in_place) {
        EXPECT_GT(grown, 5u);
      }
      for (const auto& [shown, markups] : held) {
        ASSERT_EQ(markups, markdown_to_rich_text(shown.view())) << shown.size() << " bytes\n--- streamed\n"
                                                                 << debug_string(markups) << "--- whole\n"
                                                                 << debug_string(markdown_to_rich_text(shown.view()));
      }
    }
  }
}

// Fences whose lines may or may not close them, and blocks that a line after a blank one may or
// may not join, cut in two deltas at every pair of points (inside a fence's own line, inside its
// run of backticks, between a line feed and a closing fence, ...): each delta's markups equal one
// conversion of that prefix.
// A reply of many code blocks, converted whole or in deltas: the conversion makes no block's layout
// (most blocks of a long reply are never shown, and each layout is a state of its own), and the
// layout made through one copy of a list is the one every other copy of that block holds.
TEST(MarkdownConversion, ACodeBlocksLayoutIsMadeWhenFirstAskedForAndSharedByEveryCopy) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    text += "Step " + n + ":\n\n```cpp\nint f" + n + "() { return " + n + "; }\n```\n\n";
  }
  const std::size_t deltas[] = {text.size(), 32, 1};
  for (std::size_t delta : deltas) {
    SCOPED_TRACE("deltas of " + std::to_string(delta) + " bytes");
    MarkdownConversion conversion;
    SharedString growing;
    std::vector<RichTextMarkups> held;
    for (std::size_t at = 0; at < text.size(); at += delta) {
      growing.append(std::string_view(text).substr(at, delta));
      held.push_back(conversion.convert(growing));
    }
    auto blocks_of = [](const RichTextMarkups& markups) {
      std::vector<CodeBlockTag> blocks;
      markups.for_each([&](const RichTextMarkup& m) {
        const auto* tag = std::get_if<RichTextTag>(&m);
        if (const CodeBlockTag* block = tag ? tag->code_block() : nullptr) blocks.push_back(*block);
      });
      return blocks;
    };
    const RichTextMarkups copy = held.back();
    const std::vector<CodeBlockTag> blocks = blocks_of(held.back());
    ASSERT_EQ(blocks.size(), 40u);
    for (const CodeBlockTag& b : blocks) ASSERT_FALSE(b.span_layout.made()) << debug_string(b);
    // Asked for through the copy's block 10 only: the list's own block 10 holds that layout, and
    // so does the list of every earlier delta whose block 10 was closed already.
    const zazi::SpanLayout layout = blocks_of(copy)[10].span_layout;
    const std::vector<CodeBlockTag> after = blocks_of(held.back());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].span_layout.made(), i == 10) << i;
    }
    EXPECT_TRUE(after[10].span_layout.same_cell(layout));
    std::size_t earlier = 0;
    for (const RichTextMarkups& list : held) {
      const std::vector<CodeBlockTag> of_list = blocks_of(list);
      if (of_list.size() < 12) continue;
      ++earlier;
      EXPECT_TRUE(of_list[10].span_layout.made());
      EXPECT_TRUE(of_list[10].span_layout.same_cell(layout));
    }
    if (delta < text.size()) {
      EXPECT_GT(earlier, 10u);
    }
  }
}

TEST(MarkdownConversion, FencesAndBlocksCutAnywhereEqualWholeConversions) {
  struct Case {
    const char* name;
    const char* markdown;
  };
  const Case cases[] = {
      {"backticks with an info string, a blank and an indented line, text right after",
       "Intro\n\n```rust title\nfn a() {}\n\n  let x = 1;\n```\nafter\n"},
      {"tildes hold backtick lines; a longer tilde run closes; an open one at the end",
       "~~~\ncode ``` not a close\n```\n~~~~\n\n~~~ x\nmore\n"},
      {"four backticks: three do not close, five do", "````md\n```\ninner\n```\n`````\ntext\n"},
      {"a closing fence indented three spaces closes, four do not", "```\na\n   ```\nb\n```\n    ```\nc\n"},
      {"text after a closing run does not close, blanks do", "```\na\n``` x\n```   \nb\n"},
      {"a fence in a list item, a line less indented", "- item\n\n  ```py\n  code\n more\n  ```\n- next\n"},
      {"a fence in a block quote; an open one ended by a line without the marker",
       "> ```\n> quoted\n> ```\n\n> ```\nlazy\n"},
      {"a backtick in a backtick fence's info string: no fence", "``` a`b\nnot code\n```\n"},
      {"an indented fence strips its indentation from the code", "  ```\n  indented\n    more\n ```\n"},
      {"a fence that interrupts a paragraph, closed without a line feed", "text\n```\ncode\n```"},
      {"an open fence of blank lines, a shorter run inside", "````\n\n```\n\n"},
      {"line feeds after carriage returns", "```\r\ncode\r\n```\r\nafter\r\n"},
      {"a carriage return first met inside an open fence", "```\nab\ncd\r\nef\n```\nx\n"},
      {"a fence's line ended by a lone carriage return, closed by its first line", "x\r\r~~~\r~~~"},
      {"lines that start with the fence's character but do not close it",
       "```\n`` a\n```x\n    ```\n ~~~\n  `\n```\nafter\n"},
      {"a tilde fence with a tilde in its info string, closed by backticks never", "~~~ a~b\nx\n```\n~~~\n"},
      {"a paragraph after a blank line becomes a term", "Term\n\n: its definition\n\nnext\n"},
      {"a heading, a quote and a table end at a blank line",
       "# Title\n\n> quoted\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n3. three\n"},
      {"a list, a footnote and indented code go on past a blank line",
       "- a\n\n  b\n\n[^n]: note\n\n    more\n\n    code\n\n    still\n"},
      {"an HTML comment holds blank lines", "para\n\n<!--\n\nx\n-->\n\n<div>\n\ny\n"},
      {"a definition after a blank line changes a reference above", "[x] and *a\n\n[x]: /u\n\nb*\n"},
  };
  for (const Case& c : cases) {
    const std::string_view text = c.markdown;
    std::vector<RichTextMarkups> whole;
    for (std::size_t k = 0; k <= text.size(); ++k) whole.push_back(markdown_to_rich_text(text.substr(0, k)));
    for (std::size_t i = 1; i < text.size(); ++i) {
      for (std::size_t j = i + 1; j <= text.size(); ++j) {
        MarkdownConversion conversion;
        SharedString growing;
        growing.append(text.substr(0, i));
        ASSERT_EQ(conversion.convert(growing), whole[i]) << c.name << ", cut at " << i;
        growing.append(text.substr(i, j - i));
        ASSERT_EQ(conversion.convert(growing), whole[j]) << c.name << ", cuts at " << i << " and " << j << "\n--- streamed\n"
                                                         << debug_string(conversion.markups()) << "--- whole\n"
                                                         << debug_string(whole[j]);
      }
    }
    stream(text, [] { return 1; }, c.name);
  }
}

// The start of the unfinished last line is a place to resume from when the blocks open there are
// known; what the line may still become (a definition's ":" after a paragraph, a paragraph's
// next line) the resumed parse sees, and the conversion goes back where it must.
TEST(MarkdownConversion, AnUnfinishedLineAfterABlankOneResumesWhereNothingJoins) {
  struct Case {
    const char* text;
    std::size_t resume;
    K kind = K::Tail;  // of the longer line
  };
  const Case cases[] = {
      {"one\n\ntwo", 5},     {"# one\n\ntwo", 7},    {"> one\n\ntwo", 7},  {"one\n \t\n  two", 7},
      {"one\n\n: two", 5, K::Full},  // the paragraph above is the term: back to the start
      {"- one\n\ntwo", 7},   {"one\ntwo", 4},         {"```\none\n\ntwo", 0},
      {"***\n\ntwo", 5},     {"    one\n\n    two", 0},
  };
  for (const Case& c : cases) {
    MarkdownConversion conversion;
    SharedString text{std::string_view(c.text)};
    conversion.convert(text);
    EXPECT_EQ(conversion.resume_utf8_ix(), c.resume) << c.text;
    // Resumed there, a longer unfinished line converts from the same place (emphasis, so that
    // the line is parsed again rather than its last text lengthened).
    text.append(" *more*");
    EXPECT_EQ(conversion.convert(text), markdown_to_rich_text(text.view())) << c.text;
    if (c.resume != 0) {
      EXPECT_EQ(conversion.last_kind(), c.kind) << c.text;
      if (c.kind == K::Tail) {
        EXPECT_EQ(conversion.resume_utf8_ix(), c.resume) << c.text;
      }
    }
  }
}

// A paragraph's unfinished last line of pipes, dashes, colons and blanks may still become a
// delimiter row that makes the line before it a table's head: no point lies on it (one there
// fails once the row is complete); the place to resume from is where the paragraph starts.
TEST(MarkdownConversion, ALineThatMayStillBecomeADelimiterRowHoldsNoPoint) {
  struct Case {
    const char* text;
    std::size_t resume;
    const char* rest;
  };
  const Case cases[] = {
      {"one\ntwo\n| a | b |\n|:-", 0, "-|--|\n| 1 | 2 |\n"},
      {"one\n| -", 0, " |\n| x |\n"},
      {"one\ntwo\n| a |\n| - ", 0, "|\n"},
      // A letter: never a delimiter row, a paragraph's line for good.
      {"one\ntwo\n| a |\n|:x", 14, "-|\n"},
      {"one\ntwo\n| a |\n|:- x", 14, "|\n"},
  };
  for (const Case& c : cases) {
    MarkdownConversion conversion;
    SharedString text{std::string_view(c.text)};
    EXPECT_EQ(conversion.convert(text), markdown_to_rich_text(text.view())) << c.text;
    EXPECT_EQ(conversion.resume_utf8_ix(), c.resume) << c.text;
    text.append(c.rest);
    EXPECT_EQ(conversion.convert(text), markdown_to_rich_text(text.view())) << c.text;
    EXPECT_EQ(conversion.last_kind(), K::Tail) << c.text;
  }
}

// A paragraph's short first line with a pipe may still become a table's head: the next delta reads
// it again from its start rather than from a place inside it that the delimiter row would undo.
TEST(MarkdownConversion, AShortFirstLineWithAPipeIsReadAgainFromItsStart) {
  const std::string long_head = "| " + std::string(600, 'h') + " | x |";
  struct Case {
    const char* name;
    std::string text;
    std::size_t line;  // the start of the paragraph's line the point would lie in
    bool from_line_start;
    std::string rest;
  };
  const Case cases[] = {
      {"a head line still arriving", "Intro.\n\n| Option | Default", 8, true, " |\n|---|---|\n| a | b |\n"},
      {"a complete head line", "Intro.\n\n| Option | Default |\n", 8, true, "|:--|--:|\n| a | b |\n"},
      {"a delimiter row still arriving", "Intro.\n\n| Option | Default |\n|:--", 8, true, "|--:|\n| a | b |\n"},
      {"a head line as the text's start", "a | b", 0, true, "\n-|-\nc | d\n"},
      // Kept inside the line: no pipe, a line too long to read again, a later line.
      {"a line without a pipe", "Intro.\n\nOption and Default", 8, false, "\nmore words\n"},
      {"a long line with a pipe", "Intro.\n\n" + long_head, 8, false, "\n|---|---|\n| a | b |\n"},
      {"the second line of a paragraph", "Intro.\n\nfirst | line\nsecond | line", 21, false, "\n|---|---|\n"},
  };
  for (const Case& c : cases) {
    MarkdownConversion conversion;
    SharedString text{std::string_view(c.text)};
    EXPECT_EQ(conversion.convert(text), markdown_to_rich_text(text.view())) << c.name;
    // A byte that no text takes on its own: the place a parse goes on from decides.
    SharedString longer = text;
    longer.append(";");
    const std::size_t from_line = longer.size() - c.line;
    if (c.from_line_start) {
      EXPECT_EQ(conversion.work_for(longer), from_line) << c.name;
    } else {
      EXPECT_LT(conversion.work_for(longer), from_line) << c.name;
    }
    for (char b : c.rest) {
      text.append(std::string_view(&b, 1));
      EXPECT_EQ(conversion.convert(text), markdown_to_rich_text(text.view())) << c.name << " + " << text.view();
    }
    EXPECT_EQ(conversion.last_kind(), K::Tail) << c.name;
  }
}

TEST(MarkdownConversion, ADefinitionAtTheEndConvertsInFullOnceAndNotWhenRepeated) {
  MarkdownConversion c;
  SharedString text("See [x].\n\nMore text.\n\n");
  c.convert(text);
  text.append("[x]: /u\n");
  c.convert(text);
  EXPECT_EQ(c.last_kind(), K::Full) << "the reference before now resolves";
  EXPECT_EQ(c.markups(), markdown_to_rich_text(text.view()));
  text.append("\nA paragraph.\n\n[x]: /other\n");
  c.convert(text);
  EXPECT_EQ(c.last_kind(), K::Tail) << "a second definition of a label changes nothing";
  EXPECT_EQ(c.markups(), markdown_to_rich_text(text.view()));
}

// A definition that a delta completes lies before the points of the deltas after it: their parses
// know it (a reference after it resolves), and none of them goes back to convert in full.
TEST(MarkdownConversion, PointsPastADefinitionADeltaAddedKnowIt) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"a link definition", "Para.\n\n[x]: /u\n\nSee [x] and [x] again, with words.\n\nMore [x] here and there.\n"},
      {"a footnote definition", "Para.\n\n[^n]: the note\n\nA note[^n] and words after it.\n\nMore[^n] here.\n"},
      {"one in a list item", "- one\n- [x]: /u\n\nSee [x] in words.\n\n- [x] item\n- more [x]\n"},
  };
  for (const Case& k : cases) {
    const std::string_view all(k.text);
    // The line after the definition's own: from there on every delta resumes.
    const std::size_t settled = all.find("\n\n", all.find("]:")) + 2;
    WholeConversions wholes(all);
    for (std::size_t step = 1; step <= 5; ++step) {
      const std::string name = std::string(k.name) + ", step " + std::to_string(step);
      stream(all, [step] { return step; }, name, Feed::InPlace, &wholes, [&](std::size_t at, K kind) {
        if (at > settled) {
          EXPECT_NE(kind, K::Full) << name << ", at " << at;
        }
      });
    }
  }
}

// A definition that arrives after the resume point changes what came before it only when a
// reference there looked its label up (as labels match: case-folded, inner blanks collapsed); a
// footnote reference reads no definition.
// What a delta reads, as work_for tells a caller that moves large conversions off the frame: the
// whole text when it adds a link definition that a reference before the point may read (it then
// converts in full, at each delta while the definition arrives), the bytes after the point when
// the definition can change nothing before it.
TEST(MarkdownConversion, WorkForCountsADefinitionThatAnEarlierReferenceMayReadAsTheWholeText) {
  struct Case {
    const char* name;
    const char* before;
    const char* added;
    bool whole;
  };
  const Case cases[] = {
      {"a label a reference read", "See [x].\n\nMore text.\n\n", "[x]: /u", true},
      {"the label case-folded", "See [Foo  Bar].\n\nMore.\n\n", "[FOO bar]: /u", true},
      {"a label over two lines", "See [a b].\n\nMore.\n\n", "[a\nb]: /u", true},
      {"a label no reference read", "See [x].\n\nMore text.\n\n", "[y]: /u", false},
      {"a footnote's label", "A note[^n] and [x].\n\nMore text.\n\n", "[^n]: the note", false},
      {"a label defined before the point", "See [x].\n\n[x]: /u\n\nMore.\n\n", "[x]: /v", false},
      {"no reference before the point", "Plain words.\n\nMore.\n\n", "[x]: /u", false},
  };
  for (const Case& c : cases) {
    MarkdownConversion conversion;
    SharedString text{std::string_view(c.before)};
    conversion.convert(text);
    text.append(c.added);
    const std::size_t work = conversion.work_for(text);
    EXPECT_EQ(work == text.size(), c.whole) << c.name << ": " << work << " of " << text.size();
    conversion.convert(text);
    EXPECT_EQ(conversion.markups(), markdown_to_rich_text(text.view())) << c.name;
  }
}

TEST(MarkdownConversion, ALateDefinitionConvertsInFullOnlyWhenAnEarlierReferenceReadsIt) {
  struct Case {
    const char* name;
    const char* before;
    const char* added;
    K kind;
    // With other blocks streamed in between (Unchanged: not asked).
    K kind_after_blocks;
  };
  const Case cases[] = {
      {"a label no reference used", "See [x].\n\nMore text.\n\n", "[y]: /u\n", K::Tail, K::Tail},
      {"an earlier reference's label", "See [x].\n\nMore text.\n\n", "[x]: /u\n", K::Full, K::Full},
      {"the label case-folded and spaced apart", "See [Foo  Bar].\n\nMore.\n\n", "[FOO bar]: /u\n", K::Full, K::Full},
      {"a label that only starts like a reference's", "See [Foo].\n\nMore.\n\n", "[food]: /u\n", K::Tail, K::Tail},
      {"a full reference's label", "See [text][Ref].\n\nMore.\n\n", "[ref]: /u\n", K::Full, K::Full},
      {"a full reference's text, not its label", "See [text][ref].\n\nMore.\n\n", "[text]: /u\n", K::Tail, K::Tail},
      {"a destination still arriving that a reference read", "See [x].\n\n[x]: /u", "rl\n", K::Full, K::Unchanged},
      {"another label beside one a reference read", "See [x].\n\n[x]: /u\n\n", "[z]: /v\n", K::Tail, K::Tail},
      {"a reference in the list item read again", "- see [x]\n- more\n\n", "[x]: /u\n", K::Tail, K::Full},
      {"a reference in an earlier list", "- see [x]\n- more\n\nText.\n\n", "[x]: /u\n", K::Full, K::Full},
      {"a reference after the point", "Para one.\n\nSee [x] and more", "\n\n[x]: /u\n", K::Tail, K::Full},
      {"an earlier footnote reference", "A note[^n].\n\nMore text.\n\n", "[^n]: the note\n", K::Tail, K::Tail},
  };
  for (const Case& c : cases) {
    for (const char* between : {"", "Other text.\n\n"}) {
      // With blocks between, the points after them keep what the references before them missed.
      if (*between && c.kind_after_blocks == K::Unchanged) continue;
      MarkdownConversion conversion;
      SharedString text{std::string_view(c.before)};
      conversion.convert(text);
      for (int i = 0; i < 2 && *between; ++i) {
        text.append(between);
        conversion.convert(text);
        EXPECT_EQ(conversion.last_kind(), K::Tail) << c.name;
      }
      text.append(c.added);
      // A caller moves a conversion that reads much off the frame: one in full is counted whole.
      const std::size_t work = conversion.work_for(text);
      conversion.convert(text);
      EXPECT_EQ(conversion.last_kind(), *between ? c.kind_after_blocks : c.kind)
          << c.name << (*between ? ", blocks between" : "");
      if (conversion.last_kind() == K::Full) {
        EXPECT_EQ(work, text.size()) << c.name;
      }
      EXPECT_EQ(conversion.markups(), markdown_to_rich_text(text.view())) << c.name;
    }
    MarkdownConversion conversion;
    SharedString text{std::string_view(c.before)};
    conversion.convert(text);
    text.append(c.added);
    conversion.convert(text);
    // After it, a label that nothing read converts only the tail again.
    text.append("\nAnd [x], [Foo Bar], [ref].\n\n[later]: /w\n");
    conversion.convert(text);
    EXPECT_EQ(conversion.last_kind(), K::Tail) << c.name;
    EXPECT_EQ(conversion.markups(), markdown_to_rich_text(text.view())) << c.name;
  }
}

TEST(MarkdownConversion, AnEditOrANewTextConvertsInFull) {
  MarkdownConversion c;
  c.convert(SharedString("one\n\ntwo"));
  c.convert(SharedString("one\n\ntwo"));
  EXPECT_EQ(c.last_kind(), K::Unchanged);
  c.convert(SharedString("one\n\nTwo"));
  EXPECT_EQ(c.last_kind(), K::Full);
  c.convert(SharedString("one"));
  EXPECT_EQ(c.last_kind(), K::Full);
  EXPECT_EQ(c.markups(), markdown_to_rich_text("one"));
}

TEST(MarkdownConversion, ListsSharedBeforeTheLastBlockStayWhatTheyWere) {
  MarkdownConversion c;
  SharedString text("a\n\nb\n\n");
  RichTextMarkups before = c.convert(text);
  const std::string shown = debug_string(before);
  text.append("c and more");
  c.convert(text);
  text.append(" and more\n\n- d");
  c.convert(text);
  EXPECT_EQ(debug_string(before), shown) << "a list handed out never changes";
  EXPECT_EQ(c.markups(), markdown_to_rich_text(text.view()));
}

using xstd::testing::largest_allocation;

// Converts `text`, then appends `unit` repeated to `size` bytes without converting it; gives the
// markups there were before the stretch.
std::size_t append_unconverted_stretch(MarkdownConversion& conversion, SharedString& text, const std::string& unit,
                                       std::size_t size) {
  conversion.convert(text);
  const std::size_t before = conversion.markups().size();
  std::string stretch;
  while (stretch.size() < size) stretch += unit;
  text.append(stretch);
  return before;
}

// A long stretch landing in one delta (a whole table read at once) goes to the store without a
// list of all its markups beside it: no allocation holds as much as three quarters of them (the
// parser's nodes, about half as large, are the largest left), and the markups, and those of a
// delta after, equal whole conversions.
TEST(MarkdownConversion, ALongStretchInOneDeltaIsNeverHeldInOneList) {
  struct Case {
    const char* name;
    std::string start, unit, after;
  };
  const Case cases[] = {
      {"table rows", "| a | b | c |\n|---|---|---|\n| 0 | 1 | 2 |\n", "| *x* | **y** | `z` |\n", "| 9 | 8 |\n"},
      {"list items", "- first\n", "- an *item* with `code`\n", "- last"},
      {"paragraphs", "# Title\n\n", "Some *words* and [a link](/x).\n\n", "The end"},
  };
  for (const Case& c : cases) {
    MarkdownConversion conversion;
    SharedString text(c.start);
    const std::size_t before = append_unconverted_stretch(conversion, text, c.unit, 200 * 1024);
    const std::size_t biggest = largest_allocation([&] { conversion.convert(text); });
    ASSERT_EQ(conversion.markups(), markdown_to_rich_text(text.view())) << c.name;
    const std::size_t added = conversion.markups().size() - before;
    EXPECT_LT(biggest, added * sizeof(RichTextMarkup) * 3 / 4) << c.name << ": " << added << " markups added";
    text.append(c.after);
    conversion.convert(text);
    EXPECT_EQ(conversion.markups(), markdown_to_rich_text(text.view())) << c.name << ", a delta after";
  }
}


#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
using xstd::testing::peak_allocated;

// The most live heap a conversion of a long stretch reaches, per markup it adds, in one delta or as
// a new text: the markups are packed as they are built, so the stretch's whole markups (72 bytes
// each) never all live at once beside the store and the parser's nodes. Watched under the
// sanitizers only.
TEST(MarkdownConversion, ALongStretchPeaksNearItsPackedMarkupsInOneDeltaOrWhole) {
#if defined(__SANITIZE_ADDRESS__)
  struct Case {
    const char* name;
    std::string start, unit;
    std::size_t bytes;  // the most a markup added may take at the peak (the parser's nodes included)
  };
  // Built whole, the table's markups peaked at some 100 bytes each, the links' at 128.
  const Case cases[] = {
      {"table rows", "| a | b | c |\n|---|---|---|\n| 0 | 1 | 2 |\n", "| *x* | **y** | `z` |\n", 64},
      {"list items", "- first\n", "- an *item* with `code`\n", 72},
      {"paragraphs", "# Title\n\n", "Some *words* and [a link](/x).\n\n", 100},
  };
  for (const Case& c : cases) {
    MarkdownConversion conversion;
    SharedString text(c.start);
    const std::size_t before = append_unconverted_stretch(conversion, text, c.unit, 300 * 1024);
    const std::size_t at_start = __sanitizer_get_current_allocated_bytes();
    const std::size_t peak = peak_allocated([&] { conversion.convert(text); });
    const std::size_t added = conversion.markups().size() - before;
    ASSERT_EQ(conversion.markups(), markdown_to_rich_text(text.view())) << c.name;
    EXPECT_LE(peak - at_start, added * c.bytes) << c.name << ": " << added << " markups added";
    MarkdownConversion whole;
    const std::size_t whole_start = __sanitizer_get_current_allocated_bytes();
    const std::size_t whole_peak = peak_allocated([&] { whole.convert(text); });
    ASSERT_EQ(whole.markups(), conversion.markups()) << c.name;
    EXPECT_LE(whole_peak - whole_start, whole.markups().size() * c.bytes) << c.name << ", a new text";
  }
#else
  GTEST_SKIP() << "the live heap is counted under the sanitizers";
#endif
}

// A conversion that read a long text leaves behind little more than its markups: the parser's
// nodes of that text (megabytes for a long reply) are not kept while the reply is shown. Watched
// under the sanitizers only, which count the live bytes.
TEST(MarkdownConversion, ALongConversionKeepsLittleBesideItsMarkups) {
#if defined(__SANITIZE_ADDRESS__)
  struct Case {
    const char* name;
    std::string start, unit;
  };
  const Case cases[] = {
      {"table rows", "| a | b | c |\n|---|---|---|\n", "| *x* | **y** | `z` |\n"},
      {"paragraphs", "# Title\n\n", "Some *words* and [a link](/x) in a paragraph\nof two lines.\n\n"},
      {"list items", "", "- an *item* with `code`\n"},
  };
  for (const Case& c : cases) {
    std::string text_bytes = c.start;
    while (text_bytes.size() < 300 * 1024) text_bytes += c.unit;
    const SharedString text(text_bytes);
    std::size_t at = __sanitizer_get_current_allocated_bytes();
    const RichTextMarkups whole = markdown_to_rich_text(text.view());
    const std::size_t markup_bytes = __sanitizer_get_current_allocated_bytes() - at;
    at = __sanitizer_get_current_allocated_bytes();
    auto conversion = std::make_unique<MarkdownConversion>();
    conversion->convert(text);
    const std::size_t kept = __sanitizer_get_current_allocated_bytes() - at;
    ASSERT_EQ(conversion->markups(), whole) << c.name;
    EXPECT_LE(kept, markup_bytes + 64 * 1024) << c.name << ": the markups take " << markup_bytes;
  }
#else
  GTEST_SKIP() << "the live heap is counted under the sanitizers";
#endif
}

// A stream whose deltas land in stretches (a frame's worth of a fast reply at once, below the size
// that converts in chunks) and then in small ones keeps the room of none of those stretches beside
// its markups, and a reply's code blocks of one language share one copy of its name.
TEST(MarkdownConversion, AStreamInStretchesKeepsLittleBesideItsMarkups) {
  {
    const RichTextMarkups blocks = markdown_to_rich_text("```cpp\na\n```\n\n```cpp\nb\n```\n\n```py\nc\n```\n\n    d\n");
    std::vector<std::optional<SharedString>> names;
    blocks.for_each([&](const RichTextMarkup& m) {
      if (const auto* tag = std::get_if<RichTextTag>(&m); tag && tag->code_block()) names.push_back(tag->code_block()->syntax_name);
    });
    ASSERT_EQ(names.size(), 4u);
    ASSERT_TRUE(names[0] && names[1] && names[2]);
    EXPECT_EQ(names[0]->view(), "cpp");
    EXPECT_EQ(names[0]->data(), names[1]->data()) << "two blocks of one language, one copy of its name";
    EXPECT_EQ(names[2]->view(), "py");
    EXPECT_EQ(names[3], std::nullopt) << "an indented block names none";
  }
#if defined(__SANITIZE_ADDRESS__)
  struct Case {
    const char* name;
    std::string start, unit;
  };
  const Case cases[] = {
      {"paragraphs", "# Title\n\n", "Some *words* and [a link](/x) in a paragraph\nof two lines.\n\n"},
      {"list items", "", "- an *item* with `code`\n"},
      {"code blocks", "", "```cpp\nint f();\n```\n\nA line after it.\n\n"},
  };
  for (const Case& c : cases) {
    // Every step's text, taken as the whole text grows in one buffer: the texts cost nothing more
    // once the conversion starts.
    SharedString text(c.start);
    std::vector<SharedString> steps{text};
    for (int stretch = 0; stretch < 6; ++stretch) {
      const std::size_t to = text.size() + 40 * 1024;
      while (text.size() < to) text.append(c.unit);
      steps.push_back(text);
      for (int small = 0; small < 3; ++small) {
        text.append(c.unit);
        steps.push_back(text);
      }
    }
    const RichTextMarkups whole = markdown_to_rich_text(text.view());
    std::size_t at = __sanitizer_get_current_allocated_bytes();
    const RichTextMarkups whole_again = markdown_to_rich_text(text.view());
    const std::size_t markup_bytes = __sanitizer_get_current_allocated_bytes() - at;
    at = __sanitizer_get_current_allocated_bytes();
    auto conversion = std::make_unique<MarkdownConversion>();
    for (const SharedString& step : steps) conversion->convert(step);
    const std::size_t kept = __sanitizer_get_current_allocated_bytes() - at;
    ASSERT_EQ(conversion->markups(), whole) << c.name;
    EXPECT_LE(kept, markup_bytes + 128 * 1024) << c.name << ": the markups take " << markup_bytes;
  }
#else
  GTEST_SKIP() << "the live heap is counted under the sanitizers";
#endif
}

// The conversion refills the lists of earlier deltas that nothing shares any more: one that a
// caller still holds must keep what it showed, however many deltas follow, on either path.
TEST(MarkdownConversion, ListsHeldByCallersStayWhatTheyWereWhileLaterDeltasConvert) {
  struct Case {
    const char* name;
    std::string start, delta;
    K kind;
  };
  const Case cases[] = {
      {"paragraph", "a\n\nb\n", " *c* [d](/e)", K::Tail},
      {"words into a paragraph", "a\n\nb", " cd ef ", K::Text},
      {"open fence", "a\n\n```cpp\n", "int x;\n", K::Fence},
  };
  for (const Case& c : cases) {
    MarkdownConversion conversion;
    SharedString text(c.start);
    std::vector<std::pair<SharedString, RichTextMarkups>> held;
    held.emplace_back(text, conversion.convert(text));
    for (int i = 0; i < 12; ++i) {
      text.append(c.delta);
      // Every other list is dropped, so that some are free to be refilled while others are held.
      if (i % 2) held.pop_back();
      held.emplace_back(text, conversion.convert(text));
      ASSERT_EQ(conversion.last_kind(), c.kind) << c.name << " " << i;
    }
    for (const auto& [shown, markups] : held) {
      EXPECT_EQ(markups, markdown_to_rich_text(shown.view())) << c.name << ", " << shown.size() << " bytes";
    }
  }
}

// A reader that holds each delta's list until the next one (a frame) leaves one list free for the
// next delta: a delta whose point moved on inside the last block keeps the markups after the point
// in the list it built them in instead of moving them to a second one, so a stream cycles through
// two lists, not three.
TEST(MarkdownConversion, ADeltaBuildsItsLastBlocksMarkupsInOneList) {
  struct Case {
    const char* name;
    std::string start, delta;
  };
  const Case cases[] = {
      {"paragraph", "a\n\nb", " *c* [d](/e) f"},
      {"list", "- a\n", "- b *c* `d`\n"},
      {"quote", "> a\n", "> b **c** d\n"},
      {"table", "| a | b |\n|---|---|\n", "| *c* | d |\n"},
  };
  for (const Case& c : cases) {
    MarkdownConversion conversion;
    SharedString text(c.start);
    std::optional<std::pair<SharedString, RichTextMarkups>> shown;
    shown.emplace(text, conversion.convert(text));
    // Deltas that sent markups to the store and kept some after them as the last block's.
    std::size_t moved_on = 0;
    for (int i = 0; i < 40; ++i) {
      text.append(c.delta);
      const std::size_t stable = shown->second.stable_count();
      RichTextMarkups markups = conversion.convert(text);
      moved_on += markups.stable_count() > stable && markups.tail_size() > 0;
      ASSERT_EQ(markups, markdown_to_rich_text(text.view())) << c.name << " " << i;
      shown.emplace(text, std::move(markups));
    }
    EXPECT_GT(moved_on, 20u) << c.name;
    EXPECT_LE(conversion.kept_tail_lists(), 2u) << c.name;
  }
}

// Each sort of markup reads back from the store as it went in, at the edges of what its packed
// form holds (a shown text's source length, a cell's column, a text ending past 4 GiB, how far the
// rich-text index lags the source) and past
// them, where it is kept whole; and a long run of packed markups takes 12 bytes each in the store,
// beside a shown text's entry (counted under the sanitizers, which count the live bytes).
TEST(MarkdownConversion, EveryMarkupReadsBackFromTheStoreAndAPackedOneTakesTwelveBytes) {
  auto ix = [](std::uint64_t u, std::uint64_t r) { return RichTextIx{u, r}; };
  const SharedString word("\xe2\x80\x9cword\xe2\x80\x9d");
  // One record for every copy, so that what is counted is the store's own room for each: the box
  // beside it, whose chunks of 64 add about a byte a markup of their own.
  const Boxed<LinkTag> link(LinkTag{zazi::ElementId(std::uint64_t{3}), SharedString("https://a.test/x"), std::nullopt,
                                    {3, 9}, ix(3, 3)});
  const Boxed<CodeBlockTag> code(CodeBlockTag{.syntax_name = SharedString("c"), .rich_text_ix = ix(5, 5),
                                              .text_rich_text_range = {ix(9, 9), ix(20, 20)}, .span_layout = {},
                                              .text = std::nullopt});
  struct Case {
    const char* name;
    std::function<RichTextMarkup(std::uint64_t)> make;  // the markup at source position `at`
    bool packed;
    std::size_t beside = 0;  // what a packed one keeps beside it (its shown text)
  };
  const Case cases[] = {
      {"a text shown as its source", [&](std::uint64_t at) { return markup::Text{{ix(at, at), ix(at + 7, at + 7)}, {}}; }, true},
      {"a text of a shown text, 255 source bytes",
       [&](std::uint64_t at) { return markup::Text{{ix(at, at), ix(at + 255, at + word.size())}, ShownText(word)}; }, true,
       sizeof(ShownText)},
      {"a text of a shown text, 256 source bytes",
       [&](std::uint64_t at) { return markup::Text{{ix(at, at), ix(at + 256, at + word.size())}, ShownText(word)}; }, false},
      {"a text whose rich-text length is not its source's",
       [&](std::uint64_t at) { return markup::Text{{ix(at, at), ix(at + 4, at + 3)}, {}}; }, false},
      {"a text ending past 4 GiB",
       [&](std::uint64_t at) { return markup::Text{{ix(0xffff0000 + at, at), ix(0xffff0000 + at + 0x20000, at + 0x20000)}, {}}; },
       true},
      // Where the rich-text index lags the source by more from markup to markup (syntax left
      // out): a few hundred bytes within a chunk, or tens of kilobytes at each markup.
      {"texts whose rich-text index lags 100 bytes more each",
       [&](std::uint64_t at) { return markup::Text{{ix(11 * at, at), ix(11 * at + 7, at + 7)}, {}}; }, true},
      {"texts whose rich-text index lags 40,000 bytes more each",
       [&](std::uint64_t at) { return markup::Text{{ix(4001 * at, at), ix(4001 * at + 7, at + 7)}, {}}; }, false},
      {"a code span of a shown text",
       [&](std::uint64_t at) {
         return RichTextSpan{RichTextSpanKind::Code, RichTextSpan::Code{{ix(at, at), ix(at + 9, at + word.size())}, ShownText(word)}};
       },
       true, sizeof(ShownText)},
      {"a cell of column 65535",
       [&](std::uint64_t at) { return RichTextTag::new_table_cell(TableCellTag{ix(at, at), at, 65535}); }, true},
      {"a cell of column 256", [&](std::uint64_t at) { return RichTextTag::new_table_cell(TableCellTag{ix(at, at), at, 256}); }, true},
      {"a cell of column 65536",
       [&](std::uint64_t at) { return RichTextTag::new_table_cell(TableCellTag{ix(at, at), 3, 65536}); }, false},
      {"a rule", [&](std::uint64_t at) { return markup::Rule{{ix(at, at), ix(at + 4, at + 1)}}; }, true},
      {"a heading's end", [&](std::uint64_t at) { return RichTextTagEnd{RichTextTagKind::Heading, ix(at, at)}; }, true},
      {"a link, its record's box beside",
       [&](std::uint64_t) { return RichTextSpan{RichTextSpanKind::Link, link}; }, true,
       sizeof(std::variant<Boxed<LinkTag>, Boxed<CodeBlockTag>>) + 1},
      {"a code block, its record's box beside",
       [&](std::uint64_t) { return RichTextTag{RichTextTagKind::CodeBlock, code}; }, true,
       sizeof(std::variant<Boxed<LinkTag>, Boxed<CodeBlockTag>>) + 1},
  };
  constexpr std::size_t kCount = 8 * RichTextMarkupStore::kChunk;
  for (const Case& c : cases) {
    std::vector<RichTextMarkup> expected;
    for (std::size_t k = 0; k < kCount; ++k) expected.push_back(c.make(10 * k));
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t at = __sanitizer_get_current_allocated_bytes();
#endif
    RichTextMarkupChunks chunks;
    for (const RichTextMarkup& m : expected) chunks.push_back(m);
    const RichTextMarkups stored = RichTextMarkups::from_chunks(std::move(chunks));
#if defined(__SANITIZE_ADDRESS__)
    const double per_markup = static_cast<double>(__sanitizer_get_current_allocated_bytes() - at) / kCount;
    // The chunks' own pointers and blocks, and the lag each chunk starts from, come to about two
    // bytes a markup in a store of this size.
    if (c.packed) EXPECT_LE(per_markup, static_cast<double>(12 + c.beside) + 2.0) << c.name;
    else EXPECT_GT(per_markup, 20.0) << c.name << ": kept whole";
#endif
    ASSERT_EQ(stored.stable_count(), kCount) << c.name;
    EXPECT_EQ(stored.to_vector(), expected) << c.name;
  }
}

// Where a tag's end lies (also from a child known closed) and what kind a tag is, read from the
// packed kinds, agree with the markups read whole: over the packed store (plain tags, cells, links and code blocks by their box
// beside it), a patched table tag, a tail and a grown last text, and a tag whose end is not there
// yet. Every prefix of each text is converted delta by delta, so that every split between the
// store and the tail is met.
TEST(MarkdownConversion, ATagsEndAndKindReadWithoutUnpackingAgreeWithTheMarkups) {
  struct Case {
    const char* name;
    std::string text;
  };
  std::string long_table = "| a | b |\n|---|---|\n";
  for (int i = 0; i < 150; ++i) long_table += "| *" + std::to_string(i) + "* | [l](u) `c` |\n";
  const Case cases[] = {
      {"table", long_table + "\nafter\n"},
      {"nested lists and quotes",
       "- a\n  - b **c**\n    > d\n    > e\n- f\n\n> g\n> - h\n\n" + std::string(3000, 'w') + "\n\npara *x* y\n"},
      {"code blocks and html", "```c\nint a;\n```\n\n<div>\n\n*in a div*\n\n</div>\n\n    indented\n\ntext\n"},
  };
  for (const Case& c : cases) {
    MarkdownConversion conversion;
    SharedString text;
    for (std::size_t end = 0; end < c.text.size();) {
      end = std::min(c.text.size(), end + 37);
      text.append(std::string_view(c.text).substr(text.size(), end - text.size()));
      const RichTextMarkups& markups = conversion.convert(text);
      const std::vector<RichTextMarkup> whole = markups.to_vector();
      for (std::size_t i = 0; i < whole.size(); ++i) {
        const auto* tag = std::get_if<RichTextTag>(&whole[i]);
        ASSERT_EQ(markups.tag_kind(i), tag ? std::optional(tag->kind) : std::nullopt) << c.name << " at " << end << ", " << i;
        if (!tag) continue;
        std::size_t depth = 0, expected = whole.size();
        for (std::size_t k = i + 1; k < whole.size(); ++k) {
          if (std::holds_alternative<RichTextTag>(whole[k])) ++depth;
          if (std::holds_alternative<RichTextTagEnd>(whole[k]) && depth-- == 0) {
            expected = k;
            break;
          }
        }
        ASSERT_EQ(markups.tag_end(i), expected) << c.name << " at " << end << ", tag " << i;
        // Known closed up to the end of its first child, it is found from there.
        if (i + 1 < expected && std::holds_alternative<RichTextTag>(whole[i + 1])) {
          const std::size_t child_end = markups.tag_end(i + 1);
          ASSERT_EQ(markups.tag_end(i, child_end), expected) << c.name << " at " << end << ", tag " << i;
        }
      }
    }
    EXPECT_GT(conversion.markups().stable_count(), 0u) << c.name;
  }
}

// Bytes appended to the text that ends the last paragraph or heading only lengthen it when
// nothing before them parses or shows otherwise: each case's delta, after its base converted, takes
// that path or not as expected, and the text cut at every pair of points equals whole conversions.
TEST(MarkdownConversion, BytesThatOnlyLengthenTheLastTextMoveItsEnd) {
  struct Case {
    const char* name;
    const char* base;
    const char* delta;
    bool grows;  // the delta takes the path
  };
  const Case cases[] = {
      {"words after a block", "Intro\n\nsome words", " and more, 42% of it? a/b+c=d", true},
      {"the second line of a paragraph", "one\ntwo", " three", true},
      {"blanks after the text before and after the delta", "a\n\nword  ", " more   ", true},
      {"only blanks", "a\n\nword", "   ", true},
      {"a heading", "# Title", " and more", true},
      {"a heading's closing run", "# Title", " #", false},
      {"a heading whose last byte is a hash", "# C#", " and", false},
      {"a setext heading's underline line", "Title\n===", "==", false},
      {"emphasis closed before the text", "a *b* c", " d", true},
      {"an underscore that may no longer close", "a _b_", "c", false},
      {"a star right before", "a *b*", "c", false},
      {"an apostrophe inside the text", "don't go", " now", true},
      {"a quote right before", "it'", "s", false},
      {"a dash that may become a dash pair", "a -", "- b", false},
      {"a hyphen, then a letter", "a -", "x-y", true},
      {"two dots that may become an ellipsis", "end.", ".. next", false},
      {"single dots", "e.g", ". ok. fine.", true},
      {"a dollar right before", "cost $x$", "1", false},
      {"an entity's name, its end never", "a &am", "p", true},
      {"an entity's end", "a &amp", ";", false},
      {"an open code span", "a `b", "c d", true},
      {"an open bracket", "see [the", " guide", true},
      {"a found address ends the text", "see https://a.b", "c", false},
      {"a scheme in the text may start an address", "see https://", "a", false},
      {"an at sign in the text", "mail a@b.c", "om", false},
      {"right after a found address", "see https://a.b/x.", "y", false},
      {"a space after a found address", "see https://a.b/x y", "z", true},
      {"a list marker alone on the line", "para\n-", " item", false},
      {"a digit first on the line", "para\n1", "0 items", false},
      {"a tag's name first on the line", "para\n<di", "v", false},
      {"a definition's colon", "Term\n:", " its definition", false},
      {"a bracket first in a paragraph", "[x]: /u 'ti", "tle", false},
      {"a definition after the paragraph", "para\n\n[b]:\nfoo", "bar", false},
      {"an image's text", "![alt", " more", false},
      {"a carriage return alone ends a line", "a\rb", "c", false},
      {"a line after a carriage return and a line feed", "a\r\nb", "c", true},
      {"a tab inside the line", "a\tb", "c", true},
      {"a tab after the text", "ab\t", "c", false},
      {"a quoted paragraph", "> quoted", " more", false},
      {"a list item", "- item", " more", false},
      {"a byte past ASCII", "caf", "\xC3\xA9 ok", false},
      {"a bracket, a paren and a semicolon", "word", " [a] (b); c", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string(c.base) + c.delta;
    {
      MarkdownConversion conversion;
      SharedString growing;
      growing.append(c.base);
      ASSERT_EQ(conversion.convert(growing), markdown_to_rich_text(growing.view()));
      growing.append(c.delta);
      ASSERT_EQ(conversion.convert(growing), markdown_to_rich_text(growing.view()));
      EXPECT_EQ(conversion.last_kind() == K::Text, c.grows);
    }
    std::vector<RichTextMarkups> whole;
    for (std::size_t k = 0; k <= text.size(); ++k) whole.push_back(markdown_to_rich_text(std::string_view(text).substr(0, k)));
    for (std::size_t i = 1; i < text.size(); ++i) {
      for (std::size_t j = i + 1; j <= text.size(); ++j) {
        for (Feed feed : {Feed::InPlace, Feed::Copies}) {
          MarkdownConversion conversion;
          SharedString growing;
          growing.append(std::string_view(text).substr(0, i));
          ASSERT_EQ(conversion.convert(growing), whole[i]) << "cut at " << i;
          if (feed == Feed::InPlace) {
            growing.append(std::string_view(text).substr(i, j - i));
          } else {
            growing = SharedString(std::string_view(text).substr(0, j));
          }
          ASSERT_EQ(conversion.convert(growing), whole[j]) << "cuts at " << i << " and " << j << "\n--- streamed\n"
                                                           << debug_string(conversion.markups()) << "--- whole\n"
                                                           << debug_string(whole[j]);
          // Read in order, as a build reads it, the grown list shows the same.
          ASSERT_EQ(conversion.markups().to_vector(), whole[j].to_vector()) << "cuts at " << i << " and " << j;
          // A third delta after a grown text goes on from the grown list.
          if (j < text.size()) {
            growing.append(std::string_view(text).substr(j));
            ASSERT_EQ(conversion.convert(growing), whole.back()) << "cuts at " << i << ", " << j << " and the end";
          }
        }
      }
    }
    for (Feed feed : {Feed::InPlace, Feed::Copies}) stream(text, [] { return 1; }, c.name, feed);
  }
}

TEST(MarkdownToRichText, HostileShapesConvert) {
  for (const auto& shape : xcommonmark::hostile::shapes()) {
    if (std::string_view(shape.name).find("chat text") != std::string_view::npos) continue;  // size, not shape
    RichTextMarkups m = markdown_to_rich_text(shape.make(1));
    EXPECT_GT(m.size(), 0u) << shape.name;
  }
}

}  // namespace
}  // namespace headless
