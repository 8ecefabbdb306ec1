/*
 * Checks how partial text styles combine with a full one. Refinements are laid over the default
 * style or merged with each other, and the results are mostly compared as whole values, so a stray
 * change to another field fails too. Line heights, colour blends and the debug text are held
 * against literal results.
 */
#include "zazi/style/text_style.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

using geometry::px;
using geometry::rems;

TEST(TextStyle, Defaults) {
  TextStyle s = text_style_default();
  EXPECT_EQ(s.color, color::black());
  EXPECT_EQ(s.font_family.view(), ".SystemUIFont");
  EXPECT_EQ(s.font_size, FixedLength(rems(1)));
  EXPECT_EQ(s.line_height, DefiniteLength::fraction(1.618034f));
  EXPECT_EQ(s.font_weight.value, 400.0f);
  // The list is read through its shared pointer with no null check, so the default must be an
  // empty list, not a null one.
  EXPECT_TRUE(s.font_features->empty());
  EXPECT_FALSE(s.underline.has_value());
  EXPECT_EQ(refined_text_style(s, TextStyleRefinement{}), s);
  EXPECT_EQ(refined_text_style(s, std::nullopt), s);
}

TEST(TextStyle, LineHeightInPixels) {
  struct Case {
    const char* name;
    TextStyleRefinement refinement;
    float rem_size;
    float expected;
  };
  // Fractions scale the font size, rems scale the rem size: 14 × 1.618034 = 22.652476 gives 23,
  // and 1.5 rem at 15 px is 22.5, which rounding halves to even would turn into 22. The last case
  // chains both: 2 rem at 10 px is 20 px, times 1.0.
  const Case cases[] = {
      {"defaults at 16 px: 25.888544", {}, 16, 26},
      {"14 px font, golden line height: 22.652476", {.font_size = FixedLength(px(14))}, 16, 23},
      {"1.5 rem at 15 px: 22.5 rounds away from zero", {.line_height = DefiniteLength(rems(1.5f))}, 15, 23},
      {"a pixel line height as is", {.line_height = DefiniteLength(px(18.4f))}, 16, 18},
      {"a fraction of a rem font size", {.font_size = FixedLength(rems(2)), .line_height = DefiniteLength::fraction(1.0f)},
       10, 20},
  };
  for (const Case& c : cases) {
    TextStyle s = refined_text_style(text_style_default(), c.refinement);
    EXPECT_EQ(line_height_in_pixels(s, px(c.rem_size)), px(c.expected)) << c.name;
  }
}

TEST(TextStyleRefinement, EveryFieldLaterWinsAndAbsentKeeps) {
  using Set = void (*)(TextStyleRefinement&, int);
  struct Case {
    const char* name;
    Set set;
  };
  // Each setter gives value 0 and value 1 of its field.
  const Case cases[] = {
      {"color", [](auto& r, int v) { r.color = v ? color::red() : color::white(); }},
      {"font_family", [](auto& r, int v) { r.font_family = xstd::SharedString(v ? "B" : "A"); }},
      {"font_features", [](auto& r, int v) { r.font_features = std::make_shared<const std::vector<FontFeature>>(std::vector<FontFeature>{{xstd::SharedString("calt"), static_cast<std::uint32_t>(v)}}); }},
      {"font_fallbacks", [](auto& r, int v) { r.font_fallbacks = std::make_shared<const std::vector<xstd::SharedString>>(std::vector<xstd::SharedString>{xstd::SharedString(v ? "Y" : "X")}); }},
      {"font_size", [](auto& r, int v) { r.font_size = FixedLength(px(10.0f + v)); }},
      {"line_height", [](auto& r, int v) { r.line_height = DefiniteLength(px(20.0f + v)); }},
      {"font_weight", [](auto& r, int v) { r.font_weight = v ? FontWeight{700.0f} : FontWeight{300.0f}; }},
      {"font_style", [](auto& r, int v) { r.font_style = v ? FontStyle::Italic : FontStyle::Oblique; }},
      {"background_color", [](auto& r, int v) { r.background_color = v ? color::red() : color::black(); }},
      {"underline", [](auto& r, int v) { r.underline = UnderlineStyle{px(1), std::nullopt, v != 0}; }},
      {"strikethrough", [](auto& r, int v) { r.strikethrough = StrikethroughStyle{px(1.0f + v), std::nullopt}; }},
      {"white_space", [](auto& r, int v) { r.white_space = v ? WhiteSpace::Normal : WhiteSpace::Nowrap; }},
      {"text_align", [](auto& r, int v) { r.text_align = v ? TextAlign::Right : TextAlign::Center; }},
      {"text_overflow", [](auto& r, int v) { r.text_overflow = TextOverflow{xstd::SharedString(v ? "…" : "...")}; }},
      {"line_clamp", [](auto& r, int v) { r.line_clamp = static_cast<std::size_t>(2 + v); }},
      {"overflow_wrap", [](auto& r, int v) { r.overflow_wrap = v ? OverflowWrap::Anywhere : OverflowWrap::BreakWord; }},
  };
  for (const Case& c : cases) {
    TextStyleRefinement a, b;
    c.set(a, 0);
    c.set(b, 1);
    // Guards the checks below: if the two values compared equal, they would hold whichever side
    // won. A field left out of the comparison also fails here.
    ASSERT_NE(a, b) << c.name;
    EXPECT_FALSE(a.is_empty()) << c.name << ": one field set is not empty";
    TextStyleRefinement merged = a;
    merge_text_style_refinement(merged, b);
    EXPECT_EQ(merged, b) << c.name;
    merged = a;
    merge_text_style_refinement(merged, TextStyleRefinement{});
    EXPECT_EQ(merged, a) << c.name;

    TextStyle via_a = refined_text_style(text_style_default(), a);
    // Value 0 has to differ from the default, or an ignored field would go unnoticed; hence Nowrap
    // and Center as the first values of white_space and text_align.
    EXPECT_NE(via_a, text_style_default()) << c.name;
    // For white_space, value 1 is Normal, the default itself: a set field must take effect even
    // then, here undoing Nowrap.
    refine_text_style(via_a, b);
    EXPECT_EQ(via_a, refined_text_style(text_style_default(), b)) << c.name;
  }
}

