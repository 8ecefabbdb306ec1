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

#if defined(__SANITIZE_ADDRESS__)
// `head`, then `row` repeated until the text is `size` bytes long, "#" in a row standing for its number.
std::string numbered_rows(std::string head, std::string_view row, std::size_t size) {
  for (int n = 0; head.size() < size; ++n) {
    std::string r(row);
    for (std::size_t at; (at = r.find('#')) != std::string::npos;) r.replace(at, 1, std::to_string(n % 997));
    head += r;
  }
  return head;
}

// The live heap a text's markups and then its range lists take, and how many of each there are.
struct HeldBytes {
  std::size_t markups, markup_bytes, pieces, piece_bytes;
};
HeldBytes held_by_markups_and_pieces(const SharedString& text) {
  const std::size_t at_start = __sanitizer_get_current_allocated_bytes();
  const RichTextMarkups markups = markdown_to_rich_text(text.view());
  const std::size_t markup_bytes = __sanitizer_get_current_allocated_bytes() - at_start;
  const auto lists = rich_text_range_lists(markups, text, nullptr);
  const std::size_t piece_bytes = __sanitizer_get_current_allocated_bytes() - at_start - markup_bytes;
  return {markups.size(), markup_bytes, lists->markup_ranges->size() + lists->text_ranges->size(), piece_bytes};
}
#endif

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
        EXPECT_EQ(lists->markup_ranges->stored_at(0), last->markup_ranges->stored_at(0)) << shape.name << " at " << at;
        EXPECT_EQ(lists->text_ranges->stored_at(0), last->text_ranges->stored_at(0)) << shape.name << " at " << at;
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
  const HeldBytes held = held_by_markups_and_pieces(SharedString(table));
  ASSERT_GT(held.markups, 100'000u);
  EXPECT_LE(held.markup_bytes, held.markups * 88) << held.markups << " markups";
  EXPECT_LE(held.piece_bytes, held.pieces * 56) << held.pieces << " pieces";
#else
  GTEST_SKIP() << "the live heap is counted under the sanitizers";
#endif
}

