// The lookups between rich-text indices and markdown source over converted markdown: what each copy
// gives for a range, the word and line around an index, and the mappings at the gaps between texts.
// (The point lookups need laid-out spans: rich_text_test.cpp drives them in a window.)
#include "headless/components/rich_text/rich_text_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (g++ ships the runtime without this header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "headless/components/rich_text/rich_text.h"
#include "headless/components/rich_text/xmarkdown/markdown.h"

namespace headless {
namespace {

RichTextLayout layout_of(std::string_view markdown) {
  const RichTextMarkups markups = markdown_to_rich_text(markdown);
  return RichTextLayout{SharedString(markdown),
                        std::make_shared<const RichTextPieces>(rich_text_markup_ranges(markups)),
                        std::make_shared<const RichTextPieces>(rich_text_text_ranges(markups, markdown)),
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
  const RichTextPieces& shown = *layout.rich_text_ranges;
  const RichTextPieces& marks = *layout.markup_ranges;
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
  const RichTextPieces none;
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

struct StreamedShape {
  const char* name;
  std::string text;
  std::size_t delta;
};

std::vector<StreamedShape> streamed_shapes() {
  std::string table = "| # | name | note |\n|---|:-:|--:|\n";
  std::string list, mixed;
  for (int i = 0; i < 120; ++i) {
    const std::string n = std::to_string(i);
    table += "| " + n + " | it's **" + n + "** | `c" + n + "` and [a link](https://x.test/" + n + ") |\n";
    list += "- item " + n + " with *some* text  \n  and a hard break &amp; more\n" + (i % 7 == 0 ? "  - nested " + n + "\n" : "");
    mixed += "Paragraph " + n + " -- \"quoted\" at https://y.test/" + n + " done.\n\n";
    if (i % 10 == 0) mixed += "```c\nint x" + n + ";\r\n```\n\n> a quote\n> - of a list\n\n# Heading " + n + "\n\n---\n\n";
  }
  return {{"table", table, 97}, {"list", list, 61}, {"mixed blocks", mixed, 33}};
}

// A reply streamed in deltas: each build's range lists equal those made afresh from its markups,
// and those of the markups stable since the build before are that build's own, not made again.
TEST(RichTextRangeLists, AStreamedReplyAddsOnlyThePiecesOfWhatChanged) {
  for (const StreamedShape& shape : streamed_shapes()) {
    MarkdownConversion conversion;
    std::shared_ptr<const RichTextRangeLists> last;
    std::size_t shared = 0;
    for (std::size_t at = shape.delta;; at += shape.delta) {
      const SharedString text(std::string_view(shape.text).substr(0, std::min(at, shape.text.size())));
      const RichTextMarkups& markups = conversion.convert(text);
      const std::shared_ptr<const RichTextRangeLists> lists = rich_text_range_lists(markups, text, last);
      ASSERT_EQ(*lists->markup_ranges, RichTextPieces(rich_text_markup_ranges(markups))) << shape.name << " at " << at;
      ASSERT_EQ(*lists->text_ranges, RichTextPieces(rich_text_text_ranges(markups, text.view())))
          << shape.name << " at " << at;
      if (last && last->covered > 0 && !last->stores->markup.empty() && !last->stores->text.empty()) {
        EXPECT_EQ(&(*lists->markup_ranges)[0], &(*last->markup_ranges)[0]) << shape.name << " at " << at;
        EXPECT_EQ(&(*lists->text_ranges)[0], &(*last->text_ranges)[0]) << shape.name << " at " << at;
        ++shared;
      }
      last = lists;
      if (at >= shape.text.size()) break;
    }
    EXPECT_GT(shared, shape.text.size() / shape.delta / 2) << shape.name;
  }
}

// The heap a long text's markups and range lists hold, per markup and per piece: each one of a
// table of a few hundred thousand markups, entities and typography among them, is what its own
// fields take (chunked, shown texts shared), not the room of the largest kind of markup or of an
// optional text. Watched under the sanitizers only, which count the live bytes.
TEST(RichTextRangeLists, ALongTablesMarkupsAndPiecesHoldLittleMoreThanTheirFields) {
#if defined(__SANITIZE_ADDRESS__)
  std::string table = "| a | b | c |\n|---|---|---|\n";
  for (int row = 0; table.size() < 400 * 1024; ++row) {
    table += "| " + std::to_string(row) + " | cell **" + std::to_string(row % 97) + "** of row | `code` &amp; *it's* |\n";
  }
  const SharedString text(table);
  const std::size_t at_start = __sanitizer_get_current_allocated_bytes();
  const RichTextMarkups markups = markdown_to_rich_text(text.view());
  const std::size_t markup_bytes = __sanitizer_get_current_allocated_bytes() - at_start;
  const auto lists = rich_text_range_lists(markups, text, nullptr);
  const std::size_t piece_bytes = __sanitizer_get_current_allocated_bytes() - at_start - markup_bytes;
  const std::size_t pieces = lists->markup_ranges->size() + lists->text_ranges->size();
  ASSERT_GT(markups.size(), 100'000u);
  EXPECT_LE(markup_bytes, markups.size() * 88) << markups.size() << " markups";
  EXPECT_LE(piece_bytes, pieces * 56) << pieces << " pieces";
#else
  GTEST_SKIP() << "the live heap is counted under the sanitizers";
#endif
}

// The same markups and text again: the very lists of the build before.
TEST(RichTextRangeLists, TheSameMarkupsAgainTakeTheListsOfTheBuildBefore) {
  const SharedString text("a *b* `c`\n\n- d\n");
  const RichTextMarkups markups = markdown_to_rich_text(text.view());
  const auto first = rich_text_range_lists(markups, text, nullptr);
  EXPECT_EQ(rich_text_range_lists(markups, text, first), first);
  // Another list of the same markups (no store in common) is built afresh, equal.
  const RichTextMarkups again = markdown_to_rich_text(text.view());
  const auto other = rich_text_range_lists(again, text, first);
  EXPECT_NE(other, first);
  EXPECT_EQ(*other->markup_ranges, *first->markup_ranges);
  EXPECT_EQ(*other->text_ranges, *first->text_ranges);
}

// A markup is small whatever its kind (a long reply holds millions), and a copy changed through
// its link or code block leaves the markup it was copied from as it was.
TEST(RichTextMarkupPayload, LargePayloadsAreHeldApartAndACopyChangesAlone) {
  EXPECT_LE(sizeof(RichTextMarkup), 96u);
  const RichTextMarkups markups = markdown_to_rich_text("[x](https://a.test)\n\n```c\nint a;\n```\n");
  const std::vector<RichTextMarkup> list = markups.to_vector();
  std::size_t changed = 0;
  for (const RichTextMarkup& m : list) {
    RichTextMarkup copy = m;
    if (auto* span = std::get_if<RichTextSpan>(&copy); span && span->link()) {
      span->link()->utf8_range = {77, 78};
      EXPECT_NE(std::get<RichTextSpan>(m).link()->utf8_range, (Utf8Range{77, 78}));
      EXPECT_FALSE(copy == m);
      ++changed;
    }
    if (auto* tag = std::get_if<RichTextTag>(&copy); tag && tag->code_block()) {
      tag->code_block()->syntax_name = SharedString("other");
      EXPECT_EQ(*std::get<RichTextTag>(m).code_block()->syntax_name, SharedString("c"));
      EXPECT_FALSE(copy == m);
      ++changed;
    }
  }
  EXPECT_EQ(changed, 2u);
}

}  // namespace
}  // namespace headless
