// Golden frames of boxes inside a window root: borders of one and of four widths, per-corner radii,
// a radius clamped to a circle, shadows (one inset), a dashed border with an outline, and a box
// clipping its child inside its border, at scale 1 and 2.
#include <gtest/gtest.h>

#include <string>

#include "zazi/elements/div.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/renderer/golden_test_support.h"

namespace zazi {
namespace {

using geometry::px;

FixedLength fx(float v) { return FixedLength(px(v)); }

// With flex_shrink at zero, a flex parent that is short of room cannot squeeze the box. Borders,
// radii and shadows are left untouched for the caller to add.
void sized(StyleRefinement& s, float w, float h, Hsla color) {
  s.size.width = geometry::Length(px(w));
  s.size.height = geometry::Length(px(h));
  s.flex_shrink = 0.0f;
  s.background = Fill(color);
}

AnyElement boxes() {
  const Hsla ink{0.62f, 0.6f, 0.25f, 1.0f};
  return into_element(
      div()
          .style([](StyleRefinement& s) {
            s.display = Display::Flex;
            // Three boxes and two gaps would take 3 * 50 + 2 * 14 = 178, more than the window's
            // 160, while two take 114, so the four boxes wrap into two rows of two.
            s.flex_wrap = FlexWrap::Wrap;
            s.padding.top = s.padding.right = s.padding.bottom = s.padding.left = DefiniteLength(px(12));
            s.gap.width = s.gap.height = DefiniteLength(px(14));
            s.size.width = geometry::fraction_length(1.0f);
            s.size.height = geometry::fraction_length(1.0f);
            s.background = Fill(Hsla{0.0f, 0.0f, 0.93f, 1.0f});
          })
          // Per-corner radii, a thin border and a soft drop shadow.
          .child(div().style([ink](StyleRefinement& s) {
            sized(s, 50, 50, Hsla{0.0f, 0.0f, 1.0f, 1.0f});
            s.border_widths.top = s.border_widths.right = s.border_widths.bottom = s.border_widths.left = fx(2);
            s.border_color = ink;
            // The largest radius here, 24, stays below half the side (50 / 2 = 25), so none is
            // clamped and each corner shows its own value.
            s.corner_radii.top_left = fx(0);
            s.corner_radii.top_right = fx(12);
            s.corner_radii.bottom_right = fx(24);
            s.corner_radii.bottom_left = fx(6);
            s.box_shadow = std::vector<BoxShadow>{
                BoxShadow{px(6), Hsla{0.0f, 0.0f, 0.0f, 0.4f}, false, {px(2), px(3)}, px(0)}};
          }))
          // Four border widths on a radius clamped to a circle.
          .child(div().style([](StyleRefinement& s) {
            sized(s, 50, 50, Hsla{0.0f, 0.8f, 0.55f, 1.0f});
            // With these widths the inner edge is 50 - 2 - 4 = 44 wide and 50 - 1 - 8 = 41 high,
            // so the outside is a circle but the inside is not.
            s.border_widths.top = fx(1);
            s.border_widths.right = fx(4);
            s.border_widths.bottom = fx(8);
            s.border_widths.left = fx(2);
            s.border_color = Hsla{0.33f, 0.9f, 0.3f, 1.0f};
            // 40 is more than half the side, so each corner is cut to 25 and the four arcs meet.
            s.corner_radii.top_left = fx(40);
            s.corner_radii.top_right = fx(40);
            s.corner_radii.bottom_right = fx(40);
            s.corner_radii.bottom_left = fx(40);
          }))
          // A dashed border under an outline, with an inset shadow.
          .child(div().style([ink](StyleRefinement& s) {
            sized(s, 50, 50, Hsla{0.58f, 0.7f, 0.6f, 1.0f});
            s.border_widths.top = s.border_widths.right = s.border_widths.bottom = s.border_widths.left = fx(3);
            s.border_color = ink;
            s.border_style = BorderStyle::Dashed;
            s.outline_width = fx(1);
            s.outline_color = Hsla{0.13f, 1.0f, 0.5f, 1.0f};
            s.corner_radii.top_left = fx(8);
            s.corner_radii.top_right = fx(8);
            s.corner_radii.bottom_right = fx(8);
            s.corner_radii.bottom_left = fx(8);
            s.box_shadow = std::vector<BoxShadow>{
                BoxShadow{px(4), Hsla{0.0f, 0.0f, 0.0f, 0.5f}, true, {px(0), px(2)}, px(1)}};
          }))
          // A box that clips its larger child at the inner edge of its border.
          .child(div()
                     .style([ink](StyleRefinement& s) {
                       sized(s, 50, 50, Hsla{0.0f, 0.0f, 1.0f, 1.0f});
                       s.overflow.x = s.overflow.y = Overflow::Hidden;
                       // Border and padding put the child 4 + 10 = 14 from the outer edge. It
                       // would reach 14 + 60 = 74, but the clip ends at 50 - 4 = 46, which leaves
                       // a 32 by 32 piece in view.
                       s.border_widths.top = s.border_widths.right = s.border_widths.bottom = s.border_widths.left = fx(4);
                       s.border_color = ink;
                       s.padding.left = DefiniteLength(px(10));
                       s.padding.top = DefiniteLength(px(10));
                     })
                     .child(div().style([](StyleRefinement& s) {
                       sized(s, 60, 60, Hsla{0.8f, 0.7f, 0.5f, 1.0f});
                       // Only this corner falls inside the clip; the other three lie past 46 and
                       // would show only if clipping failed.
                       s.corner_radii.top_left = fx(10);
            s.corner_radii.top_right = fx(10);
            s.corner_radii.bottom_right = fx(10);
            s.corner_radii.bottom_left = fx(10);
                     }))));
}

struct GoldenCase {
  // Names both the golden file and the test instance, so it must be unique and hold only letters,
  // digits and underscores, as GoogleTest requires.
  std::string name;
  float scale;
};

class BoxGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(BoxGolden, BordersRadiiAndShadowsInAWindowRoot) {
  const GoldenCase& c = GetParam();
  test::HeadlessElementWindow w([](Window&, App&) { return boxes(); }, 160, 160);
  // The scale has to change before the frame below is drawn, or the image read back would not show
  // it.
  if (c.scale != 1.0f) w.control().simulate_scale_factor(c.scale);
  w.frame();
  auto image = w.control().read_frame();
  // A failed read must end the test here, since the next step dereferences image.
  ASSERT_TRUE(image) << image.error().debug_text();
  auto checked = check_golden(*image, golden_frame_path(c.name), 2);
  EXPECT_TRUE(checked) << checked.error().debug_text();
}

INSTANTIATE_TEST_SUITE_P(Frames, BoxGolden,
                         ::testing::Values(GoldenCase{"div_boxes", 1.0f}, GoldenCase{"div_boxes_2x", 2.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zazi
