/*
 * Draws the wrapper in a test window while the tests move the clock by hand, and checks the
 * progress its callable sees, the completion count and the painted colour. Each frame builds a new
 * wrapper, so progress can only carry on through the start instant kept in the window's element
 * state. The last test covers the abort when no id is given.
 */
#include "zazi/elements/animable_element.h"

#include <gtest/gtest.h>

#include "zazi/elements/test_window.h"

namespace zazi {
namespace {

using geometry::px;
using namespace std::chrono_literals;

class AnimableElementTest : public ::testing::Test {
 protected:
  // One frame of a 100 ms animation of a Div, recording the eased progress it saw.
  void frame(Animation animation) {
    app_.with_app([&](App& app) {
      // One entry is pushed for the draw and the stack is emptied afterwards, so entries do not
      // pile up from frame to frame.
      tw_.window.rendered_view_stack_.push_back(EntityId{});
      tw_.draw(app, [&] {
        // The id must be the same on every call: it leads back to the stored start, and a new id
        // would begin again at 0.
        AnimableElement<Div> a = with_animation(
            div(), ElementId("fade"), animation, [this](Div d, float t, Window&, App&) {
              seen_.push_back(t);
              return d;
            });
        a.complete = [this](Div&, Window&, App&) { ++completions_; };
        return into_element(std::move(a));
      });
      tw_.window.rendered_view_stack_.clear();
    });
  }
  TestApp app_;
  test::ElementTestWindow tw_;
  std::vector<float> seen_;
  int completions_ = 0;
};

TEST_F(AnimableElementTest, ProgressFollowsTheClockAndCompletesOnce) {
  // The draws fall at 0, 50, 100, 101, 601 and 601 ms. Raw progress passes 1 from the fourth draw
  // on and is held at 1.0 there; that draw is also the first one reported as done.
  Animation a = animation_new().with_duration_ms(100);
  frame(a);
  app_.advance_clock(50ms);
  frame(a);
  app_.advance_clock(50ms);
  frame(a);
  EXPECT_EQ(completions_, 0) << "exactly at the end the animation still runs";
  app_.advance_clock(1ms);
  frame(a);
  app_.advance_clock(500ms);
  frame(a);
  frame(a);
  EXPECT_EQ(seen_, (std::vector<float>{0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(completions_, 1) << "later frames that still render the wrapper do not complete again";
}

TEST_F(AnimableElementTest, WithoutADurationNothingRuns) {
  // Without a duration request_layout skips the whole animation branch, so neither callable runs,
  // however far the clock moves.
  frame(animation_new());
  app_.advance_clock(1s);
  frame(animation_new());
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(completions_, 0);
}

TEST_F(AnimableElementTest, StyleTransitionBlendsIntoTheElement) {
  std::vector<Hsla> painted;
  auto draw = [&] {
    app_.with_app([&](App& app) {
      tw_.window.rendered_view_stack_.push_back(EntityId{});
      tw_.draw(app, [] {
        // Filled in by hand because with_animation always takes an animate callable, and the style
        // transition is used only when that callable is empty.
        AnimableElement<Div> a;
        a.element = div().style([](StyleRefinement& s) {
          s.size.width = geometry::Length(px(10));
          s.size.height = geometry::Length(px(10));
        });
        a.element_id = ElementId("blend");
        a.animation = animation_new().with_duration_ms(100);
        StyleRefinement from, to;
        // The two ends differ only in lightness, 0 to 1, so the painted lightness reads directly
        // as progress: 50 of 100 ms gives 0.5.
        from.background = Fill(Hsla{0, 0, 0, 1});
        to.background = Fill(Hsla{0, 0, 1, 1});
        a.style_transition = std::pair(from, to);
        return into_element(std::move(a));
      });
      tw_.window.rendered_view_stack_.clear();
    });
    painted.push_back(tw_.quads().at(0).fill.color);
  };
  draw();
  app_.advance_clock(50ms);
  draw();
  EXPECT_FLOAT_EQ(painted[0].l, 0.0f);
  EXPECT_NEAR(painted[1].l, 0.5f, 0.02f);
}

using AnimableElementDeathTest = AnimableElementTest;

TEST_F(AnimableElementDeathTest, AnIdIsRequired) {
  EXPECT_DEATH(
      app_.with_app([&](App& app) {
        tw_.draw(app, [] {
          // With element_id left empty, request_layout aborts before it touches the element or the
          // state.
          AnimableElement<Div> a;
          a.element = div();
          return into_element(std::move(a));
        });
      }),
      "element id should be set for animation element");
}

}  // namespace
}  // namespace zazi
