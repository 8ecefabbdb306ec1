// Line box states, wrapping, the cache, shaping into line boxes and hit testing, on the real fonts.
// IBM Plex Mono at 10 px advances exactly 6 px per character, which keeps the expected x values exact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "xlog/test_capture.h"
#include "xstd/allocation_test_support.h"
#include "zazi/text/line_box.h"
#include "zazi/text/text_system.h"
#include "zazi/text/text_test_support.h"

namespace zazi {
namespace {

using geometry::px;
using ::testing::ElementsAreArray;

class LineBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = test_text_system();
    // The two frames alone: the spare's cases make their own cache.
    cache_ = std::make_unique<LineBoxStateCache>(platform_, LineCacheSpareBound{0, 0});
    mono_ = *platform_->font_id(font("IBM Plex Mono"));
  }
  LineLayoutRun mono_run(std::size_t len, float size = 10, float line_height = 14) {
    return {len, mono_, px(size), px(line_height)};
  }
  std::shared_ptr<const LineBoxState> wrapped(std::string_view text, float wrap_width,
                                              std::optional<std::size_t> clamp = std::nullopt,
                                              std::optional<OverflowWrap> mode = std::nullopt, FontId font = FontId{~0ull}) {
    LineLayoutRun run = mono_run(text.size());
    if (font.value != ~0ull) run.font_id = font;
    return cache_->get(text, std::span(&run, 1), nullptr, px(wrap_width), clamp, mode);
  }
  static std::vector<std::size_t> starts(const LineBoxState& s) {
    std::vector<std::size_t> out;
    for (const auto& seg : s.segments) out.push_back(seg.utf8_ix);
    return out;
  }
  LineRun line_run(std::size_t len, Hsla color = color::black()) {
    LineRun r = mono_test_run<LineRun>(mono_, len);
    r.color = color;
    return r;
  }
  std::vector<LineBox> shape(std::string_view text, std::vector<LineRun> runs, ShapeTextOptions options = {}) {
    if (options.empty_line_height == px(0)) options.empty_line_height = px(14);
    return shape_text_lines(*cache_, text, runs, options);
  }

  std::shared_ptr<PlatformTextSystem> platform_;
  std::unique_ptr<LineBoxStateCache> cache_;
  FontId mono_;
};

// ---- element merge, split, empty lines ----

TEST_F(LineBoxTest, ElementsMakeRoomInTheRunsInByteOrder) {
  LineLayoutRun run = mono_run(4);
  auto platform_layout = platform_->layout_line("abcd", std::span(&run, 1));
  EXPECT_EQ(line_layout(platform_layout, {}).runs.size(), 1u);

  // Given out of order: at 4 (the end), at 0 and at 2 (inside the run).
  SpanElementLayout elements[] = {{{{px(0), px(1)}, {px(5), px(30)}}, 4},
                                  {{{px(0), px(2)}, {px(10), px(20)}}, 0},
                                  {{{px(0), px(3)}, {px(7), px(8)}}, 2}};
  auto merged = line_layout(platform_layout, elements);
  ASSERT_EQ(merged.runs.size(), 5u);
  EXPECT_TRUE(merged.runs[0].is_element());
  EXPECT_EQ(merged.runs[0].width, px(10));
  EXPECT_EQ(merged.runs[1].glyphs.size(), 2u);
  EXPECT_EQ(merged.runs[1].glyphs[0].position.x, px(10));
  EXPECT_TRUE(merged.runs[2].is_element());
  EXPECT_EQ(merged.runs[2].x, px(22));
  EXPECT_EQ(merged.runs[3].glyphs[0].position.x, px(29));
  EXPECT_EQ(merged.runs[3].utf8_ix, 2u);
  EXPECT_TRUE(merged.runs[4].is_element());
  EXPECT_EQ(merged.runs[4].x, px(41));
  EXPECT_EQ(merged.width, px(46));
  EXPECT_EQ(merged.height, px(30));
  for (std::size_t i = 0; i < merged.runs.size(); ++i) EXPECT_EQ(merged.runs[i].run_ix, i);
  // Split halves add up to the run they came from.
  EXPECT_EQ(merged.runs[1].width + merged.runs[3].width, platform_layout.runs[0].width);
}

TEST_F(LineBoxTest, ElementBeyondTheEndIsDropped) {
  LineLayoutRun run = mono_run(2);
  SpanElementLayout far[] = {{{{px(0), px(0)}, {px(9), px(9)}}, 7}};
  auto merged = line_layout(platform_->layout_line("ab", std::span(&run, 1)), far);
  EXPECT_EQ(merged.runs.size(), 1u);
}

TEST_F(LineBoxTest, EmptyLineTakesTheTallestElement) {
  SpanElementLayouts elements;
  elements.push_back({{{px(0), px(0)}, {px(10), px(32)}}, 0});
  elements.push_back({{{px(0), px(0)}, {px(4), px(8)}}, 0});
  auto state = empty_line_box_state(px(20), elements);
  EXPECT_EQ(state.height, px(32));
  ASSERT_EQ(state.segments.size(), 1u);
  EXPECT_EQ(state.segments[0].height, px(32));
  EXPECT_EQ((*state.element_layouts)[1].bounds.origin.x, px(10));
  EXPECT_EQ(empty_line_box_state(px(20), std::nullopt).height, px(20));
}

// ---- wrapping ----

TEST(WordCharTest, Classes) {
  for (char32_t c : {U'a', U'Z', U'7', U'é', U'ß', U'ž', U'ƀ', U'ж', U'@', U'#', U'-', U'.', U'~', U'\u22EF'})
    EXPECT_TRUE(is_word_char(c)) << static_cast<std::uint32_t>(c);
  for (char32_t c : {U' ', U'/', U'?', U'&', U'!', U'(', U'"', U'一', U'\U0001F600'})
    EXPECT_FALSE(is_word_char(c)) << static_cast<std::uint32_t>(c);
}

