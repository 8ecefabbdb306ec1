#pragma once
// For element tests: mouse and wheel events at a point in window pixels.
#include <optional>

#include "geometry/geometry.h"
#include "zazi/platform/input_event.h"

namespace zazi::test {

inline MouseDownEvent press_at(float x, float y, MouseButton button = MouseButton::Left) {
  MouseDownEvent e;
  e.button = button;
  e.position = {geometry::Pixels(x), geometry::Pixels(y)};
  return e;
}
// A move with `button` held (none: no button).
inline MouseMoveEvent move_to(float x, float y, std::optional<MouseButton> button = std::nullopt) {
  MouseMoveEvent e;
  e.position = {geometry::Pixels(x), geometry::Pixels(y)};
  e.pressed_button = button;
  return e;
}
inline MouseUpEvent release_at(float x, float y, MouseButton button = MouseButton::Left) {
  MouseUpEvent e;
  e.button = button;
  e.position = {geometry::Pixels(x), geometry::Pixels(y)};
  return e;
}
inline ScrollWheelEvent wheel_pixels(float x, float y, float dy) {
  ScrollWheelEvent e;
  e.position = {geometry::Pixels(x), geometry::Pixels(y)};
  e.delta = ScrollDelta{geometry::Point<geometry::Pixels>{geometry::Pixels(0), geometry::Pixels(dy)}};
  return e;
}
inline ScrollWheelEvent wheel_lines(float x, float y, float lines) {
  ScrollWheelEvent e;
  e.position = {geometry::Pixels(x), geometry::Pixels(y)};
  e.delta = ScrollDelta{geometry::Point<float>{0.0f, lines}};
  return e;
}

}  // namespace zazi::test
