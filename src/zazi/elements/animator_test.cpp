/*
 * Takes a two-step animator through drawn frames on a hand-moved clock, covering completion,
 * moving on by request or by itself, a missing element and the debug records. The animator lives
 * in the fixture, so its step and start times last between frames, while each frame has to supply
 * a new element. A scene is marked completed only by a drawn frame, so a test must draw before it
 * can advance.
 */
#include "zazi/elements/animator.h"

#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "xlog/test_capture.h"
#include "zazi/elements/test_window.h"

namespace zazi {
namespace {

using namespace std::chrono_literals;

enum class Phase { Hidden, Shown };

// Step Hidden finishes at once; step Shown runs 500 ms. Records eased values and completions.
struct AnimatorFixture : test::ElementTest {
  Animator<Phase, Div> animator;
  test::ElementTestWindow tw;
  std::vector<std::pair<Phase, float>> seen;
  std::vector<Phase> completed;

  AnimatorFixture() {
    for (Phase p : {Phase::Hidden, Phase::Shown}) {
      AnimatorScene<Div> scene;
      if (p == Phase::Shown) scene.duration = 500ms;
      // The step is captured by value because the loop variable is gone by the time a scene runs.
      scene.animate = [this, p](Div&, float t, Window&, App&) { seen.emplace_back(p, t); };
      scene.complete = [this, p](Div&, Window&, App&) { completed.push_back(p); };
      animator.scenes.emplace(p, std::move(scene));
    }
    animator.next_step = [](const Phase& p, App&) -> std::optional<Phase> {
      if (p == Phase::Hidden) return Phase::Shown;
      // Having no successor makes advance return before it resets anything, so Shown stays current
      // and completed.
      return std::nullopt;
    };
    animator.current_step = Phase::Hidden;
  }
  void frame() {
    with_app([&](App& app) {
      tw.window.rendered_view_stack_.push_back(EntityId{});
      tw.draw(app, [&] {
        // render moves the element out, so it must be set again before each draw.
        animator.set_element(div());
        return animator.render(tw.window, app);
      });
      tw.window.rendered_view_stack_.clear();
    });
  }
  void next() {
    with_app([&](App& app) { animator.advance(app); });
  }
};

TEST_F(AnimatorFixture, ScenesRunCompleteOnceAndAdvanceOnRequest) {
  frame();  // Hidden: no duration, completes at once with 1.0
  // The scene still animates with 1.0 on this second frame, but complete_ran keeps its completion
  // from running again.
  frame();
  EXPECT_EQ(completed, std::vector<Phase>{Phase::Hidden}) << "a completed scene completes once per visit";
  // Resets Hidden and starts Shown at the current clock time, so the 250 ms below count from this
  // call and not from Shown's first frame.
  next();
  EXPECT_EQ(animator.current_step, Phase::Shown);
  app_.advance_clock(250ms);
  frame();
  // advance looks at the completed flag that the last frame left, not at the clock.
  next();  // still running: nothing changes
  EXPECT_EQ(animator.current_step, Phase::Shown);
  app_.advance_clock(250ms);
  frame();  // exactly at the duration: completes
  // Hidden gave the first two entries, both 1.0; Shown gave 250 / 500 = 0.5 and then 500 / 500 =
  // 1.0.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_FLOAT_EQ(seen[2].second, 0.5f);
  EXPECT_FLOAT_EQ(seen[3].second, 1.0f);
  EXPECT_EQ(completed, (std::vector<Phase>{Phase::Hidden, Phase::Shown}));
  next();  // Shown has no successor
  EXPECT_EQ(animator.current_step, Phase::Shown);
}

TEST_F(AnimatorFixture, AutoAdvanceMovesOnByItself) {
  animator.auto_advance = true;
  // One render both completes Hidden and moves on, yet the element it returns was changed by
  // Hidden's scene.
  frame();
  EXPECT_EQ(animator.current_step, Phase::Shown);
  // The reset also clears the start time and complete_ran, so a later visit would run and complete
  // afresh.
  EXPECT_FALSE(animator.scenes.at(Phase::Hidden).completed) << "a left scene is reset";
}

TEST_F(AnimatorFixture, WithoutAnElementItDrawsNothing) {
  auto drawn = [&](bool with_element) {
    with_app([&](App& app) {
      tw.window.rendered_view_stack_.push_back(EntityId{});
      tw.draw(app, [&] {
        if (with_element) animator.set_element(div().style([](StyleRefinement& s) {
          s.size = {geometry::Length(Pixels(10)), geometry::Length(Pixels(10))};
          s.background = Fill(Hsla{0.0f, 1.0f, 0.5f, 1.0f});
        }));
        return animator.render(tw.window, app);
      });
      tw.window.rendered_view_stack_.clear();
    });
    return tw.quads().size();
  };
  EXPECT_EQ(drawn(true), 1u);
  const auto seen_before = seen.size();
  // The element was taken by the frame that drew it: the next frame has none to draw or animate.
  EXPECT_EQ(drawn(false), 0u);
  // render returns an empty element before it looks up the scene, so there is no tick and the step
  // stays put.
  EXPECT_EQ(seen.size(), seen_before);
  EXPECT_EQ(completed, std::vector<Phase>{Phase::Hidden});
  EXPECT_EQ(animator.current_step, Phase::Hidden);
}

TEST_F(AnimatorFixture, DebugRecordsNameTheStepsAndTheStart) {
  // Capturing starts before the first frame because that frame writes the start_time record.
  xlog::testing::LogCapture capture("zazi=debug");
  frame();
  next();
  // tick logs the start time before filling it in, so a scene's first frame shows None unless
  // advance has set it.
  EXPECT_TRUE(capture.contains("start_time=None"));
  // Phase has no debug_string, so its steps are logged as their numbers, 0 for Hidden and 1 for
  // Shown.
  EXPECT_TRUE(capture.contains("animator_step=0, next_animator_step=1"));
}

}  // namespace
}  // namespace zazi
