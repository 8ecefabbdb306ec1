// The slider on the headless window: presses and thumb drags set the value and emit it, a disabled
// slider ignores both, and a thumb drag moves only its own slider.
#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "headless/components/slider/slider.h"
#include "headless/refine.h"
#include "zazi/elements/headless_test_window.h"

namespace headless {
namespace {

using geometry::Pixels;
using zazi::test::HeadlessElementWindow;

// A slider 240 px wide and 40 px high whose 200 px track runs from x = 20 to 220 (the 20 px on
// each side are the body's padding), with a 16 px thumb.
void test_look(SliderState& s) {
  // The padding takes 20 px from each side of the 240 px column, so a pointer at x stands at the
  // fraction (x - 20) / 200 of the track.
  s.style.size.height = geometry::Length(Pixels(40));
  s.style.padding.left = s.style.padding.right = zazi::DefiniteLength(Pixels(20));
  s.track_style = refine_slider_track({}, s.orientation, {6, 10});
  s.track_style.background = zazi::Fill(zazi::Hsla{0, 0, 0.8f, 1});
  s.thumb_style.size.width = s.thumb_style.size.height = geometry::Length(Pixels(16));
  s.thumb_style.background = zazi::Fill(zazi::test::kBlue);
}

struct Sliders {
  // The body, not the initialiser list, builds the window, so the vectors its callback fills
  // already exist. The callback keeps this, so a Sliders must stay where it was built.
  explicit Sliders(int count, std::function<void(SliderState&)> setup = {}) : setup(std::move(setup)) {
    w = std::make_unique<HeadlessElementWindow>(
        [this, count](zazi::Window&, zazi::App& app) {
          // The callback builds the tree again for later frames; the count check makes the sliders
          // once and lets those frames reuse them with their values.
          while (static_cast<int>(sliders.size()) < count) {
            zazi::Entity<Slider> slider = new_slider(app);
            {
              // The mutable borrow of the state ends with this block, before the slider is
              // subscribed to and drawn.
              auto s = slider_state_mut(slider.read(app));
              test_look(*s);
              // Written with this because the bare name would mean the constructor's parameter,
              // which has been moved from.
              if (this->setup) this->setup(*s);
            }
            // ix is taken before the push_back below, so it equals the index this slider is about
            // to get.
            subscriptions.push_back(app.subscribe(slider, [this, ix = sliders.size()](const SliderEvent& e, zazi::App&) {
              events.emplace_back(ix, e.value);
            }));
            sliders.push_back(slider);
          }
          zazi::Div column = zazi::div().style([](zazi::StyleRefinement& s) {
            s.display = zazi::Display::Flex;
            s.flex_direction = zazi::FlexDirection::Column;
            s.size.width = geometry::Length(Pixels(240));
          });
          for (const auto& slider : sliders) {
            column.children.push_back(zazi::into_element(zazi::div()
                                                             .style([](zazi::StyleRefinement& s) {
                                                               s.display = zazi::Display::Flex;
                                                               s.size.height = geometry::Length(Pixels(40));
                                                             })
                                                             .child(slider)));
          }
          return zazi::into_element(std::move(column));
        },
        240, 40.0f * static_cast<float>(count));
    w->frame();  // the track's bounds of the first frame place the thumb
  }
  float value(std::size_t ix) {
    return w->app.t.read(sliders[ix], [](const Slider& s) { return s.state->borrow()->value; });
  }
  float percentage(std::size_t ix) {
    return w->app.t.read(sliders[ix], [](const Slider& s) { return s.state->borrow()->percentage; });
  }

