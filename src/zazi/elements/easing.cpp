/*
 * Computes easing values directly from t, without clamping it.
 */
#include "zazi/elements/easing.h"

#include <cmath>

namespace zazi {

float ease_in_sine(float t) noexcept {
  constexpr float kPi = 3.1415927f;
  return 1.0f - std::cos(t * kPi / 2.0f);
}

float CubicBezierY::operator()(float t) const noexcept {
  float u = 1.0f - t;
  return 3.0f * y1 * u * u * t + 3.0f * y2 * u * t * t + t * t * t;
}

// CubicBezierY declares both x fields before the y fields, so x2 and y1 trade places.
CubicBezierY cubic_bezier_y(float x1, float y1, float x2, float y2) noexcept {
  return CubicBezierY{x1, x2, y1, y2};
}

}  // namespace zazi
