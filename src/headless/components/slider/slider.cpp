/*
 * Turns pointer positions into slider values, and values into places on the track. A position
 * becomes a distance along the last laid-out track, then a fraction, a raw value and at last a
 * stepped, clamped one, which store writes together with its percentage. set_range and set_value
 * go through the same store once both bounds are finite, so the two fields change together.
 * Rendering reads the percentage back to place the thumb.
 */
#include "headless/components/slider/slider.h"

#include <cmath>
#include <utility>

#include "xlog/log.h"
#include "xstd/fatal.h"
#include "xstd/float_text.h"
#include "xstd/str.h"

namespace headless {

using geometry::Pixels;

namespace {

constexpr std::string_view kSliderLike = "headless::components::slider::slider::slider_like";

// A NaN fails both comparisons and comes back unchanged.
float clamp_value(float v, float min, float max) {
  if (v < min) return min;
  if (v > max) return max;
  return v;
}

// The value's place in the range; the range is never empty here.
void store(SliderState& s, float value) {
  // Rounding -0.3 in steps of 1 gives -0, which compares equal to 0 and is replaced here.
  s.value = value == 0.0f ? 0.0f : value;  // no negative zero
  s.percentage = (clamp_value(s.value, s.min, s.max) - s.min) / (s.max - s.min);
}

}  // namespace

zazi::Entity<Slider> new_slider(zazi::App& app) {
  return app.new_entity<Slider>([](zazi::Context<Slider>& cx) {
    // The thumb needs the slider's handle and the slider needs a finished thumb, so the thumb is
    // made inside the slider's own builder.
    zazi::WeakEntity<Slider> self = cx.weak_entity();
    zazi::Entity<Thumb> thumb = cx.new_entity<Thumb>([&](zazi::Context<Thumb>&) { return Thumb{{}, self}; });
    return Slider{zazi::new_cell<SliderState>(), std::move(thumb)};
  });
}

tl::expected<void, zazi::Error> set_range(SliderState& s, float min, float max) {
  // Negated so that a NaN bound is refused too.
  if (!(min < max)) return tl::unexpected(zazi::Error("slider range is empty: min must be less than max"));
  s.min = min;
  s.max = max;
  // An infinite bound is accepted, but value and percentage then stay as they were, since no
  // fraction of an endless range can be computed.
  if (std::isfinite(min) && std::isfinite(max)) store(s, clamp_value(s.value, min, max));
  return {};
}

tl::expected<void, zazi::Error> set_step(SliderState& s, float step) {
  if (!(step > 0.0f) || !std::isfinite(step)) return tl::unexpected(zazi::Error("slider step must be greater than 0"));
  s.step = step;
  return {};
}

tl::expected<void, zazi::Error> set_value(SliderState& s, float value) {
  if (!std::isfinite(value)) return tl::unexpected(zazi::Error("slider value must be finite"));
  if (!(s.min < s.max) || !std::isfinite(s.min) || !std::isfinite(s.max)) {
    // Kept unclamped with the old percentage; a later set_range with finite bounds clamps it and
    // fills in the percentage.
    s.value = value;  // nothing to place it in yet
    return {};
  }
  store(s, clamp_value(value, s.min, s.max));
  return {};
}

std::optional<float> slider_value_at(SliderState& s, geometry::Point<Pixels> pointer) {
  const bool horizontal = s.orientation == Axis::Horizontal;
  const float origin = horizontal ? s.track_bounds.origin.x.value : s.track_bounds.origin.y.value;
  const float length = horizontal ? s.track_bounds.size.width.value : s.track_bounds.size.height.value;
  // Comes before the fatal check, so an infinite minimum above a finite maximum answers nothing
  // instead of aborting.
  if (!std::isfinite(s.min) || !std::isfinite(s.max)) return std::nullopt;
  if (s.min > s.max) xstd::fatal("assertion failed: min <= max");
  // A track not laid out yet, a step of no size or an empty range have no value to give.
  if (!(length > 0.0f) || !std::isfinite(length) || !(s.step > 0.0f) || !std::isfinite(s.step) || s.min == s.max)
    return std::nullopt;
  // A pointer dragged past either end counts as being at that end.
  const float distance = clamp_value((horizontal ? pointer.x.value : pointer.y.value) - origin, 0.0f, length);
  float fraction = distance / length;
  if (s.inverted) fraction = 1.0f - fraction;
  // Window y grows downwards, so on a vertical track fraction 0 is the maximum: a quarter of the
  // way down 0..100 gives 75.
  const float raw = horizontal ? s.min + (s.max - s.min) * fraction : s.max - (s.max - s.min) * fraction;
  // Multiples of the step are counted from 0, not from min. With 3..100 in steps of 10, a raw 6
  // gives 10, while a raw 4 rounds to 0 and is clamped to 3.
  const float stepped = clamp_value(s.step * std::round(raw / s.step), s.min, s.max);
  store(s, stepped);
  if (xlog::enabled(xlog::Level::Debug, kSliderLike))
    XLOG_DEBUG(kSliderLike, xstd::str("percentage=", xstd::f32_text(fraction), ", value=", xstd::f32_text(s.value)));
  return s.value;
}

void slider_value_from_pointer(const Slider& slider, geometry::Point<Pixels> pointer, zazi::Context<Slider>& cx) {
  // The borrow ends with this statement, so the state is free again when the event goes out. An
  // event is emitted for every mapped position, even if the value is the same as before.
  std::optional<float> value = slider_value_at(*slider.state->borrow_mut(), pointer);
  if (!value) return;
  cx.emit(SliderEvent{*value});
  cx.notify();
}

// Inverting changes the side the offset is measured from, not the offset: 0.25 of a 200 px
// horizontal track is 50 from the left, or 50 from the right. The opposite side is left untouched.
void place_thumb(zazi::StyleRefinement& s, bool inverted, Axis axis, float percentage, float track_length) {
  const geometry::Length across(Pixels(-5.0f));
  const geometry::Length margin(Pixels(-8.0f));
  if (axis == Axis::Horizontal) {
    const geometry::Length offset(Pixels(percentage * track_length));
    if (inverted) {
      s.inset.right = offset;
      s.inset.bottom = across;
      s.margin.right = margin;
    } else {
      s.inset.left = offset;
      s.inset.top = across;
      s.margin.left = margin;
    }
    return;
  }
  // The maximum is at the top: the thumb sits the range's complement down from it.
  const geometry::Length offset(Pixels((1.0f - percentage) * track_length));
  if (inverted) {
    s.inset.bottom = offset;
    s.inset.right = across;
    s.margin.bottom = margin;
  } else {
    s.inset.top = offset;
    s.inset.left = across;
    s.margin.top = margin;
  }
}

float slider_range_length(const SliderState& s) {
  const float length = s.orientation == Axis::Horizontal ? s.track_bounds.size.width.value
                                                          : s.track_bounds.size.height.value;
  return s.percentage * length;
}

std::string slider_value_text(float value) { return xstd::f32_text(value); }

}  // namespace headless
