#pragma once
// radix_themes::Slider: an entity over the headless slider that writes the theme's four looks into
// its state on every render — a thin rounded track on a neutral tint, the range in the colour's
// track colour, a white round thumb with a hairline — and shows it. One size; no other options.
#include "headless/components/slider/slider.h"
#include "radix_themes/theme.h"
#include "xstd/type_name.h"

namespace radix_themes {

struct SliderStyles {
  zazi::StyleRefinement root, range, thumb, track;
};
// From the state's axis, inversion, colour and role, and its range length in the last frame.
SliderStyles slider_styles(const headless::SliderState& state, const Theme& theme);

struct Slider {
  zazi::SharedCell<headless::SliderState> state;
  zazi::Entity<headless::Slider> slider;

  static zazi::Entity<Slider> create(zazi::App& app, zazi::Entity<headless::Slider> slider);
  zazi::AnyElement render(zazi::Window& window, zazi::Context<Slider>& cx);
};

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::Slider, "radix_themes::components::slider::slider::Slider");
