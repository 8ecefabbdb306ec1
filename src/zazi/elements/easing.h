#pragma once
// Easing curves: maps from an animation's linear progress in [0, 1] to the value it shows.
#include <functional>

namespace zazi {

// A shared easing callable; copies share the callable's captured state.
using Easing = std::function<float(float)>;

inline float linear(float t) noexcept { return t; }

// 1 − cos(t·π/2): starts slowly, reaches full speed at the end.
float ease_in_sine(float t) noexcept;

// The y polynomial of a cubic Bézier from (0, 0) to (1, 1), evaluated at the curve parameter t
// rather than at the x coordinate t: 3·y1·(1 − t)²·t + 3·y2·(1 − t)·t² + t³. The x control points
// are kept with the curve but take no part in the value, which is what the toast and dialog
// animations were tuned against.
struct CubicBezierY {
  float x1 = 0.0f;
  float x2 = 0.0f;
  float y1 = 0.0f;
  float y2 = 0.0f;
  float operator()(float t) const noexcept;
};

// Arguments in the usual (x1, y1, x2, y2) order of a Bézier easing.
CubicBezierY cubic_bezier_y(float x1, float y1, float x2, float y2) noexcept;

}  // namespace zazi