// The heap a long reply's markups and range lists hold, per markup and per piece, for the shapes
// of text a reply is made of: each markup and piece is its packed form (positions in 32 bits, a
// shown text kept once by index), not a whole markup's room. Watched under the sanitizers only,
// which count the live bytes.
TEST(RichTextRangeLists, ALongReplysMarkupsAndPiecesArePacked) {
#if defined(__SANITIZE_ADDRESS__)
  struct Shape {
    const char* name;
    std::string row;  // "#" stands for the row's number
    std::size_t markup_bytes, piece_bytes;  // the most each may take
  };
  // A whole markup takes 72 bytes and a piece 48, before the shown texts they hold; a link's
  // markup is kept whole, with its url.
  const Shape shapes[] = {
      {"table", "| # | cell **#** of row | `code` &amp; *it's* |\n", 14, 22},
      {"prose", "It's a *fine* day -- isn't it? See [the page](https://a.test/#) and `c#`,\nthen \"more\" &amp; more.\n\n",
       25, 22},
      {"list", "- item # with **bold** text\n  - and \"nested\" it's\n", 14, 22},
      // A list every few markups (a reply's steps between paragraphs): its tag is packed as well.
      {"lists", "#. a step\n\nThen # more.\n\n- one\n- two\n\n", 14, 22},
  };
  for (const Shape& shape : shapes) {
    const std::string head = shape.name == std::string_view("table") ? "| a | b | c |\n|---|---|---|\n" : "";
    const HeldBytes held = held_by_markups_and_pieces(SharedString(numbered_rows(head, shape.row, 400 * 1024)));
    ASSERT_GT(held.markups, 50'000u) << shape.name;
    EXPECT_LE(held.markup_bytes, held.markups * shape.markup_bytes) << shape.name << ": " << held.markups << " markups";
    EXPECT_LE(held.piece_bytes, held.pieces * shape.piece_bytes) << shape.name << ": " << held.pieces << " pieces";
  }
#else
  GTEST_SKIP() << "the live heap is counted under the sanitizers";
#endif
}

// The range lists of a long reply's stable markups hold each piece as its markup's place in the
// markups' own store, read back from it, not a packed copy of its range (20 bytes): only the
// pieces of line breaks, whose shown text depends on the source, are kept packed. Streamed in
// deltas or whole, the heap they add is a few bytes a piece. Watched under the sanitizers only,
// which count the live bytes.
TEST(RichTextRangeLists, StablePiecesAreReadFromTheirMarkups) {
#if defined(__SANITIZE_ADDRESS__)
  struct Shape {
    const char* name;
    std::string head, row;  // "#" in a row stands for its number
    double piece_bytes;     // the most a piece may add
  };
  const Shape shapes[] = {
      {"table", "| a | b | c |\n|---|---|---|\n", "| # | cell **#** of row | `code` &amp; *it's* |\n", 6},
      {"list", "", "- item # with **bold** text  \n  - and \"nested\" it's\n", 6},
      {"prose", "", "It's a *fine* day -- isn't it? See `c#`,\nthen \"more\" &amp; more.\n\n", 10},
  };
  for (const Shape& shape : shapes) {
    const std::string text_bytes = numbered_rows(shape.head, shape.row, 300 * 1024);
    for (const std::size_t delta : {std::size_t{64} << 10, text_bytes.size()}) {
      MarkdownConversion conversion;
      std::shared_ptr<const RichTextRangeLists> lists;
      std::size_t added = 0, pieces_before = 0;
      for (std::size_t at = delta;; at += delta) {
        const SharedString text(std::string_view(text_bytes).substr(0, std::min(at, text_bytes.size())));
        const RichTextMarkups markups = conversion.convert(text);
        const std::size_t before = __sanitizer_get_current_allocated_bytes();
        pieces_before = lists ? lists->stores->markup.size() + lists->stores->text.size() : 0;
        // The lists before stay until it is counted: what the last build added is all it holds.
        std::shared_ptr<const RichTextRangeLists> next = rich_text_range_lists(markups, text, lists);
        added = __sanitizer_get_current_allocated_bytes() - before;
        lists = std::move(next);
        if (at >= text_bytes.size()) break;
      }
      // Over the pieces the last build added to the stores (the tail's are few).
      const std::size_t pieces = lists->stores->markup.size() + lists->stores->text.size() - pieces_before;
      ASSERT_GT(pieces, 10'000u) << shape.name << " in deltas of " << delta;
      EXPECT_LE(static_cast<double>(added), static_cast<double>(pieces) * shape.piece_bytes)
          << shape.name << " in deltas of " << delta << ": " << pieces << " pieces";
    }
  }
#else
  GTEST_SKIP() << "the live heap is counted under the sanitizers";
#endif
}

// A text or code span shown otherwise than its source (an entity, typography, code without its
// delimiters) keeps its shown text's index where its range's last word was: its rich-text range
// is as long as that text. A long table of such cells then packs each markup in 20 bytes and a
// little, not 24. Watched under the sanitizers only, which count the live bytes.
TEST(RichTextMarkupStore, AShownTextsLengthEndsItsRange) {
#if defined(__SANITIZE_ADDRESS__)
  std::string table = "| a | b | c |\n|---|---|---|\n";
  for (int row = 0; table.size() < 300 * 1024; ++row) {
    table += "| " + std::to_string(row) + " | it's **" + std::to_string(row % 97) + "** | `c` &amp; *more* |\n";
  }
  const std::size_t at_start = __sanitizer_get_current_allocated_bytes();
  const RichTextMarkups markups = markdown_to_rich_text(table);
  const std::size_t bytes = __sanitizer_get_current_allocated_bytes() - at_start;
  ASSERT_GT(markups.size(), 100'000u);
  EXPECT_LE(static_cast<double>(bytes), markups.size() * 21.5) << markups.size() << " markups";
#else
  GTEST_SKIP() << "the live heap is counted under the sanitizers";
#endif
}

// Every kind of markup reads back from the packed store as it was pushed: positions at and past 32
// bits, shown texts repeated, short and long, the kinds kept whole; across chunk ends, and in forks
// that then grow apart from the store they came from.
TEST(RichTextMarkupStore, EveryKindReadsBackAsItWasPushed) {
  constexpr std::uint64_t kWide = (std::uint64_t{1} << 32) + 5;
  const RichTextIx a{7, 3}, b{12, 9}, edge{0xFFFF'FFFFu, 0xFFFF'FFFEu}, wide{kWide, 40}, wide_rich{40, kWide};
  const std::vector<RichTextMarkup> kinds = {
      markup::Text{{a, b}, std::nullopt},
      markup::Text{{a, b}, SharedString("\u2019")},
      markup::Text{{b, edge}, SharedString("\u2019")},
      markup::Text{{a, b}, SharedString("a shown text longer than a few bytes")},
      markup::Text{{a, {12, 6}}, SharedString("\u2019")},
      markup::Text{{{0xFFFF'FFF0u, 0xFFFF'FFF0u}, {0xFFFF'FFFFu, 0xFFFF'FFF3u}}, SharedString("\u2019")},
      RichTextSpan{RichTextSpanKind::Code, RichTextSpan::Code{{a, {14, 7}}, SharedString("x  y")}},
      markup::Text{{a, wide}, SharedString("&")},
      markup::Text{{wide_rich, wide_rich}, std::nullopt},
      RichTextSpan{RichTextSpanKind::Code, RichTextSpan::Code{{a, b}, SharedString("x  y")}},
      RichTextSpan{RichTextSpanKind::Code, RichTextSpan::Code{{b, edge}, std::nullopt}},
      RichTextSpan{RichTextSpanKind::Strong, b},
      RichTextSpan{RichTextSpanKind::Strikethrough, wide},
      RichTextSpan{RichTextSpanKind::Link, Boxed<LinkTag>(LinkTag{zazi::ElementId(std::uint64_t{7}),
                                                                  SharedString("https://a.test"), SharedString("t"),
                                                                  {7, 12}, a})},
      RichTextSpanEnd{RichTextSpanKind::Emphasis, edge},
      RichTextSpanEnd{RichTextSpanKind::Link, wide},
      RichTextTag::new_heading(3, b),
      RichTextTag::new_at(RichTextTagKind::Paragraph, a),
      RichTextTag::new_at(RichTextTagKind::ListItem, wide),
      RichTextTag::new_table_head({b, 1}),
      RichTextTag::new_table_row({b, 0xFFFF'FFFFu}),
      RichTextTag::new_table_row({b, kWide}),
      RichTextTag::new_table_cell({b, 5, 2}),
      RichTextTag::new_table_cell({b, 5, kWide}),
      RichTextTag::new_metadata_block(MetadataBlockKind::PlusesStyle),
      RichTextTag::new_bare(RichTextTagKind::DefinitionListTitle),
      RichTextTag::new_list(ListTag{2, 5, b}),
      RichTextTag::new_list(ListTag{1, std::nullopt, a}),
      RichTextTag::new_list(ListTag{0, 0, edge}),
      RichTextTag::new_list(ListTag{0xff, 0xFFFF'FFFFu, b}),
      RichTextTag::new_list(ListTag{0x100, 5, b}),
      RichTextTag::new_list(ListTag{1, kWide, a}),
      RichTextTag::new_list(ListTag{3, std::nullopt, wide}),
      RichTextTag::new_table(TableTag{{ColumnAlignment::Left, ColumnAlignment::Right}, 3, b}),
      RichTextTag::new_code_block(CodeBlockTag{.syntax_name = SharedString("c"), .rich_text_ix = b,
                                               .text_rich_text_range = {a, b}, .span_layout = {},
                                               .text = SharedString("int a;\n")}),
      RichTextTag::new_footnote_definition(SharedString("note")),
      RichTextTag::new_audio(AudioTag{{SharedString("a.ogg")}, b}),
      RichTextTagEnd{RichTextTagKind::Heading, b},
      RichTextTagEnd{RichTextTagKind::TableCell, wide},
      RichTextTagEnd{RichTextTagKind::MetadataBlock, {}, MetadataBlockKind::PlusesStyle},
      markup::SoftBreak{b},
      markup::HardBreak{wide_rich},
      markup::Rule{{a, edge}},
      markup::TaskListMarker{true},
      markup::TaskListMarker{false},
      markup::FootnoteReference{},
      markup::Html{},
      markup::InlineHtml{},
  };
  // Three rounds of every kind between runs of plain texts, so that kinds fall on chunk ends.
  std::vector<RichTextMarkup> pushed;
  RichTextMarkupStore store;
  for (int round = 0; round < 3; ++round) {
    for (const RichTextMarkup& m : kinds) {
      pushed.push_back(m);
      for (std::uint64_t k = 0; k < 11; ++k) pushed.push_back(markup::Text{{{k, k}, {k + 1, k + 1}}, std::nullopt});
    }
  }
  for (const RichTextMarkup& m : pushed) store.push(m);
  ASSERT_EQ(store.size(), pushed.size());
  ASSERT_GT(store.size(), 2 * RichTextMarkupStore::kChunk);
  for (std::size_t i = 0; i < pushed.size(); ++i) {
    ASSERT_TRUE(store[i] == pushed[i]) << i << ": " << debug_string(store[i]) << " for " << debug_string(pushed[i]);
  }
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, RichTextMarkupStore::kChunk, RichTextMarkupStore::kChunk + 3,
                        pushed.size()}) {
    RichTextMarkupStore fork = store.fork(n);
    for (const RichTextMarkup& m : kinds) fork.push(m);
    ASSERT_EQ(fork.size(), n + kinds.size());
    for (std::size_t i = 0; i < fork.size(); ++i) {
      const RichTextMarkup& want = i < n ? pushed[i] : kinds[i - n];
      ASSERT_TRUE(fork[i] == want) << "fork of " << n << ", " << i << ": " << debug_string(fork[i]);
    }
    for (std::size_t i = 0; i < pushed.size(); ++i) ASSERT_TRUE(store[i] == pushed[i]) << "after a fork of " << n;
  }
}

// A long reply's store forked at the edges of its chunks and of the blocks of chunks a fork shares
// whole (31 chunks, then every 32): each fork reads back its prefix, and what each store pushes after
// the fork, packed, boxed, shown or kept whole, never shows in the other.
TEST(RichTextMarkupStore, ForksOfALongStoreAtBlockEdgesGrowApart) {
  auto make = [](std::size_t i) -> RichTextMarkup {
    const RichTextIx at{i, i}, end{i + 1, i + 1};
    switch (i % 5) {
      case 0: return markup::Text{{at, end}, std::nullopt};
      case 1: return markup::Text{{at, end}, i % 2 ? SharedString("\u2019") : SharedString("a shown text longer than a few bytes")};
      case 2:
        return RichTextSpan{RichTextSpanKind::Link,
                            Boxed<LinkTag>(LinkTag{zazi::ElementId(std::uint64_t{i}), SharedString("https://a.test"),
                                                   SharedString("t"), {i, i + 1}, at})};
      case 3: return RichTextTag::new_table(TableTag{{ColumnAlignment::Left}, i, at});
      default: return RichTextSpanEnd{RichTextSpanKind::Link, end};
    }
  };
  constexpr std::size_t kChunk = RichTextMarkupStore::kChunk;
  std::vector<RichTextMarkup> pushed;
  RichTextMarkupStore store;
  for (std::size_t i = 0; i < 70 * kChunk + 5; ++i) pushed.push_back(make(i)), store.push(pushed.back());
  auto expect = [](const RichTextMarkupStore& s, const std::vector<RichTextMarkup>& want, const char* which) {
    ASSERT_EQ(s.size(), want.size()) << which;
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_TRUE(s[i] == want[i]) << which << " " << i << ": " << debug_string(s[i]);
  };
  for (const std::size_t n : {kChunk - 1, 31 * kChunk - 1, 31 * kChunk, 31 * kChunk + 1, 63 * kChunk,
                              63 * kChunk + 1, pushed.size()}) {
    SCOPED_TRACE(n);
    RichTextMarkupStore original;
    for (const RichTextMarkup& m : pushed) original.push(m);
    RichTextMarkupStore fork = original.fork(n);
    std::vector<RichTextMarkup> want_fork(pushed.begin(), pushed.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<RichTextMarkup> want_original = pushed;
    for (std::size_t i = 0; i < 300; ++i) {
      want_fork.push_back(make(50'000 + i)), fork.push(want_fork.back());
      want_original.push_back(make(90'000 + i)), original.push(want_original.back());
    }
    expect(fork, want_fork, "fork");
    expect(original, want_original, "original");
  }
}

// The same for pieces: positions at and past 32 bits, shown texts repeated, short and long.
TEST(RichTextPieceStore, EveryPieceReadsBackAsItWasPushed) {
  constexpr std::uint64_t kWide = (std::uint64_t{1} << 32) + 5;
  const std::vector<RichTextPiece> kinds = {
      {{{7, 3}, {12, 9}}, std::nullopt},
      {{{7, 3}, {12, 9}}, SharedString("\u2019")},
      {{{0xFFFF'FFFFu, 0xFFFF'FFFEu}, {0xFFFF'FFFFu, 0xFFFF'FFFFu}}, SharedString("\u2019")},
      {{{7, 3}, {12, 9}}, SharedString("&")},
      {{{7, 3}, {12, 9}}, SharedString("a shown text longer than a few bytes")},
      {{{7, 3}, {kWide, 9}}, SharedString("\u2019")},
      {{{7, kWide}, {8, kWide}}, std::nullopt},
  };
  std::vector<RichTextPiece> pushed;
  RichTextPieceStore store;
  for (int round = 0; pushed.size() < 2 * RichTextPieceStore::kChunk + 5; ++round) {
    for (const RichTextPiece& p : kinds) {
      pushed.push_back(p);
      const auto k = static_cast<std::uint64_t>(round);
      pushed.push_back({{{k, k}, {k + 2, k + 1}}, std::nullopt});
    }
  }
  for (const RichTextPiece& p : pushed) store.push(p);
  ASSERT_EQ(store.size(), pushed.size());
  for (std::size_t i = 0; i < pushed.size(); ++i) ASSERT_EQ(store[i], pushed[i]) << i;
  for (std::size_t n : {std::size_t{0}, RichTextPieceStore::kChunk + 1, pushed.size()}) {
    RichTextPieceStore fork = store.fork(n);
    for (const RichTextPiece& p : kinds) fork.push(p);
    ASSERT_EQ(fork.size(), n + kinds.size());
    for (std::size_t i = 0; i < fork.size(); ++i) ASSERT_EQ(fork[i], i < n ? pushed[i] : kinds[i - n]) << n << ", " << i;
    EXPECT_EQ(store.size(), pushed.size());
  }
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

// Lists made from one another share their patched tags' store: a patch of one list (the open
// table's next row, a later table, an earlier tag) leaves the lists it was copied from reading what
// they read, whichever of them is patched next, and a prefix of a list keeps the patches before
// its end.
TEST(RichTextMarkups, APatchOfOneListLeavesTheListsItWasCopiedFromAlone) {
  auto table = [](std::uint64_t rows) {
    TableTag t;
    t.column_alignments = {ColumnAlignment::Left};
    t.row_count = rows;
    return RichTextMarkup(RichTextTag::new_table(std::move(t)));
  };
  auto rows = [](const RichTextMarkups& m, std::size_t i) {
    return std::get<RichTextTag>(m[i]).table()->row_count;
  };
  std::vector<RichTextMarkup> stable;
  for (int k = 0; k < 4; ++k) {
    stable.push_back(table(1));
    stable.push_back(markup::SoftBreak{{static_cast<std::uint64_t>(2 * k + 1), 0}});
  }
  const RichTextMarkups base = RichTextMarkups::extend(RichTextMarkups(), 0, stable, std::vector<RichTextMarkup>());
  RichTextMarkups a = base;
  a.patch(0, table(2));
  a.patch(2, table(3));  // a later table: the first one's patch is kept for good
  RichTextMarkups b = a;
  b.patch(2, table(4));  // the open table again
  b.patch(4, table(5));  // and the next one
  RichTextMarkups c = a;
  c.patch(4, table(6));  // from the shorter list again: b's patches are not c's
  RichTextMarkups d = b;
  d.patch(0, table(7));  // an earlier tag
  struct Case {
    const char* name;
    const RichTextMarkups* list;
    std::uint64_t want[4];
  };
  const Case cases[] = {
      {"the list patched from", &base, {1, 1, 1, 1}}, {"first", &a, {2, 3, 1, 1}}, {"from the first", &b, {2, 4, 5, 1}},
      {"from the first again", &c, {2, 3, 6, 1}},     {"an earlier tag", &d, {7, 4, 5, 1}},
  };
  for (const Case& k : cases) {
    for (std::size_t t = 0; t < 4; ++t) EXPECT_EQ(rows(*k.list, 2 * t), k.want[t]) << k.name << ", table " << t;
    std::vector<std::uint64_t> read;
    k.list->for_each([&](const RichTextMarkup& m) {
      if (const auto* tag = std::get_if<RichTextTag>(&m); tag && tag->table()) read.push_back(tag->table()->row_count);
    });
    EXPECT_EQ(read, std::vector<std::uint64_t>(k.want, k.want + 4)) << k.name;
    // The patches in index order, each read as the list reads its markup.
    std::size_t last = 0, seen = 0;
    for (const auto& [i, m] : k.list->patches()) {
      EXPECT_TRUE(seen == 0 || i > last) << k.name;
      EXPECT_EQ(m, (*k.list)[i]) << k.name;
      last = i;
      ++seen;
    }
    EXPECT_EQ(seen, k.list->patches().size()) << k.name;
  }
  // A prefix of c that ends before its last patched table, extended by other markups.
  std::vector<RichTextMarkup> more{table(8)};
  const RichTextMarkups e = RichTextMarkups::extend(c, 3, more, std::vector<RichTextMarkup>());
  EXPECT_EQ(rows(e, 0), 2u);
  EXPECT_EQ(rows(e, 2), 3u);
  EXPECT_EQ(rows(e, 3), 8u);
  EXPECT_EQ(e.patch_count(), 2u);
  EXPECT_EQ(rows(c, 4), 6u);
}

// A list grown in place reads as the list extend makes of it, and only a list whose store ends
// where its own stable markups do grows in place: a copy left behind by a longer list of the same
// store, a prefix shorter than the stored markups, and a point inside the tail go through extend.
TEST(RichTextMarkups, AListGrownInPlaceReadsAsItsExtension) {
  auto text = [](std::uint64_t at, std::uint64_t n) {
    return RichTextMarkup(markup::Text{{{at, at}, {at + n, at + n}}, std::nullopt});
  };
  auto end = [](std::uint64_t at) { return RichTextMarkup(RichTextTagEnd{RichTextTagKind::Paragraph, {at, at}}); };
  auto tail_of = [](std::vector<RichTextMarkup> v) {
    return v.empty() ? nullptr : std::make_shared<const std::vector<RichTextMarkup>>(std::move(v));
  };
  const std::vector<RichTextMarkup> first{RichTextTag::new_at(RichTextTagKind::Paragraph, {0, 0}), text(0, 4), end(4)};
  enum class Made { Stored, Grown, LeftBehind };
  // Each case's list of a store of its own: extend grows the store it shares.
  auto make = [&](Made how) {
    if (how == Made::Grown) {
      // Its last block reads longer than its markups.
      RichTextMarkups grown = RichTextMarkups::extend(
          RichTextMarkups(), 0, std::vector<RichTextMarkup>(first),
          std::vector<RichTextMarkup>{RichTextTag::new_at(RichTextTagKind::Paragraph, {6, 5}), text(6, 2), end(8)});
      grown.grow_text(3, 3);
      return grown;
    }
    RichTextMarkups list =
        RichTextMarkups::extend(RichTextMarkups(), 0, std::vector<RichTextMarkup>(first), std::vector<RichTextMarkup>{text(6, 2)});
    if (how == Made::LeftBehind) {
      // A longer list of the same store grew it on after this one was copied.
      RichTextMarkups longer = list;
      std::vector<RichTextMarkup> more{text(6, 2)};
      std::shared_ptr<const std::vector<RichTextMarkup>> none;
      EXPECT_TRUE(longer.extend_in_place(longer.stable_count(), more, none));
      EXPECT_EQ(longer.stable_store(), list.stable_store());
    }
    return list;
  };
  struct Case {
    const char* name;
    Made how;
    std::size_t keep;
    std::vector<RichTextMarkup> tail;
    bool in_place;
  };
  const Case cases[] = {
      {"after every stored markup", Made::Stored, 3, {text(8, 1)}, true},
      {"after them, no tail", Made::Stored, 3, {}, true},
      {"a grown list", Made::Grown, 3, {text(9, 1), end(10)}, true},
      {"a copy its store outgrew", Made::LeftBehind, 3, {text(8, 1)}, false},
      {"before their end", Made::Stored, 2, {text(8, 1)}, false},
      {"inside the tail", Made::Stored, 4, {text(8, 1)}, false},
  };
  for (const Case& k : cases) {
    std::vector<RichTextMarkup> stable_a{text(20, 1), end(21)}, stable_b = stable_a;
    const RichTextMarkups want = RichTextMarkups::extend(make(k.how), k.keep, std::span<RichTextMarkup>(stable_a), tail_of(k.tail));
    RichTextMarkups got = make(k.how);
    const RichTextMarkups copy = got;  // shown meanwhile: it reads as it did
    const std::vector<RichTextMarkup> before = got.to_vector();
    auto tail = tail_of(k.tail);
    const bool in_place = got.extend_in_place(k.keep, stable_b, tail);
    EXPECT_EQ(in_place, k.in_place) << k.name;
    if (in_place) {
      EXPECT_EQ(got.to_vector(), want.to_vector()) << k.name;
      EXPECT_EQ(got.stable_count(), want.stable_count()) << k.name;
      EXPECT_EQ(got.stable_store(), copy.stable_store()) << k.name;
    } else {
      EXPECT_EQ(got.to_vector(), before) << k.name;
      EXPECT_EQ(tail != nullptr, !k.tail.empty()) << k.name << ": the tail is left to extend";
    }
    EXPECT_EQ(copy.to_vector(), before) << k.name;
  }
}

}  // namespace
}  // namespace headless