TEST_F(LineBoxTest, WrapTable) {
  struct Case {
    const char* name;
    const char* text;
    float wrap;
    std::vector<std::size_t> starts;
    std::optional<OverflowWrap> mode = std::nullopt;
  };
  constexpr auto kAnywhere = OverflowWrap::Anywhere;
  constexpr auto kBreakWord = OverflowWrap::BreakWord;
  const Case cases[] = {
      {"fits", "hello", 100, {0}},
      {"second word moves whole", "hello world", 40, {0, 6}},
      {"space that does not fit starts the next line", "abcd efgh", 24, {0, 4, 5}},
      {"word longer than the line is cut where it stops fitting", "abcdefghij", 25, {0, 4, 8}},
      {"moved word that is still too long is cut too", "ab cdefghij", 30, {0, 3, 8}},
      {"punctuation is a break opportunity", "aaaa(bbbb", 36, {0, 4}},
      {"hard break characters make no segment", "ab\ncd", 100, {0}},
      {"trailing spaces start their own line", "hello   ", 30, {0, 5}},
      {"normal: a line opened by ( is cut too", "(abcdefghij", 25, {0, 4, 8}, OverflowWrap::Normal},
      {"anywhere: a long word is cut on every line", "abcdefghij", 25, {0, 4, 8}, kAnywhere},
      {"anywhere: ( before a long run", "(abcdefghij", 25, {0, 4, 8}, kAnywhere},
      {"anywhere: a quote before a long run", "\"abcdefghij", 25, {0, 4, 8}, kAnywhere},
      {"break-word: * before a long run", "*abcdefghij", 25, {0, 4, 8}, kBreakWord},
      {"break-word: [ before a long run", "[abcdefghij", 25, {0, 4, 8}, kBreakWord},
      {"anywhere: a word after a space moves, then is cut", "ab cdefghij", 30, {0, 3, 8}, kAnywhere},
      {"anywhere: ( after a space starts the next line", "ab (cdef", 30, {0, 3}, kAnywhere},
      {"anywhere: text that fits", "(abc)", 100, {0}, kAnywhere},
      // An address breaks after its slashes, never between them, nor before one.
      {"an address alone", "https://tovana-ai-chat.example", 140, {0, 8}},
      {"an address after a word", "Visit https://tovana-ai-chat.example", 100, {0, 14, 30}},
      {"anywhere: an address after a word", "Visit https://tovana-ai-chat.example", 100, {0, 14, 30}, kAnywhere},
      {"a box narrower than the scheme", "https://a.example", 30, {0, 5, 8, 13}},
      {"a path after a space", "see /usr/share/doc", 50, {0, 5, 9, 15}},
  };
  for (const auto& c : cases) {
    auto state = wrapped(c.text, c.wrap, std::nullopt, c.mode);
    EXPECT_THAT(starts(*state), ElementsAreArray(c.starts)) << c.name;
    Pixels total;
    for (const auto& s : state->segments) total += s.width;
    EXPECT_EQ(total, state->layout.width) << c.name;
  }
}

// A line asked for at a width it fits in is one visual line without a walk over its glyphs; one
// that does not fit by less than its last glyph still breaks. Every case holds its elements.
TEST_F(LineBoxTest, LineThatFitsItsWidthIsOneVisualLine) {
  struct Case {
    const char* name;
    std::string text;
    float wrap;
    std::vector<std::size_t> starts;
    std::optional<SpanElementLayout> element = std::nullopt;
    float height = 14;
  };
  const SpanElementLayout tall{{{px(0), px(0)}, {px(6), px(30)}}, 8};  // inside "world"
  const Case cases[] = {
      {"ends exactly at the width", "hello", 30, {0}},
      {"its last glyph ends past the width", "hello", 29.9f, {0, 4}, std::nullopt, 28},
      {"a second word ends past the width", "hello world", 65.9f, {0, 6}, std::nullopt, 28},
      {"a hard break character passed over", "abc\n", 18, {0}},
      {"an element that fits with the text", "hello world", 72, {0}, tall, 30},
      {"an element that pushes the text past the width", "hello world", 71.9f, {0, 6}, tall, 44},
  };
  for (const auto& c : cases) {
    LineLayoutRun run = mono_run(c.text.size());
    SpanElementLayouts elements;
    if (c.element) elements.push_back(*c.element);
    auto state = cache_->get(c.text, std::span(&run, 1), c.element ? &elements : nullptr, px(c.wrap), std::nullopt,
                             std::nullopt);
    EXPECT_THAT(starts(*state), ElementsAreArray(c.starts)) << c.name;
    EXPECT_EQ(state->height, px(c.height)) << c.name;
    Pixels total;
    for (const auto& s : state->segments) total += s.width;
    EXPECT_EQ(total, state->layout.width) << c.name;
    ASSERT_EQ(state->element_layouts.has_value(), c.element.has_value()) << c.name;
    if (c.element) {
      const auto& placed = (*state->element_layouts)[0];
      // "hello wo" before it on one line, "wo" on the second.
      EXPECT_EQ(placed.bounds.origin.x, px(state->segments.size() == 1 ? 48 : 12)) << c.name;
      EXPECT_EQ(placed.bounds.size.height, px(30)) << c.name;
    }
  }
}

TEST_F(LineBoxTest, WrappedStateSizes) {
  auto state = wrapped("hello world", 40);
  ASSERT_EQ(state->segments.size(), 2u);
  EXPECT_EQ(state->segments[0].len, 6u);
  EXPECT_EQ(state->segments[0].width, px(36));
  EXPECT_EQ(state->segments[1].x, px(36));
  EXPECT_EQ(state->segments[1].len, 5u);
  EXPECT_EQ(state->width, px(40));
  EXPECT_EQ(state->height, px(28));
  EXPECT_EQ(state->wrap_width, px(40));
  auto narrow = wrapped("hi", 40);
  EXPECT_EQ(narrow->width, px(12));
}

TEST_F(LineBoxTest, LongUrlBreaksAtItsPunctuationAndFitsEveryLine) {
  std::string url = "see https://example.com/a/very/long/path/to/some/page?query=1&x=2 ok";
  auto state = wrapped(url, 60);
  EXPECT_GT(state->segments.size(), 4u);
  // The scheme stays whole, its slashes with it; no line starts with a "/".
  EXPECT_EQ(state->segments[1].utf8_ix, 4u);
  EXPECT_EQ(state->segments[2].utf8_ix, 12u);
  for (const auto& s : state->segments) EXPECT_NE(url[s.utf8_ix], '/') << s.utf8_ix;
  for (const auto& s : state->segments) EXPECT_LE(s.width, px(60)) << s.utf8_ix;
  std::size_t covered = 0;
  for (const auto& s : state->segments) covered += s.len;
  EXPECT_EQ(covered, url.size());
}

TEST_F(LineBoxTest, CjkBreaksBetweenAnyTwoIdeographs) {
  FontId sans = *platform_->font_id(font("IBM Plex Sans"));
  std::string text = "你好世界你好";
  LineLayoutRun run{text.size(), sans, px(10), px(14)};
  auto layout = platform_->layout_line(text, std::span(&run, 1));
  float glyph = layout.width.value / 6;
  auto state = wrapped(text, glyph * 2.5f, std::nullopt, std::nullopt, sans);
  EXPECT_THAT(starts(*state), ElementsAreArray({0u, 6u, 12u}));
}

