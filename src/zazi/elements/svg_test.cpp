#include "zazi/elements/svg.h"

#include <numbers>

#include <gtest/gtest.h>

#include "xlog/log.h"

#include "zazi/elements/div.h"
#include "zazi/elements/img_test_support.h"

namespace zazi {
namespace {

using test::PictureWindow;

std::array<float, 2> apply(const TransformationMatrix& m, float x, float y) {
  const auto& r = m.rotation_scale;
  return {r[0][0] * x + r[0][1] * y + m.translation[0], r[1][0] * x + r[1][1] * y + m.translation[1]};
}

TEST(Transformation, MatrixTurnsAndScalesAboutTheCentreThenMoves) {
  struct Case {
    const char* name;
    Transformation t;
    Point<Pixels> centre;
    float scale_factor;
    std::array<float, 2> from, to;
  };
  const float quarter = std::numbers::pi_v<float> / 2.0f;
  const Case cases[] = {
      {"quarter turn about (10, 10)", {{1, 1}, {0, 0}, quarter}, {Pixels(10), Pixels(10)}, 1.0f, {20, 10}, {10, 20}},
      {"doubled about (10, 10)", {{2, 2}, {0, 0}, 0}, {Pixels(10), Pixels(10)}, 1.0f, {15, 10}, {20, 10}},
      {"the centre stays under a turn and a scale", {{3, 0.5f}, {0, 0}, 1.0f}, {Pixels(7), Pixels(4)}, 1.0f, {7, 4}, {7, 4}},
      {"a move is in logical pixels", {{1, 1}, {5, -2}, 0}, {Pixels(0), Pixels(0)}, 2.0f, {0, 0}, {10, -4}},
      {"the centre is scaled to device pixels", {{2, 1}, {0, 0}, 0}, {Pixels(10), Pixels(0)}, 2.0f, {20, 0}, {20, 0}},
  };
  for (const Case& c : cases) {
    auto got = apply(transformation_to_matrix(c.t, c.centre, c.scale_factor), c.from[0], c.from[1]);
    EXPECT_NEAR(got[0], c.to[0], 1e-4f) << c.name;
    EXPECT_NEAR(got[1], c.to[1], 1e-4f) << c.name;
  }
  // Nothing to do is exactly the identity, whatever the centre.
  EXPECT_EQ(transformation_to_matrix(Transformation{}, {Pixels(33), Pixels(-4)}, 1.5f), TransformationMatrix::unit());
  TransformationMatrix m;
  m.rotation_scale = {{{2, 3}, {4, 5}}};
  m.translation = {6, 7};
  EXPECT_EQ(transformation_matrix_rotate(m, 0.0f), m);
}

const char* kSquareIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
    "<rect x='2' y='2' width='12' height='12' fill='#0a0'/></svg>";

Div column_with_font(float font_px, Hsla color, std::vector<AnyElement> kids) {
  Div d = div().style([&](StyleRefinement& s) {
    s.display = Display::Flex;
    s.align_items = AlignItems::FlexStart;
    TextStyleRefinement text;
    text.font_size = FixedLength(Pixels(font_px));
    text.color = color;
    s.text = text;
  });
  for (AnyElement& k : kids) d.children.push_back(std::move(k));
  return d;
}

// The element's box is seen through its background quad.
Svg boxed(Svg s) {
  return std::move(s).style([](StyleRefinement& r) { r.background = Fill(Hsla{0.5f, 0.5f, 0.5f, 1.0f}); });
}

TEST(SvgLayout, WithoutASizeTheIconIsASquareOfTheFontSize) {
  struct Case {
    const char* name;
    std::optional<float> width, height;
    float expected_w, expected_h;
  };
  const Case cases[] = {
      {"no size", {}, {}, 20, 20},
      {"width only keeps the square rule off", 30.0f, {}, 30, 0},
      {"height only keeps the square rule off", {}, 12.0f, 0, 12},
      {"both", 8.0f, 6.0f, 8, 6},
  };
  for (const Case& c : cases) {
    PictureWindow win([&](Window&, App&) {
      std::vector<AnyElement> kids;
      kids.push_back(into_element(boxed(svg().style([&](StyleRefinement& s) {
        if (c.width) s.size.width = Length(Pixels(*c.width));
        if (c.height) s.size.height = Length(Pixels(*c.height));
      }))));
      return into_element(column_with_font(20, Hsla{}, std::move(kids)));
    });
    std::vector<Quad> quads = win.quads();
    const float w = quads.empty() ? 0.0f : quads.back().bounds.size.width.value;
    const float h = quads.empty() ? 0.0f : quads.back().bounds.size.height.value;
    if (quads.empty()) {
      // A box with a zero side may be culled before it reaches the scene.
      EXPECT_TRUE(c.expected_w == 0 || c.expected_h == 0) << c.name;
    } else {
      EXPECT_EQ(w, c.expected_w) << c.name;
      EXPECT_EQ(h, c.expected_h) << c.name;
    }
  }
}

TEST(SvgPaint, TintedWithTheTextColourAtTheDeviceScale) {
  const Hsla blue{0.6f, 1.0f, 0.5f, 1.0f};
  Transformation turn;
  turn.rotate = 1.0f;
  PictureWindow win(
      [&](Window&, App&) {
        std::vector<AnyElement> kids;
        kids.push_back(into_element(svg().svg_path(xstd::SharedString("icons/square.svg"))));
        kids.push_back(into_element(svg().svg_path(xstd::SharedString("icons/square.svg")).with_transformation(turn)));
        kids.push_back(into_element(svg().svg_path(xstd::SharedString("icons/none.svg"))));
        kids.push_back(into_element(svg()));
        return into_element(column_with_font(16, blue, std::move(kids)));
      },
      200, 100, 2.0f, {{"icons/square.svg", kSquareIcon}});
  std::vector<MonochromeSprite> icons = win.icons();
  // A missing asset and an Svg without a path draw nothing, and the frame goes on.
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].color, blue);
  EXPECT_EQ(icons[0].bounds.size.width, ScaledPixels(32));
  EXPECT_EQ(icons[0].transformation, TransformationMatrix::unit());
  EXPECT_EQ(icons[1].transformation, transformation_to_matrix(turn, {Pixels(24), Pixels(8)}, 2.0f));
  // Both icons share one raster of the same size: the atlas holds it once.
  EXPECT_EQ(icons[0].tile, icons[1].tile);
}

