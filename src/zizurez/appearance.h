#pragma once
// The two-valued appearance derived from a window's reported appearance, the three-valued theme mode
// of the theme-mode select, and the placement of a new window centred on a display.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "geometry/geometry.h"

namespace zizurez {

enum class Appearance : std::uint8_t { Light = 0, Dark = 1 };
enum class ThemeMode : std::uint8_t { Light = 0, Dark = 1, System = 2 };

// Debug form: "Light", "Dark".
constexpr std::string_view debug_name(Appearance a) { return a == Appearance::Dark ? "Dark" : "Light"; }
// Display form, the labels of the theme-mode select: "Light", "Dark", "System".
constexpr std::string_view display_name(ThemeMode m) {
  switch (m) {
    case ThemeMode::Dark:
      return "Dark";
    case ThemeMode::System:
      return "System";
    case ThemeMode::Light:
    default:
      return "Light";
  }
}

inline std::ostream& operator<<(std::ostream& os, Appearance a) { return os << debug_name(a); }
inline std::ostream& operator<<(std::ostream& os, ThemeMode m) { return os << display_name(m); }

// The code a window reports: greater than 1 is dark.
constexpr Appearance appearance_from_window(std::uint8_t code) { return code > 1 ? Appearance::Dark : Appearance::Light; }

// What the platform layer reports of a display.
struct DisplayInfo {
  geometry::Bounds<geometry::Pixels> bounds;
};

// The windowed bounds of the given size centred on the display, or at (0, 0) without one; the size is
// never clamped to the display. The caller wraps it in its windowed window-bounds variant.
constexpr geometry::Bounds<geometry::Pixels> centered_window_bounds(const std::optional<DisplayInfo>& display,
                                                                    geometry::Pixels width, geometry::Pixels height) {
  geometry::Point<geometry::Pixels> origin{};
  if (display) {
    const auto& b = display->bounds;
    origin.x = b.origin.x + b.size.width.half() - width.half();
    origin.y = b.origin.y + b.size.height.half() - height.half();
  }
  return {origin, {width, height}};
}

}  // namespace zizurez