TEST(TextStyleRefinement, MergingAStackEqualsRefiningInTurn) {
  TextStyleRefinement bottom{.color = color::red(), .font_size = FixedLength(px(12))};
  TextStyleRefinement middle{.font_weight = FontWeight{700.0f}};
  TextStyleRefinement top{.color = color::white(), .line_clamp = 3};
  TextStyleRefinement merged = bottom;
  // The upper refinement is the second argument, and the order runs bottom to top: white replaces
  // red, while the 12 px size and the 700 weight survive because nothing above them sets those
  // fields.
  merge_text_style_refinement(merged, middle);
  merge_text_style_refinement(merged, top);
  EXPECT_EQ(merged.color, color::white());
  EXPECT_EQ(merged.font_size, FixedLength(px(12)));
  EXPECT_EQ(merged.font_weight->value, 700.0f);

  TextStyle in_turn = text_style_default();
  for (const auto* r : {&bottom, &middle, &top}) refine_text_style(in_turn, *r);
  EXPECT_EQ(refined_text_style(text_style_default(), merged), in_turn);
}

TEST(TextStyleRefinement, Interpolation) {
  TextStyleRefinement black{.color = color::black()};
  // A blend needs a colour on both sides: one found in `from` alone stays as it is, and one found
  // in `to` alone stays unset.
  EXPECT_EQ(interpolate_text_style_refinement(black, {}, 0.3f), black);
  EXPECT_EQ(interpolate_text_style_refinement({}, black, 0.3f), TextStyleRefinement{});
  TextStyleRefinement white{.color = color::white(), .font_size = FixedLength(px(30)), .background_color = color::white()};
  TextStyleRefinement from{.color = color::black(), .font_size = FixedLength(px(10)), .background_color = color::black()};
  TextStyleRefinement mid = interpolate_text_style_refinement(from, white, 0.25f);
  // Lightness runs from 0 to 1, so a quarter of the way is 0.25; the tolerance allows for float
  // rounding.
  EXPECT_NEAR(mid.color->l, 0.25f, 1e-5f);
  EXPECT_NEAR(mid.background_color->l, 0.25f, 1e-5f);
  // A blended size would be 10 + 0.25 × 20 = 15 px.
  EXPECT_EQ(mid.font_size, FixedLength(px(10)));
}

TEST(TextStyleRefinement, DebugForm) {
  EXPECT_EQ(debug_string(TextStyleRefinement{}), "TextStyleRefinement { .. }");
  TextStyleRefinement r{.font_size = FixedLength(px(14)), .font_weight = FontWeight{700.0f}};
  EXPECT_EQ(debug_string(r), "TextStyleRefinement { font_size: 14px, font_weight: FontWeight(700.0), .. }");
}

}  // namespace
}  // namespace zazi