// A source that fails for one path, as a chain does for a path none of its sources holds.
class FailingAssets final : public AssetSource {
 public:
  tl::expected<std::optional<std::span<const std::uint8_t>>, Error> load(std::string_view path) const override {
    if (path == "icons/broken.svg") return tl::unexpected(Error("could not find asset at path \"icons/broken.svg\""));
    return std::nullopt;
  }
  tl::expected<std::vector<xstd::SharedString>, Error> list(std::string_view) const override {
    return std::vector<xstd::SharedString>{};
  }
};

TEST(SvgPaint, AFailingIconIsLoggedOnceNotOnEveryFrame) {
  std::vector<std::string> lines;
  xlog::set_sink([&](std::string_view line) { lines.emplace_back(line); });
  {
    PictureWindow win(
        [&](Window&, App&) {
          std::vector<AnyElement> kids;
          kids.push_back(into_element(svg().svg_path(xstd::SharedString("icons/broken.svg"))));
          kids.push_back(into_element(svg().svg_path(xstd::SharedString("icons/broken.svg"))));
          return into_element(column_with_font(16, Hsla{}, std::move(kids)));
        },
        200, 100, 1.0f, {}, std::make_shared<FailingAssets>());
    for (int i = 0; i < 3; ++i) win.refresh();
    EXPECT_TRUE(win.icons().empty());
  }
  xlog::set_sink(nullptr);
  int reports = 0;
  for (const std::string& line : lines)
    if (line.find("icons/broken.svg") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace zazi