TEST_F(LineBoxTest, ClampKeepsTheRestInTheLastSegment) {
  auto two = wrapped("aa bb cc dd ee", 18, 2);
  EXPECT_THAT(starts(*two), ElementsAreArray({0u, 3u}));
  EXPECT_EQ(two->segments[1].len, 11u);
  auto one = wrapped("aa bb cc", 18, 1);
  ASSERT_EQ(one->segments.size(), 1u);
  EXPECT_EQ(one->segments[0].width, one->layout.width);
  EXPECT_EQ(one->width, px(18));
  EXPECT_EQ(one->height, px(14));
}

TEST_F(LineBoxTest, ElementsArePlacedOnTheirVisualLine) {
  std::string text = "hello world";
  LineLayoutRun run = mono_run(text.size());
  SpanElementLayouts elements;
  elements.push_back({{{px(0), px(0)}, {px(6), px(30)}}, 8});  // inside "world"
  auto state = cache_->get(text, std::span(&run, 1), &elements, px(46), std::nullopt, std::nullopt);
  ASSERT_EQ(state->segments.size(), 2u);
  ASSERT_TRUE(state->element_layouts.has_value());
  const auto& el = (*state->element_layouts)[0];
  EXPECT_EQ(el.bounds.origin.x, px(12));  // "wo" before it on the second line
  EXPECT_EQ(el.bounds.origin.y, px(14));
  EXPECT_EQ(state->segments[1].height, px(30));
  EXPECT_EQ(state->height, px(44));
}

// ---- the cache and its frames ----

TEST_F(LineBoxTest, CacheSharesStatesWithinAndAcrossFrames) {
  auto a = wrapped("same text", 200);
  auto b = wrapped("same text", 200);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(cache_->computed(), 1u);
  cache_->finish_frame();
  EXPECT_EQ(wrapped("same text", 200).get(), a.get());  // frame 2 takes it over
  cache_->finish_frame();
  cache_->finish_frame();  // frame 3 does not use it: gone
  EXPECT_NE(wrapped("same text", 200).get(), nullptr);
  EXPECT_EQ(cache_->computed(), 2u);
}

// A text that keeps its shaped lines (its element measured nothing anew) keeps them cached through
// the frames it shapes nothing in: when it changes, only the new lines are shaped.
TEST_F(LineBoxTest, KeptStatesOutliveFramesThatShapeNothing) {
  auto boxes = shape("one\ntwo\nthree", {line_run(13)});
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(cache_->computed(), 3u);
  for (int frame = 0; frame < 4; ++frame) {
    cache_->finish_frame();
    // State by state, or all the boxes at once.
    if (frame % 2 == 0) {
      for (const LineBox& box : boxes) cache_->keep(*box.state);
    } else {
      cache_->keep(boxes);
    }
    cache_->keep(*boxes[0].state);  // twice in one frame: stays once
    cache_->keep(std::span(boxes).first(2));
    EXPECT_EQ(cache_->used_len(), 3u);
  }
  cache_->finish_frame();
  auto grown = shape("one\ntwo\nthree\nfour", {line_run(18)});
  EXPECT_EQ(cache_->computed(), 4u) << "only the new line";
  for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(grown[i].state.get(), boxes[i].state.get());

  // Not kept for a frame: gone, and keeping it afterwards brings nothing back.
  cache_->finish_frame();
  cache_->finish_frame();
  cache_->keep(*boxes[0].state);
  EXPECT_EQ(cache_->used_len(), 0u);
  // A state from outside the cache, or one whose key now holds a state computed anew, is not taken.
  auto again = shape("one", {line_run(3)});
  EXPECT_EQ(cache_->computed(), 5u);
  cache_->finish_frame();
  cache_->keep(*boxes[0].state);
  cache_->keep(LineBoxState{});
  cache_->keep(std::vector<LineBox>(1));  // a box without a state
  cache_->keep(boxes);
  EXPECT_EQ(cache_->used_len(), 0u);
  EXPECT_EQ(shape("one", {line_run(3)})[0].state.get(), again[0].state.get());
}

// What two frames stop using waits in the spare until it is used again; past either bound the
// longest released goes first.
TEST_F(LineBoxTest, SpareKeepsReleasedLinesWithinItsBound) {
  struct Case {
    const char* what;
    LineCacheSpareBound bound;
    std::vector<std::vector<std::string>> frames;  // the texts each frame looks up
    std::vector<std::string> back, gone;
  };
  const Case cases[] = {
      {"within the bound", {8, 1000}, {{"alpha", "bravo"}, {}, {}, {}, {}, {}}, {"alpha", "bravo"}, {}},
      {"entries: the first released go", {2, 1000}, {{"alpha"}, {"bravo"}, {"charlie"}, {}, {}}, {"bravo", "charlie"},
       {"alpha"}},
      {"text bytes: the first released go", {8, 12}, {{"alpha"}, {"bravo"}, {"charlie"}, {}, {}},
       {"bravo", "charlie"}, {"alpha"}},
      {"a text longer than the bound", {8, 4}, {{"alpha"}, {}, {}}, {}, {"alpha"}},
      {"no spare", {0, 0}, {{"alpha"}, {}, {}}, {}, {"alpha"}},
      {"taken back and released again", {2, 1000}, {{"alpha"}, {}, {}, {"alpha"}, {"bravo"}, {"charlie"}, {}, {}},
       {"bravo", "charlie"}, {"alpha"}},
  };
  for (const Case& c : cases) {
    LineBoxStateCache cache(platform_, c.bound);
    std::map<std::string, const LineBoxState*> first;
    auto get = [&](const std::string& text) {
      LineLayoutRun run = mono_run(text.size());
      return cache.get(text, std::span(&run, 1), nullptr, px(200), std::nullopt, std::nullopt);
    };
    std::vector<std::shared_ptr<const LineBoxState>> held;  // the states stay alive to compare
    for (const auto& frame : c.frames) {
      for (const std::string& text : frame) {
        held.push_back(get(text));
        first.emplace(text, held.back().get());
      }
      cache.finish_frame();
    }
    for (const std::string& text : c.back) {
      const std::size_t before = cache.computed();
      EXPECT_EQ(get(text).get(), first[text]) << c.what << ": " << text;
      EXPECT_EQ(cache.computed(), before) << c.what << ": " << text;
    }
    for (const std::string& text : c.gone) {
      const std::size_t before = cache.computed();
      get(text);
      EXPECT_EQ(cache.computed(), before + 1) << c.what << ": " << text;
    }
  }
}

