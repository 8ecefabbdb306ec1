// The size-step and axis refinements against the themed sets' tables.
#include <gmock/gmock.h>

#include <array>

#include "headless/refine.h"

namespace headless {
namespace {

using geometry::Length;
using geometry::Pixels;
using zazi::DefiniteLength;
using zazi::FixedLength;

const Length kFull = geometry::fraction_length(1.0f);

// Runs the steps on both sides of the padding switch between 1 and 2, plus one step far beyond the
// table.
TEST(Refine, TextFieldTakesItsPaddingAndFixedHeightFromTheTable) {
  // Entry 0 is read by no step: padding comes from entries 1 and 2, heights from entry 3 on.
  const std::array<float, 7> t{0, 8, 12, 28, 32, 36, 40};
  struct Case {
    std::uint8_t step;
    float padding, height;
  };
  // Step 7 asks for entry 10 of seven, which clamps to entry 6, so it gets the same height of 40
  // as step 3.
  for (Case c : {Case{0, 8, 28}, Case{1, 8, 32}, Case{2, 12, 36}, Case{3, 12, 40}, Case{7, 12, 40}}) {
    zazi::StyleRefinement s = refine_text_field_container({}, c.step, 6, t);
    EXPECT_EQ(s.padding.left, DefiniteLength(Pixels(c.padding))) << "step " << int(c.step);
    EXPECT_EQ(s.padding.right, DefiniteLength(Pixels(c.padding))) << "step " << int(c.step);
    EXPECT_EQ(s.min_size.height, Length(Pixels(c.height))) << "step " << int(c.step);
    EXPECT_EQ(s.max_size.height, Length(Pixels(c.height))) << "step " << int(c.step);
    EXPECT_EQ(s.corner_radii.top_left, FixedLength(Pixels(6)));
    EXPECT_EQ(s.size.width, kFull);
  }
  const std::array<float, 4> fonts{12, 14, 16, 18};
  // Step 2 takes the font size from entry 2, but the line height from the second of the two
  // values, as any step above 1 does.
  zazi::TextStyleRefinement text = refine_text_field_text({}, 2, fonts, {20, 24});
  EXPECT_EQ(text.font_size, FixedLength(Pixels(16)));
  EXPECT_EQ(text.line_height, DefiniteLength(Pixels(24)));
}

TEST(Refine, TextAreaPaddingBySizeStep) {
  struct Case {
    std::uint8_t step;
    float sides, ends;
  };
  // s0 = 8, s1 = 12, s2 = 16, each less a pixel.
  for (Case c : {Case{0, 11, 7}, Case{1, 11, 7}, Case{2, 11, 11}, Case{3, 15, 11}}) {
    // Step 0 gives 1.5 · 8 - 1 = 11 and 8 - 1 = 7. At step 2 both sums come to 11, from 12 - 1 and
    // 1.5 · 8 - 1, and step 3 gives 16 - 1 = 15 and 12 - 1 = 11.
    zazi::StyleRefinement s = refine_text_area({}, c.step, {8, 12, 16}, 4);
    EXPECT_EQ(s.padding.left, DefiniteLength(Pixels(c.sides))) << "size " << int(c.step);
    EXPECT_EQ(s.padding.right, DefiniteLength(Pixels(c.sides))) << "size " << int(c.step);
    EXPECT_EQ(s.padding.top, DefiniteLength(Pixels(c.ends))) << "size " << int(c.step);
    EXPECT_EQ(s.padding.bottom, DefiniteLength(Pixels(c.ends))) << "size " << int(c.step);
    EXPECT_EQ(s.size.height, kFull);
  }
}

TEST(Refine, SliderPartsFromTheThicknessPair) {
  const std::array<float, 2> k{16, 4};
  zazi::StyleRefinement thumb = refine_slider_thumb({}, k);
  // 16 + 4 + 6 = 26; width and height are checked apart because a circle needs both equal.
  EXPECT_EQ(thumb.size.width, Length(Pixels(26)));
  EXPECT_EQ(thumb.size.height, Length(Pixels(26)));
  EXPECT_EQ(thumb.corner_radii.bottom_right, FixedLength(Pixels(9999)));

  // The thickness of 4 must move from the width to the height when the axis changes, with 100 %
  // taking the other side.
  zazi::StyleRefinement vertical = refine_slider_track({}, Axis::Vertical, k);
  EXPECT_EQ(vertical.size.width, Length(Pixels(4)));
  EXPECT_EQ(vertical.size.height, kFull);
  zazi::StyleRefinement horizontal = refine_slider_track({}, Axis::Horizontal, k);
  EXPECT_EQ(horizontal.size.width, kFull);
  EXPECT_EQ(horizontal.size.height, Length(Pixels(4)));
  EXPECT_EQ(horizontal.position, zazi::Position::Relative);

  // The body is as thick as both shares together, 16 + 4 = 20, without the 6 px the thumb adds.
  zazi::StyleRefinement body = refine_slider_body({}, Axis::Horizontal, k);
  EXPECT_EQ(body.size.height, Length(Pixels(20)));
  EXPECT_EQ(body.align_items, zazi::AlignItems::Center);
  EXPECT_EQ(body.flex_shrink, 0.0f);
  // Starts again from an empty refinement, so no field of the horizontal body can satisfy these
  // checks. The centring is looked for in justify_content here, where the horizontal body has it
  // in align_items.
  body = refine_slider_body({}, Axis::Vertical, k);
  EXPECT_EQ(body.size.width, Length(Pixels(20)));
  EXPECT_EQ(body.justify_content, zazi::AlignContent::Center);
}

TEST(Refine, ButtonSizesAnIconOnlyButtonAsASquare) {
  // Steps 0 to 3 read heights from entries 3 to 6; the 56 at the end is there to show up if an
  // index runs one too far.
  const std::array<float, 8> t{4, 8, 12, 24, 32, 40, 48, 56};
  zazi::StyleRefinement icon = refine_button_size({}, 3, t, true, 0);
  EXPECT_EQ(icon.min_size.width, Length(Pixels(24)));
  EXPECT_EQ(icon.max_size.height, Length(Pixels(24)));
  // An unset padding shows that the icon-only branch returned before the padding step; a padding
  // of 0 would fail here.
  EXPECT_EQ(icon.padding.left, std::nullopt);
  struct Case {
    std::uint8_t step;
    float height, padding, gap;
  };
  // Steps 1 and 2 share the gap of 8 from entry 1. Step 3 pads with entry 3, which is also the
  // height of step 0, and takes its gap from entry 2.
  for (Case c : {Case{0, 24, 4, 4}, Case{1, 32, 8, 8}, Case{2, 40, 12, 8}, Case{3, 48, 24, 12}}) {
    zazi::StyleRefinement s = refine_button_size({}, 3, t, false, c.step);
    EXPECT_EQ(s.size.height, Length(Pixels(c.height))) << "step " << int(c.step);
    EXPECT_EQ(s.padding.left, DefiniteLength(Pixels(c.padding))) << "step " << int(c.step);
    EXPECT_EQ(s.gap.width, DefiniteLength(Pixels(c.gap))) << "step " << int(c.step);
  }
}

TEST(Refine, TextDialogAndTrailingPaddingBySizeStep) {
  const std::array<float, 5> fonts{12, 14, 16, 18, 20};
  EXPECT_EQ(size_text_style({}, 3, fonts).text->font_size, FixedLength(Pixels(20))) << "step 3 skips t[3]";
  EXPECT_EQ(size_text_style({}, 1, fonts).text->white_space, zazi::WhiteSpace::Nowrap);

  const std::array<float, 7> pad{2, 4, 8, 12, 16, 20, 24};
  const std::array<float, 5> radii{2, 3, 4, 8, 12};
  // Step 1 reads padding entry 2 + 1 = 3, which is 12, and radius entry 3, which is 8.
  zazi::StyleRefinement dialog = refine_dialog_padding({}, 1, pad, radii);
  EXPECT_EQ(dialog.padding.top, DefiniteLength(Pixels(12)));
  EXPECT_EQ(dialog.corner_radii.top_left, FixedLength(Pixels(8)));
  // Step 3 reads padding entry 5, which is 20, and has crossed to radius entry 4, which is 12.
  dialog = refine_dialog_padding({}, 3, pad, radii);
  EXPECT_EQ(dialog.padding.left, DefiniteLength(Pixels(20)));
  EXPECT_EQ(dialog.corner_radii.top_left, FixedLength(Pixels(12)));

  // The offset is 3 here against 2 for the dialog, so step 2 reaches the same entry 5.
  zazi::StyleRefinement trailing = refine_trailing_padding({}, 2, pad);
  EXPECT_EQ(trailing.padding.left, DefiniteLength(Pixels(0)));
  EXPECT_EQ(trailing.padding.right, DefiniteLength(Pixels(20)));

  // The second and third values are the defaults of TypographyProps, so this also shows that a new
  // size leaves them alone.
  EXPECT_EQ(typography_with_size({}, 1), (TypographyProps{1, 2, 26}));
  // An empty table gives 0 whatever the index.
  EXPECT_EQ(table_entry({}, 3), 0.0f);
}

}  // namespace
}  // namespace headless
