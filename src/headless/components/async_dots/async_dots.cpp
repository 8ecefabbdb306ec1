/*
 * Turns the progress of a repeating 1200 ms animation into one of ten glyphs, about 120 ms apiece,
 * and adds that glyph to the animated div as text.
 */
#include "headless/components/async_dots/async_dots.h"

#include <array>
#include <cmath>

namespace headless {

std::string_view async_dots_glyph(float t) {
  static constexpr std::array<std::string_view, 10> kFrames = {
      "\u280B", "\u2819", "\u2839", "\u2838", "\u283C", "\u2834", "\u2826", "\u2827", "\u2807", "\u280F",
  };
  // For t = 0.37 this is floor(3.7) = 3, the fourth glyph; t = 1 gives 10, which wraps to the
  // first. Infinity saturates to 4294967295 and lands on index 5.
  const float scaled = std::floor(10.0f * t);
  // Saturating, as a float-to-unsigned cast should: below zero and NaN are frame 0.
  const unsigned i = !(scaled > 0.0f) ? 0u : scaled >= 4294967295.0f ? 4294967295u : static_cast<unsigned>(scaled);
  return kFrames[i % kFrames.size()];
}

zazi::Div async_dots_frame(zazi::Div div, float t) {
  return std::move(div).child(xstd::SharedString(async_dots_glyph(t)));
}

zazi::AnimableElement<zazi::Div> render_async_dots(zazi::StyleRefinement style) {
  zazi::Div div = zazi::div();
  zazi::refine_style(div.interactivity.base_style, style);
  return zazi::with_animation(std::move(div), zazi::ElementId("AsyncTextDots"),
                              zazi::animation_new().with_duration_ms(1200).with_repeat(),
                              [](zazi::Div d, float t, zazi::Window&, zazi::App&) { return async_dots_frame(std::move(d), t); });
}

}  // namespace headless
