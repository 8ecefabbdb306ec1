/*
 * Computes the slider's looks from its state and the theme, then hands them to the headless slider
 * through the state cell both share. Each render recomputes all four, so a changed theme, colour
 * or range length shows in the next one.
 */
#include "radix_themes/components/slider/slider.h"

#include "headless/refine.h"
#include "radix_themes/components/xstyle.h"
#include "zazi/window/any_view.h"

namespace radix_themes {

SliderStyles slider_styles(const headless::SliderState& state, const Theme& theme) {
  const auto& space = theme_space_scale(theme, SpacingMode::Theme);
  const std::array<float, 2> k{space[0], space[1]};
  const ThemeColorScale& g = theme_gray_scale(theme.colors);
  const ThemeColorScale& c = component_color_scale(static_cast<RadixColor>(state.theme_color),
                                                   static_cast<ColorRole>(state.theme_color_kind), theme.colors);
  SliderStyles out;
  out.root = headless::refine_slider_body({}, state.orientation, k);
  out.range =
      headless::refine_slider_range({}, state.inverted, state.orientation, headless::slider_range_length(state));
  set_fill(out.range, c.track());
  set_shadows(out.range, {ring(g.alpha(5))});
  out.thumb = headless::refine_slider_thumb({}, k);
  set_fill(out.thumb, color::white());
  set_shadows(out.thumb, {box_shadow(0, 0, 1, theme.colors.black(4), false)});
  out.track = headless::refine_slider_track({}, state.orientation, k);
  set_fill(out.track, g.alpha(3));
  set_shadows(out.track, {ring(g.alpha(5))});
  return out;
}

zazi::Entity<Slider> Slider::create(zazi::App& app, zazi::Entity<headless::Slider> slider) {
  // Read before the handle is moved into the new entity; the wrapper and the headless slider then
  // work on the same cell.
  auto state = app.read_entity(slider).state;
  return app.new_entity<Slider>([&](zazi::Context<Slider>&) { return Slider{std::move(state), std::move(slider)}; });
}

zazi::AnyElement Slider::render(zazi::Window&, zazi::Context<Slider>& cx) {
  // The shared borrow ends with this statement, before the mutable one starts. That one is closed
  // by its block before the slider is turned into an element, so rendering finds the state free.
  SliderStyles styles = slider_styles(*state->borrow(), theme_of(cx));
  {
    auto s = state->borrow_mut();
    s->style = std::move(styles.root);
    s->range_style = std::move(styles.range);
    s->thumb_style = std::move(styles.thumb);
    s->track_style = std::move(styles.track);
  }
  return zazi::AnyView::from(slider).into_element();
}

}  // namespace radix_themes
