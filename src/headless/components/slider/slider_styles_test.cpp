/*
 * Checks each style step against a refinement whose fields are already filled. A table pairs every
 * conditional builder with a check of its result, and one loop runs each pair twice: with the flag
 * clear the input must come back equal, with it set the check must pass. Starting from filled
 * fields shows both overwriting and leaving alone.
 */
#include "headless/components/slider/slider_styles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace headless {
namespace {

using geometry::Length;
using geometry::Pixels;
using zazi::StyleRefinement;

const Length kFull = geometry::fraction_length(1.0f);

// A refinement that already holds every field a builder could set.
StyleRefinement filled() {
  // Width 3, height 4 and inset 7 all differ from the values the builders write, so a field that
  // was not set, or was set on the wrong axis, shows up in the checks.
  StyleRefinement s;
  s.size.width = Length(Pixels(3));
  s.size.height = Length(Pixels(4));
  s.inset.top = s.inset.left = s.inset.bottom = s.inset.right = Length(Pixels(7));
  s.justify_content = zazi::AlignContent::FlexEnd;
  s.align_items = zazi::AlignItems::FlexStart;
  return s;
}

TEST(SliderStyles, RoundedFullIs9999PixelsOnEveryCorner) {
  const StyleRefinement s = style_rounded_full({});
  for (const auto& corner :
       {s.corner_radii.top_left, s.corner_radii.top_right, s.corner_radii.bottom_right, s.corner_radii.bottom_left}) {
    EXPECT_EQ(corner, zazi::FixedLength(Pixels(9999.0f)));
  }
}

TEST(SliderStyles, EachBuilderSetsItsFieldsOnlyWithItsFlag) {
  using Builder = std::function<StyleRefinement(StyleRefinement, bool)>;
  // Captured by reference in the table's closures, so it must outlive the loop below. The two
  // pinning builders take no length.
  const Pixels l(12);
  struct Case {
    std::string name;
    Builder build;
    std::function<void(const StyleRefinement&)> check;
  } cases[] = {
      {"full width", [&](StyleRefinement s, bool f) { return style_when_full_width(s, f, l); },
       [](const StyleRefinement& s) {
         EXPECT_EQ(s.size.width, kFull);
         EXPECT_EQ(s.size.height, Length(Pixels(12)));
       }},
      {"full height", [&](StyleRefinement s, bool f) { return style_when_full_height(s, f, l); },
       [](const StyleRefinement& s) {
         EXPECT_EQ(s.size.height, kFull);
         EXPECT_EQ(s.size.width, Length(Pixels(12)));
       }},
      {"centred row", [&](StyleRefinement s, bool f) { return style_when_centered_row(s, f, l); },
       [](const StyleRefinement& s) {
         EXPECT_EQ(s.justify_content, zazi::AlignContent::Center);
         EXPECT_EQ(s.size.width, Length(Pixels(12)));
         EXPECT_EQ(s.size.height, kFull);
         // The row step centres only the main axis; the cross-axis alignment keeps its filled
         // value.
         EXPECT_EQ(s.align_items, zazi::AlignItems::FlexStart);
       }},
      {"centred column", [&](StyleRefinement s, bool f) { return style_when_centered_column(s, f, l); },
       [](const StyleRefinement& s) {
         EXPECT_EQ(s.align_items, zazi::AlignItems::Center);
         EXPECT_EQ(s.size.height, Length(Pixels(12)));
         EXPECT_EQ(s.size.width, kFull);
         // The reverse of the row case: here the main-axis alignment must survive.
         EXPECT_EQ(s.justify_content, zazi::AlignContent::FlexEnd);
       }},
      {"pinned top left", [](StyleRefinement s, bool f) { return style_when_pinned_top_left(s, f); },
       [](const StyleRefinement& s) {
         EXPECT_EQ(s.inset.top, Length(Pixels(0)));
         EXPECT_EQ(s.inset.left, Length(Pixels(0)));
         // The 7 comes from filled(): pinning one corner must not pull in the opposite side.
         EXPECT_EQ(s.inset.bottom, Length(Pixels(7)));
       }},
      {"pinned bottom right", [](StyleRefinement s, bool f) { return style_when_pinned_bottom_right(s, f); },
       [](const StyleRefinement& s) {
         EXPECT_EQ(s.inset.bottom, Length(Pixels(0)));
         EXPECT_EQ(s.inset.right, Length(Pixels(0)));
         EXPECT_EQ(s.inset.top, Length(Pixels(7)));
       }},
  };
  for (const Case& c : cases) {
    // Names the case in any failure, as the checks themselves don't.
    SCOPED_TRACE(c.name);
    // Compares the whole refinement, so a change to any field counts, not only to those the
    // builder is meant to set.
    EXPECT_EQ(c.build(filled(), false), filled());
    c.check(c.build(filled(), true));
  }
}

}  // namespace
}  // namespace headless
