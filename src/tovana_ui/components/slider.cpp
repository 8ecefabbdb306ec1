/*
 * Builds the kit slider around one shared state cell and keeps the state's percentage in line with
 * its value and range. The headless slider owns the events, which are forwarded to the kit entity,
 * while the radix slider does the drawing. Code that changes value, min or max directly must
 * update the percentage afterwards.
 */
#include "tovana_ui/components/slider.h"

#include <algorithm>
#include <cmath>

#include "tovana_ui/xtheme/theme.h"
#include "xstd/fatal.h"
#include "xstd/float_text.h"

namespace tovana_ui {
namespace {

void check_range(const headless::SliderState& s) {
  // Written as a negation because any comparison with NaN is false, so a NaN bound ends up here
  // too.
  if (!(s.min <= s.max)) {
    xstd::fatal("min > max, or either was NaN. min = " + xstd::f32_text(s.min) + ", max = " + xstd::f32_text(s.max));
  }
}

}  // namespace

zazi::Entity<Slider> new_kit_slider(zazi::App& app) {
  return app.new_entity<Slider>([&](zazi::Context<Slider>& cx) {
    zazi::Entity<headless::Slider> inner = headless::new_slider(app);
    zazi::SharedCell<headless::SliderState> state = app.read_entity(inner).state;
    zazi::Entity<radix_themes::Slider> themed = radix_themes::Slider::create(app, inner);
    zazi::Subscription forward = app.forward_event<headless::SliderEvent>(inner, cx.entity());
    return Slider{std::move(state), std::move(themed), std::move(forward)};
  });
}

void kit_slider_update_percentage(headless::SliderState& s) {
  check_range(s);
  const float range = s.max - s.min;
  // The empty range is split off to avoid 0 / 0. In −1 to 1, a value of 0.5 gives 1.5 / 2 = 0.75.
  s.percentage = range == 0.0f ? 0.0f : (std::clamp(s.value, s.min, s.max) - s.min) / range;
}

void kit_slider_set_value(Slider& slider, float value, zazi::Context<Slider>& cx) {
  {
    auto s = slider.state->borrow_mut();
    check_range(*s);
    if (std::isnan(value)) return;
    s->value = std::clamp(value, s->min, s->max);
    kit_slider_update_percentage(*s);
  }
  // The braces above end the mutable borrow before observers are told.
  cx.notify();
}

// Only the last update counts for the result, since it sees the final range and value: without a
// stored value, (0 + 1) / 2 = 0.5.
void kit_slider_set_up_penalty(headless::SliderState& s, std::optional<float> stored) {
  s.min = -1.0f;
  kit_slider_update_percentage(s);
  s.max = 1.0f;
  kit_slider_update_percentage(s);
  s.step = 0.1f;
  s.value = stored.value_or(0.0f);
  kit_slider_update_percentage(s);
}

zazi::AnyElement kit_slider_render(Slider& slider, zazi::Window&, zazi::Context<Slider>& cx) {
  if (is_shadcn(cx)) fatal_not_yet_implemented();
  return zazi::AnyView::from(slider.themed).into_element();
}

zazi::AnyElement Slider::render(zazi::Window& window, zazi::Context<Slider>& cx) { return kit_slider_render(*this, window, cx); }

}  // namespace tovana_ui