// A text element keeping lines it has not kept for frames takes them back from the spare; over a
// long session of texts shown and hidden the spare stays within its bound.
TEST_F(LineBoxTest, SpareGivesKeptLinesBackAndStaysBounded) {
  LineBoxStateCache cache(platform_, LineCacheSpareBound{16, 200});
  ShapeTextOptions options;
  options.empty_line_height = px(14);
  const std::vector<LineRun> runs{line_run(13)};
  const auto boxes = shape_text_lines(cache, "one\ntwo\nthree", runs, options);
  for (int frame = 0; frame < 3; ++frame) cache.finish_frame();
  ASSERT_EQ(cache.spare_len(), 3u);
  cache.keep(boxes);
  EXPECT_EQ(cache.used_len(), 3u);
  EXPECT_EQ(cache.spare_len(), 0u);
  EXPECT_EQ(cache.spare_text_bytes(), 0u);

  std::vector<std::shared_ptr<const LineBoxState>> shown;
  for (int frame = 0; frame < 400; ++frame) {
    // New texts, and every third frame some earlier ones again (taken back, released anew).
    for (int i = 0; i < 5; ++i) {
      const std::string text = "text " + std::to_string(frame % 3 == 0 ? (frame * 7 + i) % 50 : frame * 5 + i);
      LineLayoutRun run = mono_run(text.size());
      shown.push_back(cache.get(text, std::span(&run, 1), nullptr, std::nullopt, std::nullopt, std::nullopt));
    }
    if (shown.size() > 20) shown.erase(shown.begin(), shown.begin() + 5);
    cache.finish_frame();
    ASSERT_LE(cache.spare_len(), 16u) << "frame " << frame;
    ASSERT_LE(cache.spare_text_bytes(), 200u) << "frame " << frame;
  }
  EXPECT_GT(cache.spare_len(), 0u);
}

// A long reply streamed past the view releases its lines by the hundred, well within the spare's
// entries and text bytes: what stays of them is bounded by the heap they hold, the newest kept.
TEST_F(LineBoxTest, SpareHoldsBoundedHeapOfManyReleasedLines) {
  LineBoxStateCache cache(platform_);
  auto get = [&](const std::string& text) {
    LineLayoutRun run = mono_run(text.size());
    return cache.get(text, std::span(&run, 1), nullptr, px(200), std::nullopt, std::nullopt);
  };
  std::vector<std::string> texts;
  for (int i = 0; i < 400; ++i) {
    std::string text = "paragraph " + std::to_string(i) + ":";
    while (text.size() < 300) text += " words of a reply";
    texts.push_back(std::move(text));
  }
  const std::size_t before = xstd::testing::allocated_bytes();
  for (const std::string& text : texts) get(text);
  cache.finish_frame();
  cache.finish_frame();
  const std::size_t held = xstd::testing::allocated_bytes() - before;
  const std::size_t spared = cache.spare_len();
  EXPECT_LE(held, std::size_t{2} << 20) << "the spare holds " << spared << " entries";
  EXPECT_GT(spared, 50u);
  // What the spare kept comes back without being laid out again.
  const std::size_t computed = cache.computed();
  for (const std::string& text : texts) get(text);
  EXPECT_EQ(cache.computed() - computed, texts.size() - spared);
}

// Once two frames in a row lay nothing new out (a caret blinking after a reply ended), or a frame
// comes after a second without any (a key typed after a rest), the spare keeps no more than its
// resting bound, the newest released first; frames that lay out lines or take them back from the
// spare one after another (a scroll, a stream) keep the whole bound.
TEST_F(LineBoxTest, SpareShrinksToItsRestingBoundOnceFramesLayNothingOut) {
  // Each frame: how many new paragraphs it lays out, how many of the first ones it asks for again,
  // and how long after the frame before it ends.
  struct Frame {
    int fresh = 0;
    int again = 0;
    int after_ms = 16;
  };
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    bool resting;  // the spare ends within the resting bound
  };
  const Case cases[] = {
      {"laid out, then two quiet frames", {{60, 0}, {1, 0}, {}, {}}, true},
      {"laid out, then quiet frames for long", {{60, 0}, {1, 0}, {}, {}, {}, {}, {}}, true},
      {"laid out, then one quiet frame", {{60, 0}, {}}, false},
      {"every frame lays out", {{60, 0}, {}, {1, 0}, {1, 0}, {1, 0}}, false},
      {"quiet frames between frames taking lines back", {{60, 0}, {}, {0, 3}, {}, {0, 3}, {}}, false},
      {"taken back, then at rest", {{60, 0}, {}, {}, {0, 3}, {1, 0}, {}, {}}, true},
      {"laid out, then a key after a second's rest", {{60, 0}, {1, 0}, {1, 0, 1000}}, true},
      {"laid out, then keys a little less than a second apart", {{60, 0}, {1, 0}, {1, 0, 999}, {1, 0, 999}}, false},
  };
  const LineCacheSpareBound bound{4096, 1 << 20, 1 << 20, 32 << 10};
  for (const Case& c : cases) {
    LineBoxStateCache cache(platform_, bound);
    int made = 0;
    auto paragraph = [](int i) {
      std::string text = "paragraph " + std::to_string(i) + ":";
      while (text.size() < 300) text += " words of a reply";
      return text;
    };
    auto get = [&](const std::string& text) {
      LineLayoutRun run = mono_run(text.size());
      return cache.get(text, std::span(&run, 1), nullptr, px(200), std::nullopt, std::nullopt);
    };
    auto now = std::chrono::steady_clock::now();
    for (const Frame& f : c.frames) {
      for (int i = 0; i < f.fresh; ++i) get(paragraph(made++));
      for (int i = 0; i < f.again; ++i) get(paragraph(i));
      now += std::chrono::milliseconds(f.after_ms);
      cache.finish_frame(now);
    }
    ASSERT_GT(cache.spare_len(), 0u) << c.what;
    if (c.resting) {
      EXPECT_LE(cache.spare_held_bytes(), bound.resting_held_bytes) << c.what;
      // The last released (the last frame's new paragraph, alone in its frame) stays.
      const std::size_t computed = cache.computed();
      get(paragraph(made - 1));
      EXPECT_EQ(cache.computed(), computed) << c.what;
    } else {
      EXPECT_GT(cache.spare_held_bytes(), bound.resting_held_bytes) << c.what;
    }
    EXPECT_LE(cache.spare_held_bytes(), bound.held_bytes) << c.what;
  }
}

