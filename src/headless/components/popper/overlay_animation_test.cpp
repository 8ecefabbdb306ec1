/*
 * Samples the animation steps at chosen progress values and compares the insets and opacity they
 * leave on an empty div. Dialog and toast share one table because their steps have the same
 * signature; drawer, backdrop and the async dots have tests of their own. The sampled values are
 * mostly exact in binary, which lets the style checks use plain equality.
 */
#include "headless/components/popper/overlay_animation.h"

#include <gtest/gtest.h>

#include "headless/components/async_dots/async_dots.h"
#include "zazi/elements/easing.h"

namespace headless {
namespace {

using geometry::Length;
using geometry::Pixels;
using geometry::Rems;

// Starts from a fresh div, so a field that is set afterwards was set by the step.
zazi::StyleRefinement stepped(zazi::Div (*step)(zazi::Div, float, bool), float t, bool closing) {
  return step(zazi::div(), t, closing).interactivity.base_style;
}

TEST(OverlayAnimation, DialogAndToastSteps) {
  struct Case {
    zazi::Div (*step)(zazi::Div, float, bool);
    bool closing;
    float t;
    // Empty means that the step must leave this side unset, which is not the same as a zero inset.
    std::optional<Length> top, left;
    float opacity;
  };
  const Case cases[] = {
      // A dialog drops into place, then keeps dropping as it leaves.
      {dialog_content_animate, false, 0.0f, Length(Rems(-2)), std::nullopt, 0.0f},
      {dialog_content_animate, false, 1.0f, Length(Rems(0)), std::nullopt, 1.0f},
      {dialog_content_animate, true, 0.0f, Length(Rems(0)), std::nullopt, 1.0f},
      {dialog_content_animate, true, 0.5f, Length(Rems(1)), std::nullopt, 0.5f},
      {dialog_content_animate, true, 1.0f, Length(Rems(2)), std::nullopt, 0.0f},
      // A toast falls 45 px in and leaves to the right, its top as styled.
      {toast_animate, false, 0.0f, Length(Pixels(-45)), std::nullopt, 0.0f},
      {toast_animate, false, 0.5f, Length(Pixels(-22.5f)), std::nullopt, 0.5f},
      {toast_animate, false, 1.0f, Length(Pixels(0)), std::nullopt, 1.0f},
      {toast_animate, true, 0.5f, std::nullopt, Length(Pixels(22.5f)), 0.5f},
      {toast_animate, true, 1.0f, std::nullopt, Length(Pixels(45)), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t << " closing=" << c.closing);
    zazi::StyleRefinement s = stepped(c.step, c.t, c.closing);
    EXPECT_EQ(s.inset.top, c.top);
    EXPECT_EQ(s.inset.left, c.left);
    EXPECT_EQ(s.opacity, c.opacity);
  }
  // The toast's easing is half way at half its time.
  EXPECT_FLOAT_EQ(zazi::cubic_bezier_y(0.4f, 0.0f, 0.2f, 1.0f)(0.5f), 0.5f);
}

// Takes an opening and a closing run on different edges, since the placement picks which inset is
// written.
TEST(OverlayAnimation, DrawerMovesOnlyItsOwnSide) {
  zazi::StyleRefinement right = drawer_content_animate(zazi::div(), 0.0f, false, DrawerPlacement::Right).interactivity.base_style;
  EXPECT_EQ(right.inset.right, Length(Rems(-2)));
  // An unset inset converts to false, so this fails if the step touches another side.
  EXPECT_FALSE(right.inset.top || right.inset.bottom || right.inset.left);
  zazi::StyleRefinement bottom =
      drawer_content_animate(zazi::div(), 0.25f, true, DrawerPlacement::Bottom).interactivity.base_style;
  // Closing at t = 0.25 leaves 0.75 of the way in: 2 * 0.75 - 2 = -0.5 rem, with opacity 0.75.
  EXPECT_EQ(bottom.inset.bottom, Length(Rems(-0.5f)));
  EXPECT_EQ(bottom.opacity, 0.75f);
  EXPECT_EQ(drawer_content_animate(zazi::div(), 1.0f, false, DrawerPlacement::Left).interactivity.base_style.inset.left,
            Length(Rems(0)));
}

TEST(OverlayAnimation, BackdropStates) {
  auto opacity = [](float t, BackdropState state) {
    return popper_backdrop_opacity(zazi::div(), t, state).interactivity.base_style.opacity;
  };
  EXPECT_EQ(opacity(0.0f, BackdropState::Shown), 0.0f);
  EXPECT_EQ(opacity(1.0f, BackdropState::Shown), 1.0f);
  // Equal to Shown at t = 1, so the backdrop does not jump when an exit follows a finished entry.
  EXPECT_EQ(opacity(0.0f, BackdropState::Closing), 1.0f);
  EXPECT_EQ(opacity(0.5f, BackdropState::Closing), 0.5f);
  EXPECT_EQ(opacity(1.0f, BackdropState::Closing), 0.0f);
  // Still returns the div as it came, here with no opacity at all; at this t both other states
  // would give 0.5.
  EXPECT_EQ(opacity(0.5f, BackdropState::Still), std::nullopt);
}

TEST(AsyncDots, Frames) {
  EXPECT_EQ(async_dots_glyph(0.0f), "\u280B");
  EXPECT_EQ(async_dots_glyph(0.1f), "\u2819");
  EXPECT_EQ(async_dots_glyph(0.95f), "\u280F");
  // A full turn shows the first glyph again, the same as progress 0.
  EXPECT_EQ(async_dots_glyph(1.0f), "\u280B");
  EXPECT_EQ(async_dots_glyph(-0.5f), "\u280B");
  // NaN compares false with every number, so range checks alone can miss it; it must still give
  // the first glyph.
  EXPECT_EQ(async_dots_glyph(std::numeric_limits<float>::quiet_NaN()), "\u280B");
  EXPECT_EQ(async_dots_frame(zazi::div(), 0.5f).children.size(), 1u);
}

}  // namespace
}  // namespace headless
