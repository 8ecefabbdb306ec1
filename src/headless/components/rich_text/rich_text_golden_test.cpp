// Golden frames of a rich text in the test component set at scale 1 and 2, its code block in a
// light and a dark code theme: headings, a paragraph with emphasis, strong, strike, code and a
// link, bullet and numbered lists three deep, a task list, a table, a quote, a highlighted code
// block, and a selection dragged over two paragraphs.
#include <gtest/gtest.h>

#include <string>

#include "headless/components/rich_text/rich_text_test_component.h"
#include "headless/components/rich_text/rich_text_test_support.h"
#include "syntax/syntax_themes.h"
#include "zazi/renderer/golden_test_support.h"

namespace headless {
namespace {

using geometry::Pixels;

constexpr float kWidth = 420;
constexpr float kHeight = 720;

const char* const kMarkdown = R"(# Heading one

## Heading two

A paragraph with *emphasis*, **strong**, ~~strike~~, `code` and a [link](https://example.com/).

The second paragraph ends the selection.

- bullet one
  - bullet two
    - bullet three

1. first
   1. second
      1. third

- [ ] an open task
- [x] a done task

| Name | Count |
|:-----|------:|
| Tea  | 12    |
| Cake | 3     |

> A quoted line.

```rust
fn main() {
    let answer = 42; // the answer
    println!("{answer}");
}
```
)";

struct GoldenCase {
  std::string name;
  float scale;
  bool dark;
};

class RichTextGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(RichTextGolden, EveryBlockKindAndASelection) {
  const GoldenCase& c = GetParam();
  test::RichTextWindow::Options o;
  o.width = kWidth;
  o.height = kHeight;
  o.renderers = test::test_rich_text_renderers();
  o.code = true;
  o.around = [dark = c.dark](const zazi::Entity<test::TestRichText>& rich, zazi::Window&, zazi::App& app) {
    if (dark && app.global<syntax::SyntaxManager>().theme().name != syntax::github_dark_theme().name) {
      test::install_syntax(app, syntax::github_dark_theme());
    }
    return zazi::into_element(zazi::div()
                                  .style([](zazi::StyleRefinement& s) {
                                    s.size.width = geometry::Length(Pixels(kWidth));
                                    s.size.height = geometry::Length(Pixels(kHeight));
                                    s.background = zazi::Fill(zazi::Hsla{0.0f, 0.0f, 1.0f, 1.0f});
                                    s.padding.left = s.padding.right = s.padding.top = zazi::DefiniteLength(Pixels(10));
                                    zazi::TextStyleRefinement text;
                                    // An embedded family: the system's UI font may lack an italic face.
                                    text.font_family = xstd::SharedString::from_static("IBM Plex Sans");
                                    text.color = zazi::Hsla{0.0f, 0.0f, 0.1f, 1.0f};
                                    text.font_size = zazi::FixedLength(Pixels(13));
                                    s.text = text;
                                  })
                                  .child(rich));
  };
  test::RichTextWindow t(kMarkdown, std::move(o));
  zazi::HeadlessWindowControl& w = t.w->control();
  // From the middle of the first paragraph's "emphasis" to the middle of the second.
  t.drag(140, 103, 160, 132);
  if (c.scale != 1.0f) w.simulate_scale_factor(c.scale);
  w.request_frame();
  auto image = w.read_frame();
  ASSERT_TRUE(image) << image.error().debug_text();
  zazi::element_arena_clear();
  auto checked = zazi::check_golden(*image, zazi::golden_frame_path(c.name), 2);
  EXPECT_TRUE(checked) << checked.error().debug_text();
}

INSTANTIATE_TEST_SUITE_P(Frames, RichTextGolden,
                         ::testing::Values(GoldenCase{"headless_rich_text", 1.0f, false},
                                           GoldenCase{"headless_rich_text_2x", 2.0f, false},
                                           GoldenCase{"headless_rich_text_dark_code", 1.0f, true},
                                           GoldenCase{"headless_rich_text_dark_code_2x", 2.0f, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace headless
