// The selection's anchor rule and the quads it paints.
#include "zizurez/xtext/text_selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "zazi/elements/test_window.h"

namespace zizurez {
namespace {

// The defaults match the placeholder start made by text_selection_from_range, so at(5) equals the
// start of a range that begins at 5.
TextSelectionIx at(std::size_t ix, float x = 0, float y = 0, float h = 16) {
  return {ix, {Pixels(x), Pixels(y)}, Pixels(h)};
}

TEST(TextSelection, ANewSelectionIsEmpty) {
  TextSelection s = text_selection_new();
  EXPECT_FALSE(text_selection_range(s));
  EXPECT_FALSE(text_selection_anchor_utf8_ix(s));
  // The colour is stored as HSLA, so it is converted back to compare its channels, with a
  // tolerance for the rounding of the two conversions.
  color::Rgba c = color::hsla_to_rgba(s.color);
  EXPECT_NEAR(c.r, 0.0f, 1e-3f);
  EXPECT_NEAR(c.g, 0x44 / 255.0f, 1e-3f);
  EXPECT_NEAR(c.b, 1.0f, 1e-3f);
  EXPECT_NEAR(c.a, 0x2d / 255.0f, 1e-3f);
  text_selection_select_to(s, at(3));
  EXPECT_FALSE(s.range) << "select_to without a range changes nothing";
}

TEST(TextSelection, TheHeadCrossesTheAnchorAndTheEndsSwap) {
  struct Step {
    std::size_t to;
    ByteRange range;
    bool reversed;
    std::size_t anchor;
  };
  // From 5..9, not reversed (anchor 5).
  const std::vector<Step> steps = {
      {2, {2, 5}, true, 5},  // before the anchor: the anchor moves into end
      {7, {5, 7}, false, 5},  // across it again
      {5, {5, 5}, false, 5},  // onto it: empty, not reversed
      {1, {1, 5}, true, 5},
      {5, {5, 5}, false, 5},
  };
  TextSelection s = text_selection_new();
  text_selection_set_range(s, text_selection_from_range(ByteRange{5, 9}));
  for (const Step& step : steps) {
    // The head's x is its index while the anchor keeps x 0, so the two can be told apart even when
    // both stand at byte 5.
    text_selection_select_to(s, at(step.to, float(step.to)));
    EXPECT_EQ(text_selection_range(s), step.range) << "to " << step.to;
    EXPECT_EQ(s.reversed, step.reversed) << "to " << step.to;
    EXPECT_EQ(text_selection_anchor_utf8_ix(s), step.anchor) << "to " << step.to;
  }
  // The whole end is carried: the anchor kept its position through the swaps.
  EXPECT_EQ(s.range->start, at(5, 0, 0, 16));
}

TEST(TextSelection, FromRangeGivesPlaceholderPositions) {
  auto r = text_selection_from_range(ByteRange{1, 4});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->start, at(1, 0, 0, 16));
  EXPECT_EQ(r->end, at(4, 16, 0, 16));
  EXPECT_FALSE(text_selection_from_range(std::nullopt));
  EXPECT_EQ(debug_string(text_selection_from_range(std::nullopt)), "None");
}

TEST(TextSelection, ResetClearsTheFlagsAndSetRangeKeepsThem) {
  TextSelection s = text_selection_new();
  text_selection_set_pending(s, true);
  text_selection_set_reversed(s, true);
  // Set after both flags, to show that a new range leaves them alone.
  text_selection_set_range(s, text_selection_from_range(ByteRange{0, 1}));
  EXPECT_TRUE(s.pending);
  EXPECT_TRUE(s.reversed);
  EXPECT_EQ(text_selection_anchor_utf8_ix(s), 1u) << "reversed: the end is the anchor";
  EXPECT_EQ(text_selection_head_utf8_ix(s), 0u);
  text_selection_reset(s);
  EXPECT_FALSE(s.range);
  EXPECT_FALSE(s.pending);
  EXPECT_FALSE(s.reversed);
}

struct Rect {
  // Compared exactly, which works because the cases use small whole numbers that a float holds
  // without rounding.
  float x, y, w, h;
  friend bool operator==(const Rect&, const Rect&) = default;
};
// Lets a failed comparison print the rectangles in readable form.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

std::vector<Rect> painted(const TextSelection& s) {
  // A fresh window for each call, so the scene holds no quads from an earlier case.
  zazi::test::ElementTestWindow tw;
  tw.window.phase_ = zazi::FramePhase::Paint;
  text_selection_paint(s, tw.window);
  std::vector<Rect> rects;
  for (const auto& q : tw.window.next_frame().scene.quads()) {
    rects.push_back({q.bounds.origin.x.value, q.bounds.origin.y.value, q.bounds.size.width.value,
                     q.bounds.size.height.value});
  }
  return rects;
}

TEST(TextSelection, PaintsOneQuadOnOneLineAndUpToThreeOverLines) {
  struct Case {
    const char* name;
    TextSelectionIx start, end;
    std::vector<Rect> rects;
  };
  // The box is 200 wide, so a first line starting at x 50 is 200 - 50 = 150 wide. With the end at
  // y 32, the middle quad is 32 - 16 = 16 high; with the end at y 16 it would have no height and
  // is left out. The rectangles are listed in the order they are painted.
  const std::vector<Case> cases = {
      {"one line", at(1, 10, 0), at(4, 40, 0), {{10, 0, 30, 16}}},
      // Handed as a quad of no width, which the window drops.
      {"empty on one line", at(2, 20, 0), at(2, 20, 0), {}},
      {"three lines", at(3, 50, 0), at(20, 30, 32), {{50, 0, 150, 16}, {0, 16, 200, 16}, {0, 32, 30, 16}}},
      {"two adjacent lines", at(3, 50, 0), at(12, 30, 16), {{50, 0, 150, 16}, {0, 16, 30, 16}}},
  };
  for (const Case& c : cases) {
    TextSelection s = text_selection_new();
    // The left edge and the width shape the quads of a selection over several lines; the height of
    // 100 plays no part in painting.
    text_selection_set_bounds(s, {{Pixels(0), Pixels(0)}, {Pixels(200), Pixels(100)}});
    text_selection_set_range(s, TextSelectionRange{c.start, c.end});
    EXPECT_EQ(painted(s), c.rects) << c.name;
  }
  EXPECT_TRUE(painted(text_selection_new()).empty()) << "no range paints nothing";
}

TEST(TextSelectionParental, ResetTakesTheSharedCell) {
  TextSelectionCell cell = new_text_selection_cell();
  // The mutable borrow is a temporary that ends with this statement, so it is over before the
  // reset below takes its own.
  text_selection_set_range(*cell->borrow_mut(), text_selection_from_range(ByteRange{0, 2}));
  text_selection_parental_reset(cell);
  EXPECT_FALSE(cell->borrow()->range);
}

}  // namespace
}  // namespace zizurez
