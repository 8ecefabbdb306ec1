// Setting a rich text's markdown through its entity: a conversion too large for a frame runs off
// the main thread, the last finished text and markups stay shown until it lands, and the newest
// text asked for meanwhile is the one shown after.
#include <gtest/gtest.h>

#include <string>

#include "headless/components/rich_text/rich_text.h"
#include "headless/components/rich_text/rich_text_test_component.h"
#include "headless/components/rich_text/xmarkdown/markdown.h"
#include "xstd/thread_heaps.h"
#include "zazi/app/test_app.h"

namespace headless {
namespace {

using Rich = RichText<RichTextNodes>;

std::string long_table(std::size_t bytes) {
  std::string out = "| a | b | c |\n|---|---|---|\n";
  while (out.size() < bytes) out += "| *x* | **y** | `z` |\n";
  return out;
}

// A rich text handed `large`, a text too long to convert in a frame, so that a worker converts it.
auto converting_on_a_worker(zazi::TestApp& t, const SharedString& large) {
  auto rich = t.update([](zazi::App& app) {
    return new_rich_text<RichTextNodes>(app, SharedString(), RichTextMarkups(), test::test_rich_text_renderers());
  });
  t.update([&](zazi::App& app) {
    rich.update(app, [&](Rich& r, zazi::Context<Rich>& cx) { rich_text_set_markdown(r, large, cx); });
  });
  return rich;
}

TEST(RichTextSetMarkdown, ALargeConversionLandsLaterAndTheNewestTextWins) {
  zazi::TestApp t;
  auto rich = t.update([](zazi::App& app) {
    return new_rich_text<RichTextNodes>(app, SharedString(), RichTextMarkups(), test::test_rich_text_renderers());
  });
  int notified = 0;
  zazi::Subscription watch = t.update([&](zazi::App& app) { return app.observe(rich, [&](zazi::App&) { ++notified; }); });
  auto set = [&](const SharedString& text) {
    t.update([&](zazi::App& app) {
      rich.update(app, [&](Rich& r, zazi::Context<Rich>& cx) { rich_text_set_markdown(r, text, cx); });
    });
  };
  auto shown = [&] { return t.read(rich).state->borrow()->markdown; };
  auto markups = [&] { return t.read(rich).state->borrow()->rich_text_markups; };

  const SharedString small("# A title\n\nsome *text*\n");
  set(small);
  EXPECT_EQ(shown(), small) << "a small text converts at once";
  EXPECT_EQ(markups(), markdown_to_rich_text(small.view()));

  const std::string table = long_table(4 * kRichTextConvertInFrameBytes);
  const SharedString large(table);
  set(large);
  EXPECT_EQ(shown(), small) << "the last finished text stays until the conversion lands";
  EXPECT_EQ(markups(), markdown_to_rich_text(small.view()));
  const SharedString newer(table + "\nand a paragraph after it\n");
  set(newer);
  EXPECT_EQ(shown(), small);

  notified = 0;
  t.run_until_parked();
  EXPECT_EQ(shown(), newer) << "the newest text asked for is the one shown";
  EXPECT_EQ(markups(), markdown_to_rich_text(newer.view()));
  EXPECT_GE(notified, 1) << "the view redraws when the result lands";

  // A delta after it converts in the frame, from where the worker's conversion stopped.
  SharedString grown(newer.view());
  grown.append("more\n");
  set(grown);
  EXPECT_EQ(shown(), grown);
  EXPECT_EQ(markups(), markdown_to_rich_text(grown.view()));
}

// The frame after a long text lands takes its range lists as they are instead of reading every
// markup again.
TEST(RichTextSetMarkdown, ALargeConversionLandsWithItsRangeLists) {
  zazi::TestApp t;
  const SharedString large(long_table(4 * kRichTextConvertInFrameBytes));
  auto rich = converting_on_a_worker(t, large);
  t.run_until_parked();
  const RichTextState& state = *t.read(rich).state->borrow();
  ASSERT_EQ(state.markdown, large);
  ASSERT_TRUE(state.range_lists);
  EXPECT_EQ(rich_text_range_lists(state.rich_text_markups, state.markdown, state.range_lists), state.range_lists)
      << "the next build would make them again";
  const auto fresh = rich_text_range_lists(state.rich_text_markups, state.markdown, nullptr);
  EXPECT_EQ(*state.range_lists->markup_ranges, *fresh->markup_ranges);
  EXPECT_EQ(*state.range_lists->text_ranges, *fresh->text_ranges);
}

// A later landing goes on from the range lists shown: the pieces of the markups they covered are
// the same ones, not a new copy of the whole text's, and the lists equal those made afresh.
TEST(RichTextSetMarkdown, ALaterLandingSharesThePiecesOfTheOneBefore) {
  zazi::TestApp t;
  const std::string table = long_table(4 * kRichTextConvertInFrameBytes);
  auto rich = converting_on_a_worker(t, SharedString(table));
  t.run_until_parked();
  std::shared_ptr<const RichTextRangeLists> first = t.read(rich).state->borrow()->range_lists;
  ASSERT_TRUE(first);
  ASSERT_GT(first->markup_ranges->size(), 2 * RichTextPieces::Store::kChunk);
  const SharedString longer(table + long_table(4 * kRichTextConvertInFrameBytes).substr(28));
  t.update([&](zazi::App& app) {
    rich.update(app, [&](Rich& r, zazi::Context<Rich>& cx) { rich_text_set_markdown(r, longer, cx); });
  });
  ASSERT_TRUE(t.read(rich).in_flight->running) << "the second text is converted on a worker too";
  t.run_until_parked();
  const RichTextState& state = *t.read(rich).state->borrow();
  ASSERT_EQ(state.markdown, longer);
  ASSERT_EQ(state.rich_text_markups, markdown_to_rich_text(longer.view()));
  const auto fresh = rich_text_range_lists(state.rich_text_markups, state.markdown, nullptr);
  EXPECT_EQ(*state.range_lists->markup_ranges, *fresh->markup_ranges);
  EXPECT_EQ(*state.range_lists->text_ranges, *fresh->text_ranges);
  for (std::size_t i : {std::size_t{0}, RichTextPieces::Store::kChunk + 1}) {
    EXPECT_EQ(state.range_lists->markup_ranges->stored_at(i), first->markup_ranges->stored_at(i)) << "markup piece " << i;
    EXPECT_EQ(state.range_lists->text_ranges->stored_at(i), first->text_ranges->stored_at(i)) << "text piece " << i;
  }
}

// What a worker freed while converting stays resident in its heap until a give-back: its landing
// asks the next rest for one; a conversion in the frame asks none.
TEST(RichTextSetMarkdown, ALandingFromAWorkerAsksTheNextRestToGiveTheHeapBack) {
  zazi::TestApp t;
  (void)xstd::take_give_back_asked();
  auto rich = converting_on_a_worker(t, SharedString("# A title\n\nsome *text*\n"));
  EXPECT_FALSE(t.read(rich).in_flight->running);
  EXPECT_FALSE(xstd::take_give_back_asked()) << "converted in the frame";
  const SharedString large(long_table(4 * kRichTextConvertInFrameBytes));
  t.update([&](zazi::App& app) {
    rich.update(app, [&](Rich& r, zazi::Context<Rich>& cx) { rich_text_set_markdown(r, large, cx); });
  });
  ASSERT_TRUE(t.read(rich).in_flight->running);
  EXPECT_FALSE(xstd::take_give_back_asked()) << "asked before the worker is done";
  t.run_until_parked();
  ASSERT_EQ(t.read(rich).state->borrow()->markdown, large);
  EXPECT_TRUE(xstd::take_give_back_asked()) << "the landing asks";
  EXPECT_FALSE(xstd::take_give_back_asked()) << "taken once";
}

TEST(RichTextSetMarkdown, TheProgramsEndStopsAConversionOnAWorker) {
  zazi::TestApp t;
  const SharedString large(long_table(4 * kRichTextConvertInFrameBytes));
  auto rich = converting_on_a_worker(t, large);
  ASSERT_TRUE(t.read(rich).in_flight->running);
  t.update([](zazi::App& app) { app.shutdown(); });
  t.run_until_parked();
  const MarkdownConversion& conversion = *t.read(rich).conversion;
  EXPECT_TRUE(conversion.markdown().empty()) << "the worker read the whole text after the end began";
  EXPECT_EQ(conversion.markups().size(), 0u);
}

}  // namespace
}  // namespace headless
