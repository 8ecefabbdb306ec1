/*
 * These tests chain calls on a SpanBuilder and compare the recorded runs, each a byte length with
 * an optional style, and then what the two builds hand over. No window is involved, since styles
 * stay unresolved at this stage. The last test listens to the debug log while building.
 */
#include "zazi/elements/span_builder.h"

#include <gtest/gtest.h>

#include "xlog/test_capture.h"

namespace zazi {
namespace {

constexpr Hsla kBlue{0.66f, 1.0f, 0.5f, 1.0f};

SpanStyle coloured(Hsla c) {
  SpanStyle s;
  s.color = c;
  return s;
}

// A field left unset here keeps the value of the level below when the builder merges it, which the
// nesting test relies on.
TextStyleRefinement refinement_of(std::optional<Hsla> color, std::optional<float> weight) {
  TextStyleRefinement r;
  r.color = color;
  if (weight) r.font_weight = FontWeight{*weight};
  return r;
}

TEST(SpanBuilder, PushesConcatenateTextAndRecordOneRunEach) {
  const SpanStyle a = coloured(color::red()), b = coloured(kBlue);
  SpanBuilder builder;
  // The last piece has three characters but five bytes, as each é takes two in UTF-8; hence the
  // run length of 5.
  builder.push("ab", a).push("", std::nullopt).push("cd", b).push("\xC3\xA9t\xC3\xA9", std::nullopt);
  EXPECT_EQ(builder.text(), "abcd\xC3\xA9t\xC3\xA9");
  std::vector<SpanStyleRun> expected = {{2, a}, {0, std::nullopt}, {2, b}, {5, std::nullopt}};
  EXPECT_EQ(builder.runs(), expected) << "an empty push is a zero-length run; lengths are bytes";
  Span span = std::move(builder).build();
  EXPECT_EQ(span.text, "abcd\xC3\xA9t\xC3\xA9");
  ASSERT_TRUE(span.runs);
  EXPECT_EQ(*span.runs, expected);
}

TEST(SpanBuilder, StyleLevelsNestAndCloseLikeTags) {
  SpanBuilder builder;
  builder.push_text("plain");
  builder.push_text_style(refinement_of(color::red(), std::nullopt));
  builder.push_text_style(refinement_of(std::nullopt, 700));
  builder.push_text("both");
  builder.pop_text_style();
  builder.push_text("red");
  // Red is still open here, and the new colour replaces it in the merged top, so "blue" is
  // expected with the blue colour alone. The weight went with the level popped earlier.
  builder.push_text_style(refinement_of(kBlue, std::nullopt));
  builder.push_text("blue");
  // Two levels are open at this point, so the third pop meets an empty stack; the next text must
  // then have no style at all.
  builder.pop_text_style().pop_text_style().pop_text_style();  // one pop too many is harmless
  builder.push_text("plain again");

  SpanStyle both;
  both.color = color::red();
  both.font_weight = FontWeight{700};
  std::vector<SpanStyleRun> expected = {
      {5, std::nullopt}, {4, both}, {3, coloured(color::red())}, {4, coloured(kBlue)}, {11, std::nullopt}};
  EXPECT_EQ(builder.runs(), expected);
}

TEST(SpanBuilder, LinksComeBackInPushOrderAndEmptyTextBuildsNothing) {
  SpanBuilder builder;
  builder.push("see ", std::nullopt);
  // The text is only four bytes long now; the range 4..8 covers "docs", which is pushed
  // afterwards.
  builder.push_link({xstd::SharedString("https://b.example"), {4, 8}});
  builder.push("docs", std::nullopt);
  builder.push_link({xstd::SharedString("https://a.example"), {0, 100}});
  auto built = std::move(builder).build_with_links();
  ASSERT_TRUE(built);
  EXPECT_EQ(built->span.text, "see docs");
  ASSERT_EQ(built->links.size(), 2u);
  EXPECT_EQ(built->links[0].url, "https://b.example");
  EXPECT_EQ(built->links[1].utf8_range, (std::pair<std::size_t, std::size_t>{0, 100})) << "kept as given";
  EXPECT_EQ(debug_string(built->links[0]), "SpanLink { url: \"https://b.example\", utf8_range: 4..8 }");

  SpanBuilder empty;
  empty.push_link({xstd::SharedString("https://x.example"), {0, 1}});
  EXPECT_FALSE(std::move(empty).build_with_links());

  // Unlike build_with_links, build gives a Span even for no text. Its runs are set but empty,
  // while children stay unset because no element was pushed.
  Span from_empty = SpanBuilder().build();
  EXPECT_EQ(from_empty.text, "");
  ASSERT_TRUE(from_empty.runs) << "the runs are present even when empty";
  EXPECT_TRUE(from_empty.runs->empty());
  EXPECT_FALSE(from_empty.children);
}

TEST(SpanBuilder, DebugRecordsNeverCarryTheText) {
  // The capture has to exist before the first push, because the builder logs during the calls
  // themselves.
  xlog::testing::LogCapture capture("zazi=debug");
  SpanBuilder builder;
  builder.push_text_style(refinement_of(color::red(), std::nullopt));
  builder.push_text("hunter2-secret");
  Span span = std::move(builder).build();
  // Without this check the loop below would pass on an empty log and prove nothing.
  ASSERT_FALSE(capture.lines().empty());
  for (const std::string& line : capture.lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

}  // namespace
}  // namespace zazi
