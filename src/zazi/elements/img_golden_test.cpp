// Golden frames of pictures: an image under each object-fit rule, and one-colour SVG icons, at
// scale 1 and 2.
#include <numbers>

#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "zazi/elements/img.h"
#include "zazi/elements/img_test_support.h"
#include "zazi/elements/svg.h"

namespace zazi {
namespace {

using test::PictureWindow;

// Four coloured quarters inside a dark one-pixel frame, so every fit shows which part it keeps.
std::shared_ptr<RenderImage> quarters(std::uint32_t w, std::uint32_t h) {
  return test::generated_image(w, h, [w, h](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 4> {
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return {40, 40, 40, 255};
    const bool right = x >= w / 2;
    const bool bottom = y >= h / 2;
    if (!right && !bottom) return {60, 60, 230, 255};   // red
    if (right && !bottom) return {60, 190, 60, 255};    // green
    if (!right && bottom) return {230, 120, 40, 255};   // blue
    return {40, 210, 240, 255};                         // yellow
  });
}

StyleRefinement row_style(float pad) {
  StyleRefinement s;
  s.display = Display::Flex;
  s.align_items = AlignItems::FlexStart;
  s.padding = {DefiniteLength(Pixels(pad)), DefiniteLength(Pixels(pad)), DefiniteLength(Pixels(pad)),
               DefiniteLength(Pixels(pad))};
  s.gap = {DefiniteLength(Pixels(8)), DefiniteLength(Pixels(8))};
  s.size = {geometry::fraction_length(1.0f), geometry::fraction_length(1.0f)};
  s.background = Fill(Hsla{0.0f, 0.0f, 0.92f, 1.0f});
  return s;
}

struct GoldenCase {
  std::string name;
  float scale;
};

class PictureGolden : public ::testing::TestWithParam<GoldenCase> {};

// Fill, Contain, Cover, ScaleDown and None of a 64 × 32 picture in 40 × 40 boxes (clipped to the
// box), then a 24 × 12 one that ScaleDown keeps at its size, grey with rounded corners.
TEST_P(PictureGolden, ObjectFit) {
  auto large = quarters(64, 32);
  auto small = quarters(24, 12);
  PictureWindow win(
      [&](Window&, App&) {
        Div row = div().style([](StyleRefinement& s) { s = row_style(8); });
        auto boxed = [](Img i) {
          return std::move(i).style_with([](StyleRefinement& s) {
            s.size = {Length(Pixels(40)), Length(Pixels(40))};
            s.overflow = {Overflow::Hidden, Overflow::Hidden};
            s.background = Fill(Hsla{0.0f, 0.0f, 1.0f, 1.0f});
          });
        };
        for (ObjectFit fit : {ObjectFit::Fill, ObjectFit::Contain, ObjectFit::Cover, ObjectFit::ScaleDown, ObjectFit::None})
          row.children.push_back(into_element(boxed(img(large).object_fit(fit))));
        row.children.push_back(
            into_element(boxed(img(small).object_fit(ObjectFit::ScaleDown).grayscale(true)).style_with([](StyleRefinement& s) {
              s.corner_radii = {FixedLength(Pixels(4)), FixedLength(Pixels(4)), FixedLength(Pixels(4)),
                                FixedLength(Pixels(4))};
            })));
        return into_element(std::move(row));
      },
      296, 56, GetParam().scale);
  win.check_golden("img_object_fit" + GetParam().name);
}

const char* kCheckIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24' fill='none' "
    "stroke='#f0f' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>"
    "<circle cx='12' cy='12' r='9'/><path d='M8 12l3 3l5 -6'/></svg>";

// One document at 16 and 32 px in two colours, and turned by a quarter about its centre: the
// document's own colour never shows.
TEST_P(PictureGolden, SvgIcon) {
  PictureWindow win(
      [&](Window&, App&) {
        Div row = div().style([](StyleRefinement& s) {
          s = row_style(8);
          s.background = Fill(Hsla{0.0f, 0.0f, 1.0f, 1.0f});
        });
        const Hsla colours[] = {{0.6f, 0.9f, 0.4f, 1.0f}, {0.02f, 0.8f, 0.5f, 1.0f}};
        for (float side : {16.0f, 32.0f})
          for (Hsla colour : colours)
            row.children.push_back(into_element(svg().svg_path(xstd::SharedString("icons/check.svg")).style([&](StyleRefinement& s) {
              s.size = {Length(Pixels(side)), Length(Pixels(side))};
              TextStyleRefinement text;
              text.color = colour;
              s.text = text;
            })));
        Transformation turn;
        turn.rotate = std::numbers::pi_v<float> / 2.0f;
        row.children.push_back(into_element(
            svg().svg_path(xstd::SharedString("icons/check.svg")).with_transformation(turn).style([](StyleRefinement& s) {
              s.size = {Length(Pixels(32)), Length(Pixels(32))};
            })));
        return into_element(std::move(row));
      },
      216, 48, GetParam().scale, {{"icons/check.svg", kCheckIcon}});
  win.check_golden("svg_icon" + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Frames, PictureGolden, ::testing::Values(GoldenCase{"", 1.0f}, GoldenCase{"_2x", 2.0f}),
                         [](const auto& info) { return info.param.scale == 1.0f ? std::string("scale1") : std::string("scale2"); });

}  // namespace
}  // namespace zazi