TEST_F(LineBoxTest, CacheKeyCoversWrapWidthAndModeButNotColour) {
  wrapped("abc def", 200);
  wrapped("abc def", 200.5f);
  EXPECT_EQ(cache_->computed(), 2u);
  auto normal = wrapped("abc def", 20, std::nullopt, OverflowWrap::Normal);
  auto anywhere = wrapped("abc def", 20, std::nullopt, OverflowWrap::Anywhere);
  EXPECT_NE(normal.get(), anywhere.get());
  EXPECT_EQ(cache_->computed(), 4u);
  // Colours live in the style runs: a recoloured text reuses the state.
  auto red = shape("abc", {line_run(3, color::red())});
  auto black = shape("abc", {line_run(3)});
  EXPECT_EQ(red[0].state.get(), black[0].state.get());
}

// A line's glyphs, the room kept for its elements and its visual lines, field by field: what a
// state wrapped again from glyphs kept at another width must hold, as one laid out afresh does.
void expect_same_state(const LineBoxState& got, const LineBoxState& fresh, const std::string& what) {
  ASSERT_EQ(got.layout.runs.size(), fresh.layout.runs.size()) << what;
  for (std::size_t r = 0; r < got.layout.runs.size(); ++r) {
    const GlyphRun& a = got.layout.runs[r];
    const GlyphRun& b = fresh.layout.runs[r];
    const std::string at = what + ", run " + std::to_string(r);
    EXPECT_EQ(a.kind, b.kind) << at;
    EXPECT_TRUE(a.glyphs == b.glyphs) << at;
    EXPECT_EQ(a.run_ix, b.run_ix) << at;
    EXPECT_EQ(a.font_id, b.font_id) << at;
    EXPECT_EQ(a.utf8_ix, b.utf8_ix) << at;
    EXPECT_EQ(a.len, b.len) << at;
    EXPECT_EQ(a.font_size, b.font_size) << at;
    EXPECT_EQ(a.ascent, b.ascent) << at;
    EXPECT_EQ(a.descent, b.descent) << at;
    EXPECT_EQ(a.line_height, b.line_height) << at;
    EXPECT_EQ(a.x, b.x) << at;
    EXPECT_EQ(a.width, b.width) << at;
    EXPECT_EQ(a.y, b.y) << at;
    EXPECT_EQ(a.height, b.height) << at;
  }
  EXPECT_EQ(got.layout.len, fresh.layout.len) << what;
  EXPECT_EQ(got.layout.width, fresh.layout.width) << what;
  EXPECT_EQ(got.layout.height, fresh.layout.height) << what;
  EXPECT_THAT(got.segments, ElementsAreArray(fresh.segments)) << what;
  EXPECT_EQ(got.element_layouts, fresh.element_layouts) << what;
  EXPECT_EQ(got.wrap_width, fresh.wrap_width) << what;
  EXPECT_EQ(got.width, fresh.width) << what;
  EXPECT_EQ(got.height, fresh.height) << what;
}

// A resize drag: each line laid out at width A, then B, then A again is shaped once and wrapped at
// each width exactly as a fresh layout at that width is, whether the state shaped first is still
// held or only the last frame's is alive.
TEST_F(LineBoxTest, GlyphsKeptAcrossWidthsWrapAsAFreshLayout) {
  const FontId sans = *platform_->font_id(font("IBM Plex Sans"));
  const SpanElementLayouts element{{{{px(0), px(0)}, {px(30), px(20)}}, 4}};
  struct Case {
    const char* what;
    std::string text;
    FontId font;
    float a, b;
    std::optional<OverflowWrap> mode;
    bool with_element = false;
  };
  const Case cases[] = {
      {"words", "the quick brown fox jumps over the lazy dog and keeps running", sans, 180, 97, std::nullopt},
      {"a right-to-left run among left-to-right words", "ab \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D cd ef gh", sans, 70, 41, std::nullopt},
      {"a long word cut anywhere", "see averyveryverylongidentifierthatcannotfit here", mono_, 90, 61,
       OverflowWrap::Anywhere},
      {"a line of one very long word", std::string(120, 'w'), mono_, 300, 131, std::nullopt},
      {"the same word where it may break", std::string(120, 'w'), mono_, 300, 131, OverflowWrap::BreakWord},
      {"emoji and combining marks", "caf\x65\xCC\x81 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD and "
       "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 a\xCC\x88\xCC\x81 end", sans, 90, 47,
       std::nullopt},
      {"an inline element", "text with room kept for an element", sans, 120, 77, std::nullopt, true},
  };
  for (const Case& c : cases) {
    for (bool held : {true, false}) {
      const std::string what = std::string(c.what) + (held ? ", first state held" : ", only the last frame's");
      LineBoxStateCache cache(platform_, LineCacheSpareBound{0, 0});
      const LineLayoutRun run{c.text.size(), c.font, px(10), px(14)};
      const SpanElementLayouts* elements = c.with_element ? &element : nullptr;
      auto at = [&](LineBoxStateCache& in, float width) {
        return in.get(c.text, std::span(&run, 1), elements, px(width), std::nullopt, c.mode);
      };
      std::shared_ptr<const LineBoxState> first;
      for (float width : {c.a, c.b, c.a}) {
        auto got = at(cache, width);
        if (held && !first) first = got;
        LineBoxStateCache fresh_cache(platform_, LineCacheSpareBound{0, 0});
        expect_same_state(*got, *at(fresh_cache, width), what + " at " + std::to_string(width));
        cache.finish_frame();
      }
      EXPECT_EQ(cache.computed(), 3u) << what;
      EXPECT_EQ(cache.shaped(), 1u) << what;
    }
  }
}

