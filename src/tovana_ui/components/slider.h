#pragma once
// The kit slider: the headless slider drawn by the radix slider, its state shared with both, its
// SliderEvents emitted again from the kit entity. Owners set min, max, step and value through the
// state and subscribe to the kit slider.
#include <optional>

#include "headless/components/slider/slider.h"
#include "radix_themes/components/slider/slider.h"
#include "xstd/type_name.h"

namespace tovana_ui {

struct Slider {
  zazi::SharedCell<headless::SliderState> state;
  zazi::Entity<radix_themes::Slider> themed;
  zazi::Subscription subscription;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<Slider>& cx);
};

zazi::Entity<Slider> new_kit_slider(zazi::App& app);

inline xstd::Ref<headless::SliderState> kit_slider_state(const Slider& s) { return s.state->borrow(); }
inline xstd::RefMut<headless::SliderState> kit_slider_state_mut(const Slider& s) { return s.state->borrow_mut(); }

// The value clamped to [min, max], its percentage, and a redraw. A value that is not a number
// changes nothing; min > max (or either not a number) is fatal: "min > max, or either was NaN.
// min = …, max = …".
void kit_slider_set_value(Slider& slider, float value, zazi::Context<Slider>& cx);
// percentage := (clamp(value) − min) / (max − min); 0 for an empty range (min == max). No redraw.
void kit_slider_update_percentage(headless::SliderState& state);
// The penalty sliders' set-up: −1 to 1 in steps of 0.1 at the stored value, 0 without one.
void kit_slider_set_up_penalty(headless::SliderState& state, std::optional<float> stored);

zazi::AnyElement kit_slider_render(Slider& slider, zazi::Window& window, zazi::Context<Slider>& cx);

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::Slider, "tovana_ui::components::slider::slider::Slider");
