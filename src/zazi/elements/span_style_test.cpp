/*
 * Checks with plain values, without a window or shaped text, what a run's partial style does to a
 * resolved text style. One test feeds colours and fade-outs through a table, another sets the
 * remaining fields one at a time and reads them back after apply_span_style. The conversions are
 * tested by applying a converted style to its own source, which has to come out unchanged. The
 * last test covers the copying builders of a run and the printed forms.
 */
#include "zazi/elements/span_style.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

using geometry::px;

Hsla opaque_red() { return color::red(); }

struct ApplyCase {
  const char* name;
  // Applied to the default text style; expected_color is compared for exact equality. Fractions
  // such as 0.25 and 0.5 suit this, since 1 − 0.25 = 0.75 has no rounding in binary.
  SpanStyle span;
  Hsla expected_color;
};

TEST(ApplySpanStyle, ColourBlendsOverAndFadeOutDims) {
  // Has to equal the default text style's colour: the rows that expect no change name it as their
  // result.
  const Hsla base = color::black();
  const ApplyCase cases[] = {
      {"no colour keeps the text colour", SpanStyle{}, base},
      {"an opaque colour replaces it", SpanStyle{.color = opaque_red()}, opaque_red()},
      {"a transparent colour leaves it", SpanStyle{.color = color::hsla_with_alpha(opaque_red(), 0.0f)}, base},
      {"a fade-out of 2 is clamped to fully transparent", SpanStyle{.fade_out = 2.0f},
       color::hsla_with_alpha(base, 0.0f)},
      {"a fade-out of 0.25 keeps three quarters", SpanStyle{.fade_out = 0.25f}, color::hsla_with_alpha(base, 0.75f)},
      {"fade-out applies after the blend", SpanStyle{.color = opaque_red(), .fade_out = 0.5f},
       color::hsla_with_alpha(opaque_red(), 0.5f)},
      {"a negative fade-out changes nothing", SpanStyle{.fade_out = -1.0f}, base},
  };
  for (const ApplyCase& c : cases) {
    // Made anew for each row, because apply_span_style writes into it and one row's fade-out would
    // dim the next.
    TextStyle style = text_style_default();
    apply_span_style(style, c.span);
    EXPECT_EQ(style.color, c.expected_color) << c.name;
  }
}

TEST(ApplySpanStyle, FontsAndDecorationsReplaceAndLineHeightIsNotApplied) {
  TextStyle style = text_style_default();
  // Set on the style and left unset in the span, so a background that got overwritten or cleared
  // would show.
  style.background_color = color::white();
  SpanStyle span;
  span.font_family = xstd::SharedString("IBM Plex Mono");
  span.font_size = FixedLength(px(20));
  span.font_weight = FontWeight{700};
  span.font_style = FontStyle::Italic;
  span.line_height = DefiniteLength(px(40));
  span.underline = UnderlineStyle{px(1), std::nullopt, true};
  span.strikethrough = StrikethroughStyle{px(2), color::red()};
  apply_span_style(style, span);
  EXPECT_EQ(style.font_family, "IBM Plex Mono");
  EXPECT_EQ(style.font_size, FixedLength(px(20)));
  EXPECT_EQ(style.font_weight.value, 700.0f);
  EXPECT_EQ(style.font_style, FontStyle::Italic);
  EXPECT_EQ(style.line_height, text_style_default().line_height);
  EXPECT_EQ(style.background_color, color::white()) << "an unset background keeps the style's";
  EXPECT_EQ(style.underline, span.underline);
  EXPECT_EQ(style.strikethrough, span.strikethrough);
}

TEST(SpanStyleConversions, FromTextStyleAndFromRefinement) {
  TextStyle style = text_style_default();
  // SpanStyle has no field for this, so it survives below because the span is applied to a copy of
  // the style.
  style.white_space = WhiteSpace::Nowrap;
  SpanStyle from_style = span_style_from_text_style(style);
  EXPECT_EQ(from_style.font_family, style.font_family);
  EXPECT_EQ(from_style.font_size, style.font_size);
  EXPECT_EQ(from_style.line_height, style.line_height);
  EXPECT_EQ(from_style.color, style.color);
  EXPECT_FALSE(from_style.background_color) << "absent stays absent";
  EXPECT_FALSE(from_style.underline);
  EXPECT_FALSE(from_style.fade_out);
  // Applying it to the style it came from changes nothing.
  TextStyle again = style;
  // The blend changes nothing here because the default colour is opaque, and an opaque colour laid
  // over itself gives itself.
  apply_span_style(again, from_style);
  EXPECT_EQ(again, style);

  TextStyleRefinement r;
  r.color = color::red();
  r.font_weight = FontWeight{600};
  r.white_space = WhiteSpace::Nowrap;
  r.line_clamp = 2;
  SpanStyle from_refinement = span_style_from_refinement(r);
  SpanStyle expected;
  expected.color = color::red();
  expected.font_weight = FontWeight{600};
  EXPECT_EQ(from_refinement, expected) << "layout settings of a refinement do not reach a run";
}

TEST(SpanStyleRun, BuildersReplaceOneFieldAndDebugFormsShowSetFields) {
  SpanStyleRun run = SpanStyleRun{}.with_len(3).with_style(SpanStyle{.color = color::black()});
  EXPECT_EQ(run.len, 3u);
  ASSERT_TRUE(run.span_style);
  // The builders return changed copies, so run keeps its style and its length through both of
  // these calls.
  EXPECT_EQ(run.with_style(std::nullopt).span_style, std::nullopt);
  EXPECT_EQ(run.with_style(std::nullopt).len, 3u);
  EXPECT_EQ(debug_string(SpanStyleRun{}), "SpanStyleRun { len: 0, span_style: None }");
  SpanStyle weight;
  weight.font_weight = FontWeight{700};
  EXPECT_EQ(debug_string(weight), "SpanStyle { font_weight: FontWeight(700.0), .. }");
  // Fade-out is not a refinement field; debug_string inserts it just before the closing ".. }",
  // which puts it after the weight.
  weight.fade_out = 0.5f;
  EXPECT_EQ(debug_string(weight), "SpanStyle { font_weight: FontWeight(700.0), fade_out: 0.5, .. }");
  EXPECT_EQ(debug_string(SpanStyle{.fade_out = 1.0f}), "SpanStyle { fade_out: 1.0, .. }");
}

}  // namespace
}  // namespace zazi