// What shaping depends on tells the kept glyphs apart: another font, size, line height or element
// shapes anew, and the state is the fresh layout's; a change of the wrapping alone does not.
TEST_F(LineBoxTest, KeptGlyphsAreNotTakenAcrossAFontOrStyleChange) {
  const FontId sans = *platform_->font_id(font("IBM Plex Sans"));
  Font bold_font = font("IBM Plex Sans");
  bold_font.weight = FontWeight{700};
  const FontId bold = *platform_->font_id(bold_font);
  const std::string text = "the quick brown fox jumps over the lazy dog";
  const SpanElementLayouts narrow{{{{px(0), px(0)}, {px(10), px(10)}}, 4}};
  const SpanElementLayouts wide{{{{px(0), px(0)}, {px(40), px(10)}}, 4}};
  struct Style {
    FontId font;
    float size, line_height;
    const SpanElementLayouts* elements;
    std::optional<std::size_t> clamp;
    std::optional<OverflowWrap> mode;
  };
  struct Case {
    const char* what;
    Style second;
    std::size_t shaped;
  };
  const Style base{sans, 10, 14, nullptr, std::nullopt, std::nullopt};
  const Case cases[] = {
      {"another font", {bold, 10, 14, nullptr, std::nullopt, std::nullopt}, 2},
      {"another size", {sans, 12, 14, nullptr, std::nullopt, std::nullopt}, 2},
      {"another line height", {sans, 10, 18, nullptr, std::nullopt, std::nullopt}, 2},
      {"an element added", {sans, 10, 14, &narrow, std::nullopt, std::nullopt}, 2},
      {"the same wrapping changed", {sans, 10, 14, nullptr, 2, OverflowWrap::Anywhere}, 1},
  };
  for (const Case& c : cases) {
    LineBoxStateCache cache(platform_, LineCacheSpareBound{0, 0});
    auto get = [&](LineBoxStateCache& in, const Style& s, float width) {
      const LineLayoutRun run{text.size(), s.font, px(s.size), px(s.line_height)};
      return in.get(text, std::span(&run, 1), s.elements, px(width), s.clamp, s.mode);
    };
    auto first = get(cache, base, 150);
    cache.finish_frame();
    auto second = get(cache, c.second, 91);
    LineBoxStateCache fresh(platform_, LineCacheSpareBound{0, 0});
    expect_same_state(*second, *get(fresh, c.second, 91), c.what);
    EXPECT_EQ(cache.shaped(), c.shaped) << c.what;
  }
  // Elements of another size at the same byte.
  LineBoxStateCache cache(platform_, LineCacheSpareBound{0, 0});
  const Style with_narrow{sans, 10, 14, &narrow, std::nullopt, std::nullopt};
  const Style with_wide{sans, 10, 14, &wide, std::nullopt, std::nullopt};
  auto get = [&](LineBoxStateCache& in, const Style& s, float width) {
    const LineLayoutRun run{text.size(), s.font, px(s.size), px(s.line_height)};
    return in.get(text, std::span(&run, 1), s.elements, px(width), s.clamp, s.mode);
  };
  auto kept = get(cache, with_narrow, 150);
  auto changed = get(cache, with_wide, 91);
  LineBoxStateCache fresh(platform_, LineCacheSpareBound{0, 0});
  expect_same_state(*changed, *get(fresh, with_wide, 91), "an element resized");
  EXPECT_EQ(cache.shaped(), 2u);
}

TEST_F(LineBoxTest, ReuseRangeAndTruncate) {
  wrapped("one", 100);
  wrapped("two", 100);
  wrapped("three", 100);
  cache_->finish_frame();
  EXPECT_EQ(cache_->used_len(), 0u);
  cache_->reuse_range(1, 3);
  cache_->reuse_range(1, 2);  // already taken: the key is appended again, nothing moves
  EXPECT_EQ(cache_->used_len(), 3u);
  cache_->reuse_range(2, 2);
  EXPECT_EQ(cache_->used_len(), 3u);
  std::size_t before = cache_->computed();
  wrapped("two", 100);
  wrapped("three", 100);
  EXPECT_EQ(cache_->computed(), before);
  cache_->truncate(0);
  EXPECT_EQ(cache_->used_len(), 0u);
  wrapped("two", 100);  // the map kept it
  EXPECT_EQ(cache_->computed(), before);
  cache_->truncate(10);
  EXPECT_EQ(cache_->used_len(), 0u);  // a hit in the current map adds no key
  cache_->finish_frame();
  cache_->finish_frame();
  wrapped("one", 100);  // "one" was not taken over in the frame between
  EXPECT_EQ(cache_->computed(), before + 1);
}

// A recording holds what the lookups answered; restored after the cache let it go (this cache keeps
// nothing spare), each state answers its own key again without a layout, in whichever frame or
// spare its key now is, or not at all.
TEST_F(LineBoxTest, RecordedStatesRestoredAnswerTheirKeysWithoutALayout) {
  std::vector<std::shared_ptr<const LineBoxState>> outer_states, inner_states;
  {
    LineCacheRecording outer;
    wrapped("alpha beta", 30);
    {
      LineCacheRecording inner;
      wrapped("gamma", 100);
      wrapped("gamma", 100);  // a hit in this frame is answered again, held once
      inner_states = inner.take();
    }
    wrapped("alpha beta", 30);
    outer_states = outer.take();
  }
  ASSERT_EQ(inner_states.size(), 1u);
  EXPECT_EQ(outer_states.size(), 2u) << "an outer recording gets what the inner one did";
  wrapped("delta", 100);  // outside every recording
  const std::size_t computed = cache_->computed();

  struct Case {
    const char* name;
    int frames_before;  // finished between the lookups and the restore
  };
  // Each case starts with the states answered in the frame being drawn.
  for (const Case c : {Case{"still current", 0}, Case{"still in the previous frame", 1}, Case{"let go", 2}}) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < c.frames_before; ++i) cache_->finish_frame();
    cache_->restore(outer_states);
    for (const auto& state : outer_states) {
      const LineCacheKey& key = *state->cache_key;
      EXPECT_EQ(cache_->get(key.text.view(), std::span(key.line_layout_runs.data(), key.line_layout_runs.size()), nullptr,
                            key.wrap_width, std::nullopt, std::nullopt),
                state);
    }
    EXPECT_EQ(cache_->computed(), computed) << "restored keys are answered without a layout";
  }
  cache_->finish_frame();
  cache_->finish_frame();
  EXPECT_EQ(cache_->computed(), computed);
  // What was not restored is laid out again once let go.
  wrapped("delta", 100);
  EXPECT_EQ(cache_->computed(), computed + 1);
}

TEST_F(LineBoxTest, ReuseRangeBeyondThePreviousFrameIsFatal) {
  EXPECT_DEATH(cache_->reuse_range(0, 1), "line box cache range 0..1 is outside");
}

TEST_F(LineBoxTest, CacheDebugRecordHoldsNoText) {
  xlog::testing::LogCapture capture("zazi=debug");
  wrapped("sk-secret-token words", 40);
  EXPECT_TRUE(capture.contains("compute line box state"));
  EXPECT_TRUE(capture.contains("text.len: 21"));
  EXPECT_FALSE(capture.contains("secret"));
  EXPECT_FALSE(capture.contains("words"));
}

// ---- shaping into line boxes ----

