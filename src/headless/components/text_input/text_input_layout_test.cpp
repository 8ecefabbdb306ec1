// The layout arithmetic of the text inputs as tables, and the incremental relayout checked against
// a full one after each edit of a list.
#include "headless/components/text_input/text_input_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "headless/components/text_input/text_input_test_support.h"

namespace headless {
namespace {

using geometry::Point;
using geometry::Size;

Point<Pixels> pt(float x, float y) { return {Pixels(x), Pixels(y)}; }

TEST(TextInputLayout, TextAreaRows) {
  struct Case {
    const char* name;
    std::optional<std::size_t> rows, max, min;
    std::size_t lines, shown;
  };
  const std::vector<Case> cases = {
      {"empty, no limits", {}, {}, {}, 0, 1},
      {"follows the text", {}, {}, {}, 4, 4},
      {"lowered to the maximum", {}, 5, {}, 10, 5},
      {"up to the maximum", {}, 5, {}, 3, 3},
      {"raised to the minimum", {}, {}, 3, 2, 3},
      {"the minimum wins over the maximum", {}, 2, 4, 1, 4},
      {"a fixed count", 7, 2, 1, 30, 7},
      {"a fixed 0 shows one row", 0, {}, {}, 5, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(text_area_rows(c.rows, c.max, c.min, c.lines), c.shown) << c.name;
}

TEST(TextInputLayout, ScrollOffsetBringsTheCaretIntoView) {
  struct Case {
    const char* name;
    Point<Pixels> offset, caret;
    Point<Pixels> expected;
  };
  // A 98.5 × 40 viewport (a 100 px wide element less the caret's 1.5 px), 20 px rows.
  const Size<Pixels> visible{Pixels(98.5f), Pixels(40)};
  const std::vector<Case> cases = {
      {"in view stays", pt(0, 0), pt(50, 0), pt(0, 0)},
      {"past the right edge: at the edge", pt(0, 0), pt(120, 0), pt(-21.5f, 0)},
      {"exactly at the edge stays", pt(0, 0), pt(98.5f, 0), pt(0, 0)},
      {"back at the start", pt(-21.5f, 0), pt(0, 0), pt(0, 0)},
      {"before the left edge", pt(-60, 0), pt(30, 0), pt(-30, 0)},
      {"a row below: its bottom at the bottom", pt(0, 0), pt(0, 60), pt(0, -40)},
      {"a row above: its top at the top", pt(0, -80), pt(0, 20), pt(0, -20)},
  };
  for (const Case& c : cases) {
    Point<Pixels> got = scroll_offset_for_caret(c.offset, c.caret, Pixels(20), visible);
    EXPECT_FLOAT_EQ(got.x.value, c.expected.x.value) << c.name;
    EXPECT_FLOAT_EQ(got.y.value, c.expected.y.value) << c.name;
  }
}

TEST(TextInputLayout, EachBoxPaintsItsShareOfTheVisibleRows) {
  // Rows 3..5 over three boxes of two rows each: the boxes see 3..5, 1..3 and 0..1.
  const TextInputRowRange visible{3, 5};
  EXPECT_EQ(box_row_range(visible, 0), (std::pair<std::size_t, std::size_t>{3, 5}));
  EXPECT_EQ(box_row_range(visible, 2), (std::pair<std::size_t, std::size_t>{1, 3}));
  EXPECT_EQ(box_row_range(visible, 4), (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ(box_row_range({0, 0}, 4), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST(TextInputLayout, PageRows) {
  EXPECT_EQ(page_rows(Pixels(100), Pixels(20)), 5);
  EXPECT_EQ(page_rows(Pixels(99), Pixels(20)), 4) << "whole rows only";
  EXPECT_EQ(page_rows(Pixels(10), Pixels(20)), 0);
  EXPECT_EQ(page_rows(Pixels(0), Pixels(0)), 0) << "not a number gives 0";
  EXPECT_GT(page_rows(Pixels(10), Pixels(0)), 1000000) << "no rows: as many as there can be";
}

// Lays `text` out in the window's text system the way the element does, either from the previous
// layout or afresh, and compares what matters to painting and the index queries.
struct Layouts {
  test::AreaWindow t{[](TextInputState& s) { s.rows = 3; }, 120, 200};
  TextInputState state() {
    return t.w->app.t.update([](zazi::App& app) { return TextInputState(zazi::new_focus_handle(app)); });
  }
  void lay_out(TextInputState& s, const std::string& text, bool keep_previous) {
    if (!keep_previous) {
      s.layout_key.reset();
      s.line_boxes.clear();
    }
    s.text = xstd::SharedString(text);
    s.multi_line = true;
    s.wrap_width = 120.0f;
    t.w->with_window([&](zazi::Window& window, zazi::App&) { relayout_text_input(s, window); });
  }
};

std::string describe(const std::vector<zazi::LineBox>& boxes) {
  std::string out;
  for (const auto& b : boxes) {
    out += "[" + std::to_string(b.utf8_ix) + "+" + std::to_string(b.len());
    for (const auto& seg : b.state->segments) {
      out += " " + std::to_string(seg.utf8_ix) + ":" + std::to_string(seg.len) + "@" + std::to_string(seg.width.value);
    }
    out += "]";
  }
  return out;
}

TEST(TextInputLayout, AnEditReshapesOnlyItsParagraphsAndEqualsAFullLayout) {
  Layouts l;
  const std::vector<std::string> texts = {
      "",
      "first line\nsecond line that is long enough to wrap twice over here\nthird",
      "first line\nsecond line that is long enough to wrap twice over here\nthird!",     // append
      "first line\nsecond line that is long enough to wrap thrice over here\nthird!",    // inside a wrapped one
      "first\n line\nsecond line that is long enough to wrap thrice over here\nthird!",  // split a paragraph
      "first line\nsecond line that is long enough to wrap thrice over here\nthird!",    // merge it back
      "first line\nthird!",                                                              // drop one
      "\nfirst line\nthird!\n",                                                          // line feeds at both ends
      "first line\nthird!\n\n\n",
      "x",
      "first line\nsecond\nthird\nfourth",
      "first line\nsecond\nthird\nfourth",  // the same text again
      "",
  };
  TextInputState incremental = l.state();
  for (const std::string& text : texts) {
    l.lay_out(incremental, text, true);
    TextInputState full = l.state();
    l.lay_out(full, text, false);
    EXPECT_EQ(describe(incremental.line_boxes), describe(full.line_boxes)) << "\"" << text << "\"";
    EXPECT_EQ(incremental.line_count, full.line_count) << "\"" << text << "\"";
  }
}

TEST(TextInputLayout, ThePreviousLayoutIsKeptForTheSameInputs) {
  Layouts l;
  TextInputState s = l.state();
  l.lay_out(s, "one\ntwo", true);
  auto first = s.line_boxes[1].state;
  // A new text object with the same bytes: nothing is shaped again.
  l.lay_out(s, std::string("one\ntwo"), true);
  EXPECT_EQ(s.line_boxes[1].state, first);
  // An edit of the first paragraph keeps the second one's state and moves it.
  l.lay_out(s, "one!\ntwo", true);
  EXPECT_EQ(s.line_boxes[1].state, first);
  EXPECT_EQ(s.line_boxes[1].utf8_ix, 5u);
}

}  // namespace
}  // namespace headless