  std::function<void(SliderState&)> setup;
  // Members are destroyed in reverse order, so the subscriptions and slider handles go before the
  // window whose app made them.
  std::unique_ptr<HeadlessElementWindow> w;
  std::vector<zazi::Entity<Slider>> sliders;
  std::vector<zazi::Subscription> subscriptions;
  std::vector<std::pair<std::size_t, float>> events;
};

using Events = std::vector<std::pair<std::size_t, float>>;

TEST(SliderWindow, APressSetsTheValueUnderThePointerAndEmitsItOnce) {
  Sliders t(1);
  // 50.8 px into the track is 25.4 %, stored as the whole value 25; the percentage then follows
  // the stored value, not the pointer's 0.254.
  t.w->press(20 + 50.8f, 20);
  EXPECT_EQ(t.value(0), 25);
  EXPECT_EQ(t.percentage(0), 0.25f);
  EXPECT_EQ(t.events, (Events{{0, 25.0f}}));
  t.w->release(20 + 50.8f, 20);
  t.w->press(5, 20);
  EXPECT_EQ(t.value(0), 0) << "left of the track";
  t.w->release(5, 20);
  t.w->press(235, 20);
  EXPECT_EQ(t.value(0), 100) << "right of the track";
  EXPECT_EQ(t.events.size(), 3u);
}

TEST(SliderWindow, StepsOfAHalfOnZeroToOneStoreOnlyWholeSteps) {
  Sliders t(1, [](SliderState& s) {
    (void)set_range(s, 0, 1);
    (void)set_step(s, 0.5f);
  });
  // These x give the fractions 0.05, 0.2, 0.25, 0.5, 0.7, 0.755 and 0.975, so only 120 falls on a
  // step by itself.
  for (float x : {30.0f, 60.0f, 70.0f, 120.0f, 160.0f, 171.0f, 215.0f}) {
    t.w->press(x, 20);
    t.w->release(x, 20);
  }
  // The loop would also pass with no events, so the check after it demands that the middle step
  // turned up.
  for (const auto& [ix, v] : t.events) EXPECT_TRUE(v == 0.0f || v == 0.5f || v == 1.0f) << v;
  EXPECT_THAT(t.events, ::testing::Contains(std::pair<std::size_t, float>{0, 0.5f}));
}

TEST(SliderWindow, ThreeThumbMovesEmitThreeValuesInOrder) {
  Sliders t(1);
  t.w->press(20, 20);  // on the thumb at 0
  t.w->move(25, 20);   // the drag starts
  // Drops whatever the press and the first move emitted, leaving only the three moves below to
  // count.
  t.events.clear();
  for (float x : {70.0f, 120.0f, 170.0f}) t.w->move(x, 20);
  t.w->release(170, 20);
  EXPECT_EQ(t.events, (Events{{0, 25.0f}, {0, 50.0f}, {0, 75.0f}}));
  EXPECT_EQ(t.value(0), 75);
}

TEST(SliderWindow, AThumbDraggedOverAnotherSliderMovesOnlyItsOwn) {
  Sliders t(2);
  t.w->press(20, 20);  // slider 0's thumb
  t.w->move(25, 25);
  t.events.clear();
  // Slider 1 fills y = 40 to 80, yet x alone decides the value: (120 - 20) / 200 gives slider 0
  // its 50.
  t.w->move(120, 60);  // over slider 1
  t.w->move(170, 62);
  t.w->release(170, 62);
  EXPECT_EQ(t.events, (Events{{0, 50.0f}, {0, 75.0f}}));
  EXPECT_EQ(t.value(1), 0);
}

TEST(SliderWindow, ADisabledSliderIgnoresPressesAndThumbDragsButKeepsItsOwnersValue) {
  Sliders t(1, [](SliderState& s) {
    // Disabled comes first, so the set_value after it also shows that the owner can still change
    // the value.
    s.disabled = true;
    (void)set_value(s, 50);
  });
  t.w->press(70, 20);
  t.w->release(70, 20);
  t.w->press(120, 20);  // on the thumb at 50
  t.w->move(125, 20);
  t.w->move(170, 20);
  t.w->release(170, 20);
  EXPECT_TRUE(t.events.empty());
  EXPECT_EQ(t.value(0), 50);
  EXPECT_TRUE(zazi::test::near(t.w->rgb_at(120, 20), zazi::test::kBlueRgb)) << "the thumb still shows the value";
}

}  // namespace
}  // namespace headless