TEST_F(LineBoxTest, ShapingSplitsParagraphsAndMergesRuns) {
  auto boxes = shape("ab\ncd", {line_run(5)});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].utf8_ix, 0u);
  EXPECT_EQ(boxes[1].utf8_ix, 3u);
  EXPECT_EQ(boxes[0].line_style_runs.size(), 1u);
  EXPECT_EQ(boxes[0].line_style_runs[0].len, 2u);
  EXPECT_EQ(boxes[1].line_style_runs[0].len, 2u);
  EXPECT_EQ(debug_string(boxes[1]), "LineBox { len: 2, segment_len: 1, utf8_ix: 3 }");

  auto trailing = shape("ab\n", {line_run(3)});
  ASSERT_EQ(trailing.size(), 2u);
  EXPECT_TRUE(trailing[1].line_style_runs.empty());
  EXPECT_EQ(trailing[1].state->height, px(14));

  // Colour differs only: one layout run, two style runs; a zero-length run is skipped.
  auto colours = shape("abcd", {line_run(2, color::red()), line_run(0), line_run(2)});
  ASSERT_EQ(colours[0].line_style_runs.size(), 2u);
  EXPECT_EQ(colours[0].state->layout.runs.size(), 1u);
}

TEST_F(LineBoxTest, ShapingClampsAcrossParagraphs) {
  ShapeTextOptions options;
  options.wrap_width = px(18);
  options.line_clamp = 3;
  auto boxes = shape("aa bb cc dd\nnext", {line_run(16)}, options);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].state->segments.size(), 3u);
  options.line_clamp = 2;
  auto second = shape("aa\nbb cc dd\nee", {line_run(14)}, options);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1].state->segments.size(), 1u);
}

TEST_F(LineBoxTest, ShapingLaysOutOnlyNewParagraphsAndSharesIdenticalOnes) {
  ShapeTextOptions options;
  options.wrap_width = px(60);
  auto layouts_for = [&](const std::string& text) {
    std::size_t before = cache_->computed();
    auto boxes = shape(text, {line_run(text.size())}, options);
    cache_->finish_frame();
    return std::pair(cache_->computed() - before, boxes);
  };
  const std::string same = "aaaa bbbb cccc";  // two lines of at most 10 characters
  auto [first, boxes] = layouts_for(same + "\n" + same + "\n" + same);
  EXPECT_EQ(first, 1u) << "identical paragraphs share one layout";
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].state, boxes[0].state);

  struct Case {
    const char* what;
    std::string text;
    std::size_t layouts;
  };
  const std::string a = "alpha paragraph that wraps", b = "bravo paragraph that wraps", c = "charlie paragraph";
  const Case cases[] = {
      {"the text", a + "\n" + b + "\n" + c, 3},
      {"unchanged", a + "\n" + b + "\n" + c, 0},
      {"a sentence appended to the middle one, which wraps once more", a + "\n" + b + " and then some more\n" + c, 1},
      {"a letter changed in the middle one", a + "\n" + b + " and then some mord\n" + c, 1},
      {"a paragraph appended", a + "\n" + b + " and then some mord\n" + c + "\ndelta", 1},
      {"the first removed", b + " and then some mord\n" + c + "\ndelta", 0},
  };
  for (const Case& k : cases) EXPECT_EQ(layouts_for(k.text).first, k.layouts) << k.what;

  // With a clamp the lines left still decide, and the clamp holds.
  options.line_clamp = 3;
  auto [clamped_layouts, clamped] = layouts_for(same + "\n" + same + "\n" + same);
  EXPECT_EQ(clamped_layouts, 2u) << "the first paragraph has 3 lines left, the second 1, the third none";
  ASSERT_EQ(clamped.size(), 2u);
  EXPECT_EQ(line_boxes_total_lines(clamped), 3u);
}

TEST_F(LineBoxTest, RunsShorterThanTheTextAreFatal) {
  EXPECT_DEATH(shape("abcd", {line_run(2)}), "text runs end before the text");
}

TEST_F(LineBoxTest, InlineElementsOfLaterParagraphsUseLineIndices) {
  ShapeTextOptions options;
  SpanElementLayouts elements;
  elements.push_back({{{px(0), px(0)}, {px(20), px(10)}}, 4});  // "ab\nc|d": byte 1 of the second line
  elements.push_back({{{px(0), px(0)}, {px(8), px(10)}}, 1});   // inside "ab"
  options.element_layouts = elements;
  auto boxes = shape("ab\ncd", {line_run(5)}, options);
  ASSERT_EQ(boxes.size(), 2u);
  const auto& first = boxes[0].state->layout.runs;
  ASSERT_EQ(first.size(), 3u);
  EXPECT_TRUE(first[1].is_element());
  EXPECT_EQ(first[1].width, px(8));
  const auto& second = boxes[1].state->layout.runs;
  ASSERT_EQ(second.size(), 3u);
  EXPECT_TRUE(second[1].is_element());
  EXPECT_EQ(second[1].width, px(20));
  EXPECT_EQ(second[2].glyphs[0].position.x, px(26));
}

// ---- positions and hit testing ----

TEST_F(LineBoxTest, StateQueriesAtGlyphEdges) {
  auto state = wrapped("abc", 100);
  EXPECT_EQ(state->x_for_utf8_ix(1), px(6));
  EXPECT_EQ(state->x_for_utf8_ix(3), px(18));
  EXPECT_EQ(state->utf8_ix_for_x(px(-1)), std::nullopt);
  EXPECT_EQ(state->utf8_ix_for_x(px(6)), 1u);  // exactly at a right edge: the next glyph
  EXPECT_EQ(state->utf8_ix_for_x(px(5.9f)), 0u);
  EXPECT_EQ(state->utf8_ix_for_x(px(100)), 3u);
  auto multibyte = wrapped("é", 100);
  EXPECT_EQ(multibyte->x_for_utf8_ix(1), multibyte->layout.width);
}

TEST_F(LineBoxTest, BreakIndexBelongsToEitherLineByQuery) {
  auto boxes = shape("aaaaaaaaa bbbb", {line_run(14)}, {px(60), std::nullopt, std::nullopt, px(14), std::nullopt});
  ASSERT_EQ(boxes[0].state->segments.size(), 2u);
  ASSERT_EQ(boxes[0].state->segments[1].utf8_ix, 10u);
  EXPECT_EQ(boxes[0].position_from_utf8_ix(10), (geometry::Point<Pixels>{px(60), px(0)}));
  EXPECT_EQ(boxes[0].segment_position(10), (PositionHeight{{px(0), px(14)}, px(14)}));
  EXPECT_EQ(line_boxes_line_ix_for_utf8_ix(boxes, 10), 1u);
  EXPECT_EQ(line_boxes_line_ix_for_utf8_ix(boxes, 9), 0u);
}

