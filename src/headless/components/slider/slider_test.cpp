// The slider's arithmetic: the value under the pointer, the owner's setters, where the thumb sits
// and the tooltip text of a value.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "headless/components/slider/slider.h"
#include "headless/refine.h"
#include "xlog/test_capture.h"

namespace headless {
namespace {

using geometry::Bounds;
using geometry::Length;
using geometry::Pixels;

// Every ordered comparison with NaN is false, which tests the conditions that are written in
// negated form.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A track 200 px long starting at (100, 50): 200 × 10 horizontal, 10 × 200 vertical.
SliderState on_track(Axis axis, float min = 0, float max = 100, float step = 1, bool inverted = false) {
  SliderState s;
  s.orientation = axis;
  s.inverted = inverted;
  s.min = min;
  s.max = max;
  s.step = step;
  // The origin differs between x and y, so reading the wrong axis gives a wrong value.
  s.track_bounds = axis == Axis::Horizontal ? Bounds<Pixels>{{Pixels(100), Pixels(50)}, {Pixels(200), Pixels(10)}}
                                            : Bounds<Pixels>{{Pixels(100), Pixels(50)}, {Pixels(10), Pixels(200)}};
  return s;
}

geometry::Point<Pixels> at(float x, float y) { return {Pixels(x), Pixels(y)}; }

// In the first case the pointer is 50.8 px along 200, a fraction of 0.254 and a raw 25.4, which
// steps to 25. In the half-step case 125 / 200 is 0.625, or 2.5 steps of 0.25, which rounds to 3
// steps and gives 0.75. The percentage is that of the stepped value, not of the pointer.
TEST(SliderValueAt, MapsThePointerAlongTheTrack) {
  struct Case {
    const char* name;
    SliderState state;
    geometry::Point<Pixels> pointer;
    float value;
    float percentage;
  };
  const Case cases[] = {
      {"25.4 % of 0..100", on_track(Axis::Horizontal), at(150.8f, 55), 25, 0.25f},
      {"44 % of 0..100 in steps of 10", on_track(Axis::Horizontal, 0, 100, 10), at(188, 55), 40, 0.4f},
      {"left of the track", on_track(Axis::Horizontal), at(20, 55), 0, 0},
      {"right of the track", on_track(Axis::Horizontal), at(900, 55), 100, 1},
      {"inverted: the left end is max", on_track(Axis::Horizontal, 0, 100, 1, true), at(100, 55), 100, 1},
      {"inverted: 30 % gives 70", on_track(Axis::Horizontal, 0, 100, 1, true), at(160, 55), 70, 0.7f},
      {"vertical: the top is max", on_track(Axis::Vertical), at(105, 50), 100, 1},
      {"vertical: the bottom is min", on_track(Axis::Vertical), at(105, 250), 0, 0},
      {"vertical inverted: the top is min", on_track(Axis::Vertical, 0, 100, 1, true), at(105, 50), 0, 0},
      {"a half step rounds away from zero", on_track(Axis::Horizontal, 0, 1, 0.25f), at(225, 55), 0.75f, 0.75f},
      {"a range below zero", on_track(Axis::Horizontal, -10, 10, 1), at(200, 55), 0, 0.5f},
  };
  // Copied, because slider_value_at writes into the state.
  for (Case c : cases) {
    const std::optional<float> value = slider_value_at(c.state, c.pointer);
    ASSERT_TRUE(value) << c.name;
    EXPECT_FLOAT_EQ(*value, c.value) << c.name;
    EXPECT_FLOAT_EQ(c.state.value, c.value) << c.name;
    EXPECT_FLOAT_EQ(c.state.percentage, c.percentage) << c.name;
    // Needs its own check, since -0 compares equal to 0 above.
    EXPECT_FALSE(std::signbit(c.state.value)) << c.name << ": zero is stored positive";
  }
}

TEST(SliderValueAt, StepsOfAHalfOnZeroToOneStoreOnlyZeroHalfAndOne) {
  SliderState s = on_track(Axis::Horizontal, 0, 1, 0.5f);
  // Runs from 10 px before the track to 10 px past it. The value changes at x = 150 and x = 250,
  // where the pointer is exactly half a step along and rounds up. Halves are exact in binary, so
  // the plain comparisons below are valid.
  for (float x = 90; x <= 310; x += 0.5f) {
    slider_value_at(s, at(x, 55));
    EXPECT_TRUE(s.value == 0.0f || s.value == 0.5f || s.value == 1.0f) << "at x = " << x << ": " << s.value;
  }
}

// Each case starts from a good state and spoils one thing, so the refusal can only come from that.
TEST(SliderValueAt, WhatCannotBeMappedLeavesTheStateAsItWas) {
  struct Case {
    const char* name;
    void (*spoil)(SliderState&);
  };
  const Case cases[] = {
      {"a track not laid out", [](SliderState& s) { s.track_bounds = {}; }},
      {"a step of 0", [](SliderState& s) { s.step = 0; }},
      {"a negative step", [](SliderState& s) { s.step = -1; }},
      {"a step that is not a number", [](SliderState& s) { s.step = kNaN; }},
      {"an infinite maximum", [](SliderState& s) { s.max = kInf; }},
      {"a minimum that is not a number", [](SliderState& s) { s.min = kNaN; }},
      {"an empty range", [](SliderState& s) { s.max = s.min; }},
  };
  for (const Case& c : cases) {
    SliderState s = on_track(Axis::Horizontal);
    // The pointer at 150 would give 25 and 0.25 on the unspoilt track, so an unwanted write could
    // not pass for these values.
    s.value = 42;
    s.percentage = 0.42f;
    c.spoil(s);
    EXPECT_EQ(slider_value_at(s, at(150, 55)), std::nullopt) << c.name;
    EXPECT_EQ(s.value, 42) << c.name;
    EXPECT_EQ(s.percentage, 0.42f) << c.name;
  }
}

TEST(SliderValueAtDeathTest, AMinimumAboveTheMaximumIsABrokenInvariant) {
  // Both bounds are finite, so the call gets past the finiteness check and reaches the fatal one.
  // The helper writes the fields directly, as set_range would refuse them.
  SliderState s = on_track(Axis::Horizontal, 10, 0);
  EXPECT_DEATH(slider_value_at(s, at(150, 55)), "assertion failed: min <= max");
}

TEST(SliderValueAt, LogsTheFractionBeforeSteppingAndTheValue) {
  // Must exist before the call whose messages it collects.
  xlog::testing::LogCapture log("headless=debug");
  SliderState s = on_track(Axis::Horizontal, 0, 100, 10);
  slider_value_at(s, at(188, 55));
  // 88 px of 200 is 0.44; the value is 40, so the percentage kept in the state is 0.4 and not the
  // logged one.
  EXPECT_THAT(log.messages("DEBUG"), ::testing::ElementsAre("percentage=0.44, value=40"));
}

// The refusals come first, on a default state, and must leave it whole. The accepted calls after
// them build on each other, so their order matters.
TEST(SliderSetters, RefuseWhatTheSliderCannotShowAndKeepTheValueInRange) {
  SliderState s;
  EXPECT_EQ(set_range(s, 5, 5).error().message(), "slider range is empty: min must be less than max");
  EXPECT_EQ(set_range(s, 10, 0).error().message(), "slider range is empty: min must be less than max");
  EXPECT_FALSE(set_range(s, kNaN, 1));
  EXPECT_EQ(set_step(s, 0).error().message(), "slider step must be greater than 0");
  EXPECT_FALSE(set_step(s, -0.5f));
  EXPECT_FALSE(set_step(s, kNaN));
  EXPECT_EQ(set_value(s, kNaN).error().message(), "slider value must be finite");
  EXPECT_FALSE(set_value(s, kInf));
  // These are the defaults, which shows that no refused call wrote a part of its input.
  EXPECT_EQ(s.min, 0);
  EXPECT_EQ(s.max, 100);
  EXPECT_EQ(s.step, 1);
  EXPECT_EQ(s.value, 0);

  // The default range is 0..100, so 150 ends at the maximum.
  ASSERT_TRUE(set_value(s, 150));
  EXPECT_EQ(s.value, 100) << "an owner's value is clamped";
  EXPECT_EQ(s.percentage, 1);
  // Shrinking the range pulls the value of 100 down to the new maximum of 2.
  ASSERT_TRUE(set_range(s, 0, 2));
  EXPECT_EQ(s.value, 2);
  EXPECT_EQ(s.percentage, 1);
  ASSERT_TRUE(set_value(s, 0.5f));
  // 0.5 of 0..2 is a quarter, computed against the new range.
  EXPECT_EQ(s.percentage, 0.25f);
  // Only the step is stored; the value isn't rounded to it until the pointer next moves the
  // slider.
  ASSERT_TRUE(set_step(s, 0.1f));
  EXPECT_EQ(s.step, 0.1f);
}

TEST(PlaceThumb, SitsAtThePercentageOfA200PixelTrack) {
  struct Case {
    const char* name;
    Axis axis;
    bool inverted;
    float percentage;
    // An empty entry means the side must stay unset, so each case also checks the sides
    // place_thumb should not touch.
    std::optional<Length> left, right, top, bottom;
    std::optional<Length> margin_left, margin_right, margin_top, margin_bottom;
  };
  // For the vertical case at 0.25 the offset is (1 - 0.25) × 200 = 150, measured from the top, or
  // from the bottom when inverted.
  const Length p0(Pixels(0)), p5(Pixels(-5)), p8(Pixels(-8)), p100(Pixels(100)), p150(Pixels(150)), p50(Pixels(50));
  const Case cases[] = {
      {"horizontal at 0", Axis::Horizontal, false, 0, p0, {}, p5, {}, p8, {}, {}, {}},
      {"horizontal at 50", Axis::Horizontal, false, 0.5f, p100, {}, p5, {}, p8, {}, {}, {}},
      {"horizontal inverted at 50", Axis::Horizontal, true, 0.5f, {}, p100, {}, p5, {}, p8, {}, {}},
      {"vertical at 25: the maximum is at the top", Axis::Vertical, false, 0.25f, p5, {}, p150, {}, {}, {}, p8, {}},
      {"vertical inverted at 25", Axis::Vertical, true, 0.25f, {}, p5, {}, p150, {}, {}, {}, p8},
      {"vertical at 75", Axis::Vertical, false, 0.75f, p5, {}, p50, {}, {}, {}, p8, {}},
  };
  for (const Case& c : cases) {
    // A fresh refinement for each case, so no side set by an earlier one remains.
    zazi::StyleRefinement s;
    place_thumb(s, c.inverted, c.axis, c.percentage, 200);
    EXPECT_EQ(s.inset.left, c.left) << c.name;
    EXPECT_EQ(s.inset.right, c.right) << c.name;
    EXPECT_EQ(s.inset.top, c.top) << c.name;
    EXPECT_EQ(s.inset.bottom, c.bottom) << c.name;
    EXPECT_EQ(s.margin.left, c.margin_left) << c.name;
    EXPECT_EQ(s.margin.right, c.margin_right) << c.name;
    EXPECT_EQ(s.margin.top, c.margin_top) << c.name;
    EXPECT_EQ(s.margin.bottom, c.margin_bottom) << c.name;
  }
}

TEST(SliderRange, IsThePercentageOfTheTrackAndGrowsFromTheMinimumsEnd) {
  SliderState s = on_track(Axis::Horizontal);
  s.percentage = 0.25f;
  EXPECT_EQ(slider_range_length(s), 50.0f);
  // The length from the state becomes the width, and the range is pinned to the side where the
  // minimum lies.
  zazi::StyleRefinement range = refine_slider_range({}, false, Axis::Horizontal, slider_range_length(s));
  EXPECT_EQ(range.size.width, Length(Pixels(50)));
  EXPECT_EQ(range.size.height, geometry::fraction_length(1));
  EXPECT_EQ(range.inset.left, Length(Pixels(0)));
  // With both sides pinned, the length would no longer be the only thing that decides the far end.
  EXPECT_EQ(range.inset.right, std::nullopt);
  // The length is given directly from here on, as only the pinned side is being tested.
  range = refine_slider_range({}, true, Axis::Horizontal, 50);
  EXPECT_EQ(range.inset.right, Length(Pixels(0)));
  EXPECT_EQ(range.inset.left, std::nullopt);

  s = on_track(Axis::Vertical);
  // At the minimum the filled range has no length, whatever the track's.
  s.percentage = 0;
  EXPECT_EQ(slider_range_length(s), 0.0f);
  range = refine_slider_range({}, false, Axis::Vertical, 60);
  EXPECT_EQ(range.size.height, Length(Pixels(60)));
  EXPECT_EQ(range.inset.bottom, Length(Pixels(0))) << "a vertical range grows from the bottom";
  range = refine_slider_range({}, true, Axis::Vertical, 60);
  EXPECT_EQ(range.inset.top, Length(Pixels(0)));
}

TEST(SliderValueText, IsTheShortestFormWithoutAFractionForWholeValues) {
  EXPECT_EQ(slider_value_text(50.0f), "50");
  EXPECT_EQ(slider_value_text(37.0f), "37");
  EXPECT_EQ(slider_value_text(1.0f), "1");
  EXPECT_EQ(slider_value_text(0.25f), "0.25");
  // 0.1 has no exact float, yet the text is the shortest one that reads back as the same float,
  // not its long decimal expansion.
  EXPECT_EQ(slider_value_text(0.1f), "0.1");
  EXPECT_EQ(slider_value_text(-3.5f), "-3.5");
  // A third needs all eight digits to read back as the same float, so the last one is a 2 and not
  // a 3.
  EXPECT_EQ(slider_value_text(100.0f / 3.0f), "33.333332");
}

}  // namespace
}  // namespace headless
