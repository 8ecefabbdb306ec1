// Shaping on the real fonts: embedded ones for Latin, the system's through fontconfig for the rest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "xlog/test_capture.h"
#include "zazi/text/unicode.h"
#include "zazi/text/text_test_support.h"

namespace zazi {
namespace {

using ::testing::ElementsAreArray;
using geometry::px;

class LineLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { system_ = test_text_system(); }
  FontId id(std::string_view family) { return *system_->font_id(font(xstd::SharedString(family))); }
  LineLayout layout(std::string_view text, std::string_view family = "IBM Plex Sans", float size = 16) {
    LineLayoutRun run{text.size(), id(family), px(size), px(size * 1.25f)};
    return system_->layout_line(text, std::span(&run, 1));
  }
  std::vector<std::size_t> indices(const LineLayout& l) {
    std::vector<std::size_t> out;
    for (const auto& run : l.runs)
      for (const auto& g : run.glyphs) out.push_back(g.utf8_ix);
    return out;
  }
  std::size_t glyph_count(const LineLayout& l) { return indices(l).size(); }
  std::string family_of(FontId font) {
    // The family of a fallback run's face, through its metrics compared with a fresh lookup.
    for (const char* family : {"DejaVu Sans", "Lohit Devanagari", "WenQuanYi Micro Hei", "Noto Color Emoji", "IBM Plex Sans"}) {
      if (system_->font_metrics(font) == system_->font_metrics(id(family))) return family;
    }
    return "?";
  }
  std::shared_ptr<PlatformTextSystem> system_;
};

TEST_F(LineLayoutTest, EmptyInputs) {
  EXPECT_TRUE(system_->layout_line("abc", {}).runs.empty());
  EXPECT_EQ(system_->layout_line("abc", {}).len, 0u);
  auto empty = layout("");
  EXPECT_TRUE(empty.runs.empty());
  EXPECT_EQ(empty.len, 0u);
  EXPECT_EQ(empty.width, px(0));
  EXPECT_EQ(empty.height, px(0));
}

TEST_F(LineLayoutTest, LatinPositionsAreTheSumOfAdvances) {
  FontId mono = id("IBM Plex Mono");
  auto l = layout("abc", "IBM Plex Mono", 10);
  ASSERT_EQ(l.runs.size(), 1u);
  EXPECT_EQ(l.runs[0].font_id, mono);
  EXPECT_THAT(indices(l), ElementsAreArray({0u, 1u, 2u}));
  EXPECT_EQ(l.runs[0].glyphs[1].position.x, px(6));
  EXPECT_EQ(l.runs[0].glyphs[2].position.x, px(12));
  EXPECT_EQ(l.width, px(18));
  EXPECT_EQ(l.len, 3u);
  EXPECT_EQ(l.height, px(12.5f));
  // Plex Mono: ascent 1025, descent 275 per 1000 units.
  EXPECT_FLOAT_EQ(l.runs[0].ascent.value, 10.25f);
  EXPECT_FLOAT_EQ(l.runs[0].descent.value, 2.75f);
}

TEST_F(LineLayoutTest, LigaturesTakeTheIndexOfTheirFirstCharacter) {
  auto l = layout("office", "IBM Plex Serif");
  // Plex Serif joins "fi": one glyph at byte 2, none at byte 3.
  EXPECT_THAT(indices(l), ElementsAreArray({0u, 1u, 2u, 4u, 5u}));
  // With ligatures off every character keeps its glyph.
  Font no_liga = font("IBM Plex Serif");
  no_liga.features = font_features({{"liga", 0}});
  LineLayoutRun run{6, *system_->font_id(no_liga), px(16), px(20)};
  EXPECT_EQ(glyph_count(system_->layout_line("office", std::span(&run, 1))), 6u);
}

TEST_F(LineLayoutTest, KerningTightensPairs) {
  auto pair = layout("AV");
  auto a = layout("A");
  auto v = layout("V");
  EXPECT_LT(pair.width, a.width + v.width);
}

TEST_F(LineLayoutTest, RightToLeftScriptsComeInVisualOrder) {
  struct Case {
    const char* text;
    std::size_t rtl_bytes;
  };
  for (auto c : {Case{"שלום", 8}, Case{"سلام", 8}}) {
    auto l = layout(c.text);
    ASSERT_FALSE(l.runs.empty()) << c.text;
    EXPECT_EQ(family_of(l.runs[0].font_id), "DejaVu Sans") << c.text;
    auto ix = indices(l);
    // Leftmost glyph is the last character.
    EXPECT_TRUE(std::is_sorted(ix.rbegin(), ix.rend())) << c.text;
    EXPECT_EQ(ix.front(), c.rtl_bytes - 2) << c.text;
    EXPECT_EQ(ix.back(), 0u) << c.text;
    for (const auto& run : l.runs)
      for (std::size_t g = 1; g < run.glyphs.size(); ++g) EXPECT_GE(run.glyphs[g].position.x, run.glyphs[g - 1].position.x);
  }
}

TEST_F(LineLayoutTest, MixedDirectionKeepsLatinRunsAroundTheHebrewOne) {
  std::string text = "ab שלום cd";
  auto l = layout(text);
  auto ix = indices(l);
  ASSERT_EQ(ix.size(), 10u);
  // "ab " then the Hebrew word reversed, then " cd".
  EXPECT_THAT(ix, ElementsAreArray({0u, 1u, 2u, 9u, 7u, 5u, 3u, 11u, 12u, 13u}));
  std::vector<Pixels> xs;
  for (const auto& run : l.runs)
    for (const auto& g : run.glyphs) xs.push_back(g.position.x);
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
}

TEST_F(LineLayoutTest, TwoRightToLeftScriptsFormOneRightToLeftRun) {
  // Hebrew (bytes 0-7), a space (8), Arabic (9-16): the space between two right-to-left words is
  // right-to-left too, so the whole line reads from the right and the Arabic word comes first from
  // the left.
  auto l = layout("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");
  auto ix = indices(l);
  ASSERT_FALSE(ix.empty());
  EXPECT_GE(ix.front(), 9u);
  EXPECT_EQ(ix.back(), 0u);
  std::vector<Pixels> xs;
  for (const auto& run : l.runs)
    for (const auto& g : run.glyphs) xs.push_back(g.position.x);
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
}

TEST_F(LineLayoutTest, DevanagariClustersAndCombiningMarksShareTheirStart) {
  // न म स् ते: the half form of स is one glyph at byte 6; त and its vowel sign are two glyphs
  // that share byte 12.
  auto l = layout("नमस्ते");
  ASSERT_FALSE(l.runs.empty());
  EXPECT_EQ(family_of(l.runs[0].font_id), "Lohit Devanagari");
  EXPECT_THAT(indices(l), ElementsAreArray({0u, 3u, 6u, 12u, 12u}));
  // e + combining acute: every glyph at byte 0, then "x" at byte 3.
  auto marks = layout("e\xCC\x81x");
  auto ix = indices(marks);
  EXPECT_EQ(ix.back(), 3u);
  for (std::size_t i = 0; i + 1 < ix.size(); ++i) EXPECT_EQ(ix[i], 0u);
}

TEST(NextCluster, AClusterTakesAtMostThirtyCharactersAfterItsBase) {
  std::string text = "a";
  for (int i = 0; i < 40; ++i) text += "\xCC\x81";
  text += "b";
  auto first = text::next_cluster(text, 0);
  EXPECT_EQ(first.end, 1 + 30 * 2u);
  auto second = text::next_cluster(text, first.end);
  EXPECT_TRUE(text::continues_cluster(second.base)) << "on no base";
  EXPECT_EQ(second.end, text.size() - 1);
  EXPECT_EQ(text::next_cluster(text, second.end).base, U'b');
  // Sequences far shorter than the limit stay whole: a family of four, a keycap, a subdivision flag.
  for (std::string_view whole : {"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", "1\uFE0F\u20E3",
                                 "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"}) {
    EXPECT_EQ(text::next_cluster(whole, 0).end, whole.size());
  }
}

// One letter under 50,000 marks (tests/fixtures/probe): shaped as one cluster it took seconds. The
// text stays whole; after 30 marks the next ones begin a cluster of their own, on no base.
TEST_F(LineLayoutTest, MarksPastTheClusterLimitBeginClustersOfTheirOwn) {
  std::ifstream in(std::filesystem::path(TOVANA_SOURCE_DIR) / "tests/fixtures/probe/slow-50000-combining-marks-on-one-base.txt",
                   std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  timespec start{}, end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  auto l = layout(text);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  EXPECT_LT(static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9, 1.0);
  auto ix = indices(l);
  ASSERT_FALSE(ix.empty());
  EXPECT_GE(ix.size(), 49'999u) << "every mark keeps its glyph";
  std::sort(ix.begin(), ix.end());
  ix.erase(std::unique(ix.begin(), ix.end()), ix.end());
  EXPECT_EQ(ix.front(), 0u);
  const std::size_t mark_bytes = 2;
  for (std::size_t i = 1; i < ix.size(); ++i) {
    ASSERT_LE(ix[i] - ix[i - 1], (1 + text::kMaxClusterTrail) * mark_bytes) << "cluster at " << ix[i - 1];
  }
  EXPECT_GE(ix.back(), text.size() - (1 + text::kMaxClusterTrail) * mark_bytes);
}

TEST_F(LineLayoutTest, EmojiSequencesAreOneColourGlyph) {
  struct Case {
    const char* text;
    const char* what;
  };
  for (auto c : {Case{"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "family ZWJ"},
                 Case{"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "thumbs up, medium skin tone"},
                 Case{"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "flag"}, Case{"\xF0\x9F\x98\x80", "grinning face"}}) {
    auto l = layout(c.text);
    ASSERT_EQ(l.runs.size(), 1u) << c.what;
    ASSERT_EQ(l.runs[0].glyphs.size(), 1u) << c.what;
    EXPECT_TRUE(l.runs[0].glyphs[0].is_emoji) << c.what;
    EXPECT_EQ(family_of(l.runs[0].font_id), "Noto Color Emoji") << c.what;
  }
  auto mixed = layout("hi \xF0\x9F\x98\x80 there");
  ASSERT_EQ(mixed.runs.size(), 3u);
  EXPECT_FALSE(mixed.runs[0].glyphs[0].is_emoji);
  EXPECT_TRUE(mixed.runs[1].glyphs[0].is_emoji);
  EXPECT_EQ(mixed.runs[1].utf8_ix, 3u);
  EXPECT_EQ(mixed.runs[1].len, 4u);
  EXPECT_EQ(mixed.runs[2].glyphs[0].utf8_ix, 7u);
  // The fallback face's id is made once and found again.
  EXPECT_EQ(layout("\xF0\x9F\x98\x80").runs[0].font_id, mixed.runs[1].font_id);
}

TEST_F(LineLayoutTest, CjkComesFromTheSystemFallback) {
  auto l = layout("你好世界");
  ASSERT_EQ(l.runs.size(), 1u);
  EXPECT_EQ(family_of(l.runs[0].font_id), "WenQuanYi Micro Hei");
  EXPECT_THAT(indices(l), ElementsAreArray({0u, 3u, 6u, 9u}));
  for (const auto& g : l.runs[0].glyphs) EXPECT_NE(g.id, 0u);
}

TEST_F(LineLayoutTest, EveryRunCarriesTheFirstRunsLineValues) {
  LineLayoutRun runs[] = {{2, id("IBM Plex Sans"), px(10), px(14)}, {2, id("IBM Plex Mono"), px(20), px(30)}};
  auto l = system_->layout_line("abcd", runs);
  ASSERT_EQ(l.runs.size(), 2u);
  for (const auto& run : l.runs) {
    EXPECT_EQ(run.font_size, px(10));
    EXPECT_EQ(run.line_height, px(14));
  }
  EXPECT_EQ(l.runs[1].font_id, id("IBM Plex Mono"));
  EXPECT_EQ(l.runs[1].utf8_ix, 2u);
  EXPECT_EQ(l.runs[1].x, l.runs[0].width);
  // The second run's glyphs take its own size: Plex Mono at 20 px advances 12 px.
  EXPECT_EQ(l.runs[1].width, px(24));
}

TEST_F(LineLayoutTest, DebugRecordsGiveLengthsNotText) {
  xlog::testing::LogCapture capture("zazi=debug");
  layout("secret-api-key");
  EXPECT_FALSE(capture.contains("secret-api-key"));
  EXPECT_TRUE(capture.contains("line_layout_runs=[LineLayoutRun { len: 14"));
}

}  // namespace
}  // namespace zazi
