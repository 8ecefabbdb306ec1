// The checkbox on the headless window: clicks move its state, each state shows its style in the
// next frame, the indicator fades in, disabled boxes ignore clicks, and the state is found by the
// checkbox's element id.
#include <gmock/gmock.h>

#include <memory>

#include "headless/components/checkbox/checkbox.h"
#include "zazi/app/test_app.h"
#include "zazi/elements/component.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/elements/uniform_list.h"

namespace headless {
namespace {

using namespace std::chrono_literals;
using zazi::test::box;
using zazi::test::HeadlessElementWindow;
using zazi::test::near;

// Lightness 0.5 of 255 is 127.5, which is where the 128 in each channel of kGreyRgb comes from.
const zazi::Hsla kGrey{0.0f, 0.0f, 0.5f, 1.0f};
const zazi::Hsla kWhite{0.0f, 0.0f, 1.0f, 1.0f};
const zazi::test::Rgb kGreyRgb{128, 128, 128};

// Sets the background alone, so merging it over the base style keeps the 40 px size.
zazi::StyleRefinement filled(zazi::Hsla color) {
  zazi::StyleRefinement s;
  s.background = zazi::Fill(color);
  return s;
}

// A 40 × 40 box at the window's top left: red unchecked, yellow indeterminate, green checked, grey
// disabled; the indicator is a 10 × 10 blue square in its corner.
struct Options {
  CheckboxCheck default_check = CheckboxCheck::Unchecked;
  bool disabled = false;
  std::shared_ptr<CheckboxClick> on_click;
  // Resetting this makes the checkbox fall back to the integer id 0.
  std::optional<zazi::ElementId> id = zazi::ElementId("box");
};

Options starting(CheckboxCheck check, bool disabled = false) {
  Options o;
  o.default_check = check;
  o.disabled = disabled;
  return o;
}

// The white of the base style is covered by whichever state style applies, so a white pixel would
// mean that none was merged.
Checkbox make(const Options& setup) {
  Checkbox c;
  c.interactivity.element_id = setup.id;
  box(c.style, 40, 40, kWhite);
  c.unchecked_style = filled(zazi::test::kRed);
  c.indeterminate_style = filled(zazi::test::kYellow);
  c.checked_style = filled(zazi::test::kGreen);
  c.disabled_style = filled(kGrey);
  c.disabled = setup.disabled;
  c.default_check = setup.default_check;
  c.on_click = setup.on_click;
  // The pixel (5, 5) lies inside this square and (30, 30) outside it, so the tests read the
  // indicator at the first and the box's own background at the second.
  c.children.push_back(zazi::into_element(zazi::div().style([](zazi::StyleRefinement& s) {
    box(s, 10, 10, zazi::test::kBlue);
  })));
  return c;
}

// The options are captured by value because the builder runs again for later frames, after this
// function has returned; each run makes a new Checkbox, so a state that lasts must come from the
// window.
HeadlessElementWindow window_with(Options setup) {
  return HeadlessElementWindow(
      [setup](zazi::Window&, zazi::App&) { return zazi::component(make(setup)); }, 100, 60);
}

// Both events fall on one point inside the box but clear of the indicator.
void click(HeadlessElementWindow& w) {
  w.press(30, 30);
  w.release(30, 30);
}

TEST(Checkbox, ClicksFromIndeterminateGiveCheckedUncheckedChecked) {
  HeadlessElementWindow w = window_with(starting(CheckboxCheck::Indeterminate));
  EXPECT_TRUE(near(w.rgb_at(30, 30), zazi::test::kYellowRgb)) << w.rgb_at(30, 30);
  EXPECT_TRUE(near(w.rgb_at(5, 5), zazi::test::kYellowRgb)) << "no indicator while indeterminate";
  // Indeterminate steps to Checked, then the two remaining states alternate.
  const zazi::test::Rgb after[] = {zazi::test::kGreenRgb, zazi::test::kRedRgb, zazi::test::kGreenRgb};
  for (const auto& color : after) {
    click(w);
    EXPECT_TRUE(near(w.rgb_at(30, 30), color)) << "drawn in the frame after the click: " << w.rgb_at(30, 30);
  }
}

TEST(Checkbox, TheIndicatorFadesInOverOneHundredAndFiftyMillisecondsEachTimeTheBoxIsChecked) {
  HeadlessElementWindow w = window_with({});
  click(w);
  // The clock has not moved since the click, so progress is 0 and the box's green shows through
  // the indicator.
  EXPECT_TRUE(near(w.rgb_at(5, 5), zazi::test::kGreenRgb)) << "opacity 0 at the start: " << w.rgb_at(5, 5);
  // 75 of 150 ms gives an opacity of 0.5: blue over green mixes to about (0, 128, 128), with a
  // tolerance of 8 per channel.
  w.app.t.advance_clock(75ms);
  w.frame();
  const zazi::test::Rgb half = w.rgb_at(5, 5);
  EXPECT_TRUE(near(half, {0, 128, 128}, 8)) << "half way: " << half;
  // 175 ms in total, past the end of the fade, so the indicator is fully opaque.
  w.app.t.advance_clock(100ms);
  w.frame();
  EXPECT_TRUE(near(w.rgb_at(5, 5), zazi::test::kBlueRgb)) << w.rgb_at(5, 5);
  // The first click unchecks the box and drops the animated element; the second adds it again, and
  // its fade has to begin anew.
  click(w);
  click(w);
  EXPECT_TRUE(near(w.rgb_at(5, 5), zazi::test::kGreenRgb)) << "checked again, it starts from 0: " << w.rgb_at(5, 5);
}

TEST(Checkbox, ANextStateCallbackDecidesEveryClick) {
  int calls = 0;
  Options setup;
  // Captures the counter by reference, which holds because the counter is declared before the
  // window and so outlives it.
  setup.on_click = std::make_shared<CheckboxClick>([&](CheckboxCheck, zazi::Window&, zazi::App&) {
    ++calls;
    return CheckboxCheck::Indeterminate;
  });
  HeadlessElementWindow w = window_with(setup);
  for (int i = 0; i < 3; ++i) {
    // From the second click on, the returned state equals the stored one and nothing is notified,
    // yet the callback still runs, which is why the count reaches 3.
    click(w);
    EXPECT_TRUE(near(w.rgb_at(30, 30), zazi::test::kYellowRgb)) << w.rgb_at(30, 30);
  }
  EXPECT_EQ(calls, 3);
}

TEST(Checkbox, ADisabledBoxIgnoresClicksAndItsStateStyleWinsOverTheDisabledOne) {
  HeadlessElementWindow disabled = window_with(starting(CheckboxCheck::Unchecked, true));
  // The unchecked style is merged after the disabled one.
  EXPECT_TRUE(near(disabled.rgb_at(30, 30), zazi::test::kRedRgb)) << disabled.rgb_at(30, 30);
  // A click that got through would turn the box Checked and so green.
  click(disabled);
  EXPECT_TRUE(near(disabled.rgb_at(30, 30), zazi::test::kRedRgb)) << disabled.rgb_at(30, 30);

  Options grey;
  grey.disabled = true;
  grey.default_check = CheckboxCheck::Checked;
  HeadlessElementWindow checked = HeadlessElementWindow(
      [grey](zazi::Window&, zazi::App&) {
        Checkbox c = make(grey);
        // Without a checked style nothing is merged over the disabled one, so its grey stays
        // visible.
        c.checked_style.reset();
        return zazi::component(std::move(c));
      },
      100, 60);
  EXPECT_TRUE(near(checked.rgb_at(30, 30), kGreyRgb)) << checked.rgb_at(30, 30);
  // Had the click stepped the state to Unchecked, the unchecked style would paint the box red.
  click(checked);
  EXPECT_TRUE(near(checked.rgb_at(30, 30), kGreyRgb)) << checked.rgb_at(30, 30);
}

TEST(Checkbox, TheStateStaysWithTheElementIdAcrossFrames) {
  // The builder reads this by reference, so changing it later moves the box in the next frame
  // drawn.
  bool first = true;
  HeadlessElementWindow w(
      [&](zazi::Window&, zazi::App&) {
        // The box moves 50 px to the right after the first frames; its state goes with its id.
        return zazi::into_element(zazi::div()
                                      .style([&](zazi::StyleRefinement& s) {
                                        s.display = zazi::Display::Flex;
                                        if (!first) s.padding.left = zazi::DefiniteLength(geometry::Pixels(50));
                                      })
                                      .child(zazi::component(make(Options{}))));
      },
      100, 60);
  // Must come before the move: the click at x = 30 hits the box while it spans 0 to 40.
  click(w);
  first = false;
  // Changing a local variable notifies no entity, so the window has to be told to draw again.
  w.with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  w.frame();
  // The box now spans x = 50 to 90, so 80 is inside it; green shows that the Checked state came
  // along.
  EXPECT_TRUE(near(w.rgb_at(80, 30), zazi::test::kGreenRgb)) << w.rgb_at(80, 30);
}

// An entity cannot be read while its own update runs. A next-state callback avoids this because
// set_checkbox_check is entered after the callback has returned.
TEST(CheckboxDeathTest, ReadingTheStateInsideItsOwnUpdateStops) {
  zazi::TestApp t;
  auto check = t.update([](zazi::App& app) { return new_checkbox_check_entity(app, CheckboxCheck::Checked); });
  EXPECT_DEATH(t.update([&](zazi::App& app) {
    check.update(app, [&](CheckboxCheck&, auto&) { (void)check.read(app); });
  }),
               "cannot read headless::components::checkbox::xenum::checkbox_check::CheckboxCheck while it is already being updated");
}

// A list measures a row at request_layout and again at prepaint before it draws the visible
// rows: the box of the first row is claimed more than once in a frame, as one component.
TEST(Checkbox, ABoxInAMeasuredListRowIsOneComponentAndKeepsItsState) {
  // Each sizing behavior gets a window of its own, so the second pass starts again from an
  // unchecked box.
  for (zazi::ListSizingBehavior sizing : {zazi::ListSizingBehavior::Infer, zazi::ListSizingBehavior::Auto}) {
    HeadlessElementWindow w(
        [sizing](zazi::Window&, zazi::App&) {
          zazi::UniformList list = zazi::uniform_list(
              zazi::ElementId("rows"), 3, [](std::size_t start, std::size_t end, zazi::Window&, zazi::App&) {
                std::vector<zazi::AnyElement> rows;
                for (std::size_t i = start; i < end; ++i) {
                  // Every checkbox here has the id "box"; the row's index as the id of the
                  // surrounding div is what tells their states apart.
                  rows.push_back(zazi::into_element(
                      zazi::div().with_id(zazi::ElementId(static_cast<std::uint64_t>(i))).child(zazi::component(make(Options{})))));
                }
                return rows;
              });
          list = std::move(list).with_sizing_behavior(sizing).style([](zazi::StyleRefinement& s) {
            s.size.width = geometry::Length(geometry::Pixels(100));
            s.size.height = geometry::Length(geometry::Pixels(60));
          });
          return zazi::into_element(std::move(list));
        },
        100, 60);
    EXPECT_TRUE(near(w.rgb_at(30, 30), zazi::test::kRedRgb)) << w.rgb_at(30, 30);
    // The click lands in the first row, the one that is also measured. Green afterwards shows that
    // measuring and drawing used the same state.
    click(w);
    EXPECT_TRUE(near(w.rgb_at(30, 30), zazi::test::kGreenRgb)) << w.rgb_at(30, 30);
  }
}

#ifndef NDEBUG
// Both boxes lack an id, so both fall back to the integer 0 under the same parent and ask for one
// key. The test is built only when NDEBUG is not defined.
TEST(CheckboxDeathTest, TwoCheckboxesWithoutIdsInOneFrameShareAKeyAndStop) {
  EXPECT_DEATH(
      {
        HeadlessElementWindow w(
            [](zazi::Window&, zazi::App&) {
              Options no_id;
              no_id.id.reset();
              return zazi::into_element(
                  zazi::div().child(zazi::component(make(no_id))).child(zazi::component(make(no_id))));
            },
            100, 60);
      },
      "two components keep one headless::components::checkbox::xenum::checkbox_check::CheckboxCheck under one key");
}
#endif

}  // namespace
}  // namespace headless
