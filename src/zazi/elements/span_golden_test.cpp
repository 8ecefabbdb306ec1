// Golden frames of text elements on the headless window: runs in mixed weights, italics, colours and
// decorations, a background run, a wrapped paragraph, a truncated row and a centred one.
#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "zazi/elements/span_builder.h"
#include "zazi/elements/text_element.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/window_test_support.h"

namespace zazi {
namespace {

using geometry::px;

Hsla rgb(float r, float g, float b) { return color::rgba_to_hsla(color::Rgba{r, g, b, 1}); }

SpanStyle weight(float w) {
  SpanStyle s;
  s.font_weight = FontWeight{w};
  return s;
}

// Builds the one tree that both golden cases render. The outer div sets the base text style, and
// the boxes inside refine only what they need. Its width of 240 less 8 of padding on either side
// leaves 224, the width given to the centred box.
AnyElement text_runs() {
  TextStyleRefinement sans;
  sans.font_family = xstd::SharedString("IBM Plex Sans");
  sans.font_size = FixedLength(px(14));
  sans.line_height = DefiniteLength(px(20));
  sans.color = rgb(0.1f, 0.1f, 0.1f);

  SpanStyle italic;
  italic.font_style = FontStyle::Italic;
  SpanStyle blue;
  blue.color = rgb(0.1f, 0.3f, 0.85f);
  SpanStyle underlined;
  underlined.underline = UnderlineStyle{px(1), std::nullopt, false};
  SpanStyle struck;
  struck.strikethrough = StrikethroughStyle{px(1), rgb(0.8f, 0.1f, 0.1f)};
  SpanStyle marked;
  marked.background_color = rgb(1.0f, 0.88f, 0.4f);
  SpanStyle faded;
  faded.fade_out = 0.6f;

  SpanBuilder first;
  first.push("Regular ", std::nullopt).push("bold ", weight(700)).push("italic ", italic).push("blue", blue);

  SpanBuilder second;
  second.push("underlined", underlined).push(" ", std::nullopt).push("struck", struck).push(" and ", std::nullopt)
      .push("marked", marked);

  SpanBuilder wrapped;
  TextStyleRefinement red;
  red.color = rgb(0.75f, 0.1f, 0.1f);
  // Mixes both ways of styling in one paragraph: push_text follows the stack, so only "wraps onto
  // " is red, while the faded run passes its style directly. The runs are joined into one text, so
  // row breaks can fall inside or between them.
  wrapped.push_text("A longer sentence that ");
  wrapped.push_text_style(red).push_text("wraps onto ").pop_text_style();
  wrapped.push("more rows, ", faded).push_text("then ends.");

  // Makes a fixed-width div whose text style f may adjust. The text refinement is optional, so it
  // is emplaced before f receives a reference to it. Both width and f are captured by value, so
  // the style callback does not depend on this call's locals.
  auto boxed = [](float width, auto f) {
    return div().style([width, f](StyleRefinement& s) {
      s.size.width = geometry::Length(px(width));
      s.margin.top = geometry::Length(px(4));
      s.text.emplace();
      f(*s.text);
    });
  };

  return into_element(
      div()
          .style([&](StyleRefinement& s) {
            s.size.width = geometry::Length(px(240));
            s.size.height = geometry::Length(px(170));
            s.padding.left = s.padding.right = s.padding.top = DefiniteLength(px(8));
            s.background = Fill(color::white());
            s.text = sans;
          })
          .child(std::move(first).build())
          .child(std::move(second).build())
          .child(boxed(150, [](TextStyleRefinement&) {}).child(std::move(wrapped).build()))
          .child(boxed(150,
                       [](TextStyleRefinement& t) {
                         // Nowrap keeps the sentence on a single row, so it overflows the 150 wide
                         // box and the ellipsis, three bytes in UTF-8, comes into play.
                         t.white_space = WhiteSpace::Nowrap;
                         t.text_overflow = TextOverflow{xstd::SharedString("\xE2\x80\xA6")};
                       })
                     .child("This row is far too long for its box"))
          .child(boxed(224, [](TextStyleRefinement& t) { t.text_align = TextAlign::Center; })
                     .child(StaticText("centred"))));
}

// The name serves twice, as the golden frame's file name and as the test's suffix, so it must be
// unique and use only letters, digits and underscores, as GoogleTest demands.
struct GoldenCase {
  std::string name;
  float scale;
};

class SpanGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(SpanGolden, TextRunsWithMixedStyles) {
  const GoldenCase& c = GetParam();
  WindowTestApp w;
  w.open([](Window&, App&) { return text_runs(); }, 240, 170);
  auto& control = w.windows.last();
  // The scale is changed before the frame is requested, so that the frame read back is drawn at
  // the new scale. The window keeps its logical size of 240 by 170 in both cases.
  if (c.scale != 1.0f) control.simulate_scale_factor(c.scale);
  control.request_frame();
  auto image = control.read_frame();
  // Has to be an ASSERT: the next line dereferences the image, which is not there when reading
  // failed.
  ASSERT_TRUE(image) << image.error().debug_text();
  auto checked = check_golden(*image, golden_frame_path(c.name), 2);
  EXPECT_TRUE(checked) << checked.error().debug_text();
}

INSTANTIATE_TEST_SUITE_P(Frames, SpanGolden,
                         ::testing::Values(GoldenCase{"span_text_runs", 1.0f}, GoldenCase{"span_text_runs_2x", 2.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zazi
