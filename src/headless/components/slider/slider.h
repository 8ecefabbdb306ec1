#pragma once
// Slider: an unstyled value slider — a track, a filled range and a draggable Thumb, horizontal or
// vertical, between a minimum and a maximum in whole steps. A left press on the slider moves the
// value to the pointer and so does every move of a thumb drag; each change is emitted as a
// SliderEvent and redraws the slider. Every look comes from the four refinements in its state,
// which a themed wrapper fills; the state lives in one shared cell that the wrapper holds too.
//
//   auto slider = headless::new_slider(app);
//   headless::slider_state_mut(slider.read(app))->thumb_style.background = ...;
//   auto set = headless::set_range(*headless::slider_state_mut(slider.read(app)), 0, 2);
//   cx.subscribe(slider, [](Owner& o, auto, const headless::SliderEvent& e, auto&) { o.value = e.value; });
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <tl/expected.hpp>

#include "headless/axis.h"
#include "headless/events.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/elements/div.h"
#include "zazi/future/error.h"

namespace headless {

struct SliderState {
  zazi::StyleRefinement style;        // the slider's body
  zazi::StyleRefinement track_style;  // the "SliderTrack" element
  zazi::StyleRefinement range_style;  // the filled range
  zazi::StyleRefinement thumb_style;  // merged into the Thumb before every render
  geometry::Bounds<geometry::Pixels> track_bounds;  // as laid out in the last frame
  // Edits `style` itself at the start of every render; must not touch the slider.
  std::shared_ptr<std::function<void(zazi::StyleRefinement&)>> style_fn;
  float min = 0.0f;
  float max = 100.0f;
  float step = 1.0f;
  float value = 0.0f;
  float percentage = 0.0f;  // (value − min) / (max − min)
  bool disabled = false;    // no press and no thumb drag
  Axis orientation = Axis::Horizontal;
  // Reverses the pointer's fraction: max at the left of a horizontal track, min at the top of a
  // vertical one (which otherwise has max at the top).
  bool inverted = false;
  // Read only by the themed slider, to choose the range colour.
  std::uint8_t theme_color_kind = 2;
  std::uint8_t theme_color = 26;
};

struct Thumb;

struct Slider {
  zazi::SharedCell<SliderState> state;
  zazi::Entity<Thumb> thumb;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<Slider>& cx);
};

// The thumb holds its slider weakly: the slider holds the thumb.
struct Thumb {
  zazi::StyleRefinement style;
  zazi::WeakEntity<Slider> slider;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<Thumb>& cx);
};

// The value of a thumb drag: the slider whose thumb is dragged. Its view, drawn under the pointer,
// draws nothing.
struct ThumbDrag {
  zazi::EntityId slider_id;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<ThumbDrag>& cx);
};

zazi::Entity<Slider> new_slider(zazi::App& app);

inline xstd::RefMut<SliderState> slider_state_mut(const Slider& slider) { return slider.state->borrow_mut(); }

// The owner's setters. Each refuses what the slider cannot show ("slider range is empty: min must
// be less than max", "slider step must be greater than 0", "slider value must be finite") and then
// changes nothing; a new range or value keeps the value inside [min, max]. None notifies: the
// owner's own render shows the change.
tl::expected<void, zazi::Error> set_range(SliderState& state, float min, float max);
tl::expected<void, zazi::Error> set_step(SliderState& state, float step);
tl::expected<void, zazi::Error> set_value(SliderState& state, float value);

// The value under a pointer position, mapped against the track of the last frame along the
// slider's axis, stepped (halves away from zero) and clamped; stores value and percentage. A track
// of no length, a step that is not positive and finite, or bounds that are not finite and ordered
// leave the state as it was and answer nothing. min > max is a broken invariant (fatal).
std::optional<float> slider_value_at(SliderState& state, geometry::Point<geometry::Pixels> pointer);

// slider_value_at inside an update of the slider: a new value is emitted and the slider notified.
void slider_value_from_pointer(const Slider& slider, geometry::Point<geometry::Pixels> pointer,
                               zazi::Context<Slider>& cx);

// Where the thumb sits on a track of `track_length` at `percentage`: horizontal left = offset and
// top −5 (inverted: right = offset, bottom −5) with a −8 margin on that side; vertical with the
// maximum at the top, top = (1 − percentage) × length, left −5, margin-top −8, mirrored when
// inverted.
void place_thumb(zazi::StyleRefinement& style, bool inverted, Axis axis, float percentage, float track_length);

// Percentage × the track's length along the slider's axis: the filled range's length.
float slider_range_length(const SliderState& state);

// The thumb's tooltip text: the value's shortest round-trip form, no fraction when whole ("1",
// "0.25", "-3.5").
std::string slider_value_text(float value);

}  // namespace headless

XSTD_TYPE_NAME(headless::Slider, "headless::components::slider::slider::slider::Slider");
XSTD_TYPE_NAME(headless::Thumb, "headless::components::slider::thumb::Thumb");
XSTD_TYPE_NAME(headless::ThumbDrag, "headless::components::slider::thumb_drag::ThumbDrag");
