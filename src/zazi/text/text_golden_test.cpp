// Golden frames of painted text: line boxes shaped on the embedded and system fonts, painted into a
// scene and drawn with the offscreen renderer, compared with the committed PNGs under tests/golden/
// (tests/golden/rewrite regenerates them on request).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zazi/renderer/golden_test_support.h"
#include "zazi/text/line_box_paint.h"
#include "zazi/text/text_test_support.h"

namespace zazi {
namespace {

using geometry::px;

// Glyph edges are anti-aliased coverage; the tolerance absorbs rounding in the blend only.
constexpr int kTolerance = 2;

Hsla rgb(float r, float g, float b, float a) { return color::rgba_to_hsla(color::Rgba{r, g, b, a}); }

struct TextLine {
  std::string text;
  std::vector<LineRun> runs;
  TextAlign align = TextAlign::Left;
};

struct TextGoldenCase {
  const char* name;
  float scale;
};

class TextGolden : public ::testing::TestWithParam<TextGoldenCase> {
 protected:
  void SetUp() override {
    platform_ = test_text_system();
    sans_ = *platform_->font_id(font("IBM Plex Sans"));
    mono_ = *platform_->font_id(font("IBM Plex Mono"));
  }
  LineRun run(std::size_t len, FontId id, float size, Hsla color = color::black()) const {
    LineRun r;
    r.len = len;
    r.font_id = id;
    r.font_size = px(size);
    r.line_height = px(size * 1.4f);
    r.color = color;
    return r;
  }
  // Mixed styles, decorations, an emoji, CJK by fallback, right-to-left Hebrew and Arabic, and an
  // ellipsis-truncated right-aligned line.
  std::vector<TextLine> lines() const {
    Hsla blue = rgb(0.1f, 0.3f, 0.8f, 1);
    Hsla red = rgb(0.8f, 0.1f, 0.1f, 1);
    LineRun highlighted = run(6, sans_, 14, red);
    highlighted.background_color = rgb(1, 0.9f, 0.4f, 1);
    LineRun underlined = run(11, sans_, 14, blue);
    underlined.underline = UnderlineStyle{px(1), std::nullopt, false};
    LineRun wavy = run(4, sans_, 14);
    wavy.underline = UnderlineStyle{px(1), red, true};
    LineRun struck = run(6, mono_, 13);
    struck.strikethrough = StrikethroughStyle{px(1), std::nullopt};
    std::string emoji = "Emoji \xF0\x9F\x98\x80 \xE4\xB8\xAD\xE6\x96\x87";  // grinning face, two Han characters
    std::string rtl = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // Hebrew, Arabic
    return {
        {"Plain text, one run", {run(19, sans_, 14)}},
        {"mixed styles, underlined link", {run(6, sans_, 14), highlighted, run(1, sans_, 14), underlined, run(5, sans_, 14)}},
        {"wavy  mono struck", {wavy, run(2, sans_, 14), run(5, mono_, 13), struck}},
        {emoji, {run(emoji.size(), sans_, 16)}},
        {rtl, {run(rtl.size(), sans_, 16, blue)}, TextAlign::Right},
    };
  }

  std::shared_ptr<PlatformTextSystem> platform_;
  FontId sans_;
  FontId mono_;
};

TEST_P(TextGolden, MatchesTheCommittedFrame) {
  const TextGoldenCase& c = GetParam();
  constexpr float kWidth = 220, kHeight = 124;
  TextSystem text_system(platform_);
  LineBoxStateCache cache(platform_);
  auto checked = check_golden_scene(
      c.name, {static_cast<int>(kWidth * c.scale), static_cast<int>(kHeight * c.scale)}, kTolerance,
      [&](PlatformAtlas& atlas, Scene& scene) {
        TextPainter painter(scene, atlas, text_system, cache, c.scale);
        painter.paint_quad({{px(0), px(0)}, {px(kWidth), px(kHeight)}}, color::white());
        float y = 4;
        for (const TextLine& line : lines()) {
          ShapeTextOptions options;
          options.empty_line_height = px(14);
          auto boxes = shape_text_lines(cache, line.text, line.runs, options);
          ASSERT_EQ(boxes.size(), 1u) << line.text;
          LineBoxPaint paint;
          paint.available_width = px(kWidth - 12);
          paint.align = line.align;
          ASSERT_TRUE(line_box_paint(painter, boxes[0], {px(6), px(y)}, paint)) << line.text;
          y += line.runs[0].line_height.value + 2;
        }
      });
  EXPECT_TRUE(checked.has_value()) << checked.error().message();
}

const TextGoldenCase kCases[] = {{"text_scale1", 1.0f}, {"text_scale2", 2.0f}};

INSTANTIATE_TEST_SUITE_P(Frames, TextGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TextGoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zazi
