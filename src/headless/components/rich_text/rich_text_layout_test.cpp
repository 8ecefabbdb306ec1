// The lookups between rich-text indices and markdown source over converted markdown: what each copy
// gives for a range, the word and line around an index, and the mappings at the gaps between texts.
// (The point lookups need laid-out spans: rich_text_test.cpp drives them in a window.)
#include "headless/components/rich_text/rich_text_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "headless/components/rich_text/xmarkdown/markdown.h"

namespace headless {
namespace {

RichTextLayout layout_of(std::string_view markdown) {
  const RichTextMarkups markups = markdown_to_rich_text(markdown);
  return RichTextLayout{SharedString(markdown),
                        std::make_shared<const std::vector<RichTextPiece>>(rich_text_markup_ranges(markups)),
                        std::make_shared<const std::vector<RichTextPiece>>(rich_text_text_ranges(markups, markdown)),
                        std::make_shared<const std::vector<RichTextSpanLayout>>(),
                        std::make_shared<const std::vector<zazi::SpanLink>>()};
}

struct CopyCase {
  const char* name;
  const char* markdown;
  std::uint64_t a, b;   // the selection's ends as given (either order)
  const char* source;   // rich_text::Copy
  const char* shown;    // rich_text::CopyRichText
};

const CopyCase kCopies[] = {
    {"a heading from its first character keeps its number sign", "# Title\n\nbody", 0, 5, "# Title", "Title"},
    {"the same range given in reverse", "# Title\n\nbody", 5, 0, "# Title", "Title"},
    {"strong in the middle keeps its asterisks in the source only", "a **b** c", 0, 5, "a **b** c", "a b c"},
    {"two paragraphs: the source keeps the blank line, the shown texts join bare", "one\n\ntwo", 0, 7,
     "one\n\ntwo", "onetwo"},
    {"a soft break is a line feed in both", "a\nb", 0, 3, "a\nb", "a\nb"},
    {"a hard break shows a line feed", "a\\\nb", 0, 3, "a\\\nb", "a\nb"},
    {"inline code is shown without its backticks", "x `y` z", 0, 5, "x `y` z", "x y z"},
    {"a decoded entity is shown as its character", "a &amp; b", 0, 5, "a &amp; b", "a & b"},
    {"inside a word", "hello world", 2, 8, "llo wo", "llo wo"},
    {"a link's whole text: its markdown, and the text alone", "see [the site](https://a.b) now", 4, 12,
     "[the site](https://a.b)", "the site"},
    {"a code block's text is displayed text, the fence is not", "x\n\n```\ny z\n```\n", 0, 5, "x\n\n```\ny z",
     "xy z"},
    {"a collapsed range is empty", "hello", 2, 2, "", ""},
    {"nothing to copy from nothing", "", 0, 3, "", ""},
};

class RichTextCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(RichTextCopy, SourceSliceAndShownText) {
  const CopyCase& c = GetParam();
  const RichTextLayout layout = layout_of(c.markdown);
  EXPECT_EQ(rich_text_range_source_slice(*layout.markup_ranges, c.markdown, c.a, c.b), c.source);
  EXPECT_EQ(rich_text_range_to_source(layout, c.markdown, c.a, c.b), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, RichTextCopy, ::testing::ValuesIn(kCopies),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

struct AroundCase {
  const char* name;
  const char* markdown;
  std::uint64_t ix;
  RichTextIndexRange word, line;
};

const AroundCase kAround[] = {
    {"a word in the middle", "one two three", 5, {4, 7}, {0, 13}},
    {"the word at the very end ends at the end of the text", "hello world", 8, {6, 11}, {0, 11}},
    {"at a space: the word before it", "hello world", 5, {0, 5}, {0, 11}},
    {"the second line of a paragraph", "one two\nthree four", 10, {8, 13}, {8, 18}},
    {"a word after a heading's blank line maps past the block's end", "# a b\n\nccc dd", 5, {4, 7}, {4, 10}},
};

class RichTextAround : public ::testing::TestWithParam<AroundCase> {};

TEST_P(RichTextAround, WordAndLine) {
  const AroundCase& c = GetParam();
  const RichTextLayout layout = layout_of(c.markdown);
  EXPECT_EQ(rich_text_word_range(layout, c.markdown, c.ix), c.word) << c.name;
  EXPECT_EQ(rich_text_line_range(layout, c.markdown, c.ix), c.line) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RichTextAround, ::testing::ValuesIn(kAround),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(RichTextLayoutMapping, GapsAndEnds) {
  // "ab" at 0..2 (rich 0..2), the paragraph's end at rich 2, "cd" at 4..6 (rich 3..5).
  const RichTextLayout layout = layout_of("ab\n\ncd");
  const std::vector<RichTextPiece>& shown = *layout.rich_text_ranges;
  const std::vector<RichTextPiece>& marks = *layout.markup_ranges;
  const std::string_view src = layout.markdown.view();
  // Source to rich text: in the gap, the next text's start, or the previous text's end when clamped.
  EXPECT_EQ(utf8_ix_to_rich_text_ix(shown, 1, false), 1u);
  EXPECT_EQ(utf8_ix_to_rich_text_ix(shown, 3, false), 3u);
  EXPECT_EQ(utf8_ix_to_rich_text_ix(shown, 3, true), 2u);
  EXPECT_EQ(utf8_ix_to_rich_text_ix(shown, 99, true), 5u);
  // Rich text to source: the start side jumps the gap, the end side stays before it.
  EXPECT_EQ(rich_text_start_side_utf8_ix(shown, 2, src), 2u);
  EXPECT_EQ(rich_text_end_side_utf8_ix(shown, 3, src), 4u);
  EXPECT_EQ(rich_text_ix_to_utf8_ix(marks, 0, RichTextRangeBound::End, src), 0u);
  EXPECT_EQ(rich_text_ix_to_utf8_ix(marks, 4, RichTextRangeBound::Start, src), 5u);
  // Empty lists map everything to 0.
  const std::vector<RichTextPiece> none;
  EXPECT_EQ(utf8_ix_to_rich_text_ix(none, 7, true), 0u);
  EXPECT_EQ(rich_text_ix_to_utf8_ix(none, 7, RichTextRangeBound::Start, src), 0u);
  EXPECT_EQ(debug_name(RichTextRangeBound::Start), "Start");
  EXPECT_EQ(debug_name(RichTextRangeBound::End), "End");
}

TEST(RichTextLayoutMapping, BoundsInsideAReplacedRunOrACharacterSnap) {
  // The typographic apostrophe is three shown bytes for one source byte; "é" is two bytes of both.
  const std::string md = "it's é!";
  const RichTextLayout layout = layout_of(md);
  for (std::uint64_t a = 0; a <= 12; ++a) {
    for (std::uint64_t b = a; b <= 12; ++b) {
      const std::string source = rich_text_range_source_slice(*layout.markup_ranges, md, a, b);
      const std::string shown = rich_text_range_to_source(layout, md, a, b);
      // Never a split character: every piece is valid UTF-8 on its own.
      for (const std::string& s : {source, shown}) {
        int pending = 0;
        for (unsigned char ch : s) {
          if ((ch & 0xC0) == 0x80) {
            ASSERT_GT(pending, 0) << a << ".." << b << ": " << s;
            --pending;
          } else {
            ASSERT_EQ(pending, 0) << a << ".." << b << ": " << s;
            pending = ch >= 0xF0 ? 3 : ch >= 0xE0 ? 2 : ch >= 0xC0 ? 1 : 0;
          }
        }
        ASSERT_EQ(pending, 0) << a << ".." << b << ": " << s;
      }
    }
  }
}

}  // namespace
}  // namespace headless