TEST_F(LineBoxTest, StackedBoxes) {
  auto boxes = shape("ab\ncd", {line_run(5)});
  EXPECT_EQ(line_boxes_total_lines(boxes), 2u);
  EXPECT_EQ(line_box_for_utf8_ix(boxes, 2), 0u);
  EXPECT_EQ(line_box_for_utf8_ix(boxes, 3), 1u);
  EXPECT_EQ(line_box_for_utf8_ix(boxes, 6), std::nullopt);
  EXPECT_EQ(line_boxes_position_for_utf8_ix(boxes, 5), (PositionHeight{{px(12), px(14)}, px(14)}));
  EXPECT_EQ(line_boxes_position_for_utf8_ix(boxes, 6), std::nullopt);
  EXPECT_EQ(line_boxes_utf8_ix_for_position(boxes, px(7), px(13.9f)), 1u);
  EXPECT_EQ(line_boxes_utf8_ix_for_position(boxes, px(7), px(14)), 4u);  // the bottom edge is the next box
  EXPECT_EQ(line_boxes_utf8_ix_for_position(boxes, px(500), px(500)), 5u);
  EXPECT_EQ(line_boxes_line_at(boxes, 1), (std::pair<std::size_t, std::size_t>{1, 0}));
  EXPECT_EQ(line_boxes_line_at(boxes, 9), (std::pair<std::size_t, std::size_t>{1, 0}));
  EXPECT_EQ(line_boxes_line_at({}, 3), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ(line_boxes_position_for_utf8_ix({}, 0), PositionHeight{});
}

// Every cluster boundary of the shaping tables maps to a point and back, right-to-left text and
// points past the line's end included.
TEST_F(LineBoxTest, IndexPositionRoundTripsAtClusterBoundaries) {
  FontId sans = *platform_->font_id(font("IBM Plex Sans"));
  const char* texts[] = {"office AV", "ab שלום cd", "سلام", "नमस्ते", "e\xCC\x81x",
                         "hi \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
                         "你好世界"};
  for (const char* text : texts) {
    std::string_view t(text);
    LineRun run = line_run(t.size());
    run.font_id = sans;
    run.font_size = px(16);
    auto boxes = shape(t, {run});
    ASSERT_EQ(boxes.size(), 1u);
    const LineBoxState& s = *boxes[0].state;
    for (const auto& glyph_run : s.layout.runs) {
      for (std::size_t g = 0; g < glyph_run.glyphs.size(); ++g) {
        const auto& glyph = glyph_run.glyphs[g];
        if (g > 0 && glyph_run.glyphs[g - 1].utf8_ix == glyph.utf8_ix) continue;  // same cluster
        auto pos = boxes[0].position_from_utf8_ix(glyph.utf8_ix);
        ASSERT_TRUE(pos.has_value());
        EXPECT_EQ(pos->x, glyph.position.x) << text << " @" << glyph.utf8_ix;
        // The middle of the glyph's advance hits the glyph.
        Pixels right = g + 1 < glyph_run.glyphs.size() ? glyph_run.glyphs[g + 1].position.x : glyph_run.end_x();
        Pixels mid = pos->x + (right - pos->x) * 0.5f;
        EXPECT_EQ(line_boxes_utf8_ix_for_position(boxes, mid, px(5)), glyph.utf8_ix) << text << " @" << glyph.utf8_ix;
      }
    }
    EXPECT_EQ(line_boxes_utf8_ix_for_position(boxes, s.layout.width + px(50), px(5)), t.size()) << text;
    EXPECT_EQ(boxes[0].position_from_utf8_ix(t.size())->x, s.layout.width) << text;
    EXPECT_EQ(boxes[0].position_from_utf8_ix(t.size() + 1), std::nullopt) << text;
  }
}

// ---- runs from text styles ----

TEST_F(LineBoxTest, LineHeightsFromTextStyles) {
  TextSystem text_system(platform_);
  struct Case {
    FixedLength size;
    DefiniteLength line_height;
    float rem;
    float expected;
  };
  const Case cases[] = {
      {FixedLength(px(14)), DefiniteLength::fraction(1.3f), 16, 18},       // 18.2
      {FixedLength(px(14)), DefiniteLength(geometry::rems(1.25f)), 14, 18},  // 17.5, half away from zero
      {FixedLength(geometry::rems(1)), geometry::golden_ratio_length(), 16, 26},
      {FixedLength(px(14)), geometry::golden_ratio_length(), 16, 23},
      {FixedLength(px(14)), DefiniteLength(geometry::rems(1.5f)), 15, 23},
  };
  for (const auto& c : cases) {
    TextStyle style = text_style_default();
    style.font_family = "IBM Plex Sans";
    style.font_size = c.size;
    style.line_height = c.line_height;
    auto run = line_run_from_text_style(text_system, style, 3, px(c.rem));
    EXPECT_EQ(run.line_height, px(c.expected)) << c.expected;
    EXPECT_EQ(run.len, 3u);
  }
  // The baseline of a run: half the leading above the ascent.
  TextStyle style = text_style_default();
  style.font_family = "IBM Plex Mono";
  style.font_size = FixedLength(px(10));
  style.line_height = DefiniteLength(px(20));
  auto run = line_run_from_text_style(text_system, style, 1, px(16));
  auto boxes = shape("a", {run});
  const auto& glyph_run = boxes[0].state->layout.runs[0];
  float baseline = (glyph_run.line_height - glyph_run.ascent - glyph_run.descent).value * 0.5f + glyph_run.ascent.value;
  EXPECT_FLOAT_EQ(baseline, (20 - 10.25f - 2.75f) * 0.5f + 10.25f);
}

TEST_F(LineBoxTest, SpanRunsCoverTheText) {
  TextSystem text_system(platform_);
  struct SpanStyle {
    Hsla color;
  };
  struct SpanRun {
    std::size_t len;
    std::optional<SpanStyle> span_style;
  };
  auto apply = [](TextStyle& s, const SpanStyle& span) { s.color = span.color; };
  TextStyle base = text_style_default();
  std::vector<SpanRun> spans = {{2, SpanStyle{color::red()}}, {0, std::nullopt}, {10, std::nullopt}};
  auto runs = line_runs_from_text_style<SpanRun>(text_system, spans, base, 5, px(16), apply);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].color, color::red());
  EXPECT_EQ(runs[1].len, 0u);
  EXPECT_EQ(runs[2].len, 3u);
  auto rest = line_runs_from_text_style<SpanRun>(text_system, std::span(spans).first(1), base, 5, px(16), apply);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[1].len, 3u);
  EXPECT_EQ(rest[1].color, color::black());
  EXPECT_TRUE(line_runs_from_text_style<SpanRun>(text_system, spans, base, 0, px(16), apply).empty());
}

}  // namespace
}  // namespace zazi
