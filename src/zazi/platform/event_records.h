#pragma once
// Platform records that leave the platform layer: the placement of a window as the application
// stores it, display ids, and the scroll-wheel event with its touch phase, with the forms they take
// in the configuration file and in debug records.
//
//   WindowBounds {"type":"maximized","origin":{"x":100.0,"y":80.0},"size":{"width":900.0,"height":576.0}}
//                debug: Maximized(Bounds { origin: Point { … }, size: Size { … } })
//   DisplayId    JSON integer 0..4294967295; debug: DisplayId(7)
//   TouchPhase   debug: Started | Moved | Ended
//   ScrollWheelEvent debug: ScrollWheelEvent { position: …, delta: …, modifiers: …, touch_phase: … }
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "geometry/geometry.h"
#include "xjson/decode.h"
#include "xjson/json.h"
#include "zazi/app/value_forms.h"

namespace zazi {

struct DisplayId {
  std::uint32_t value = 0;
  friend constexpr auto operator<=>(const DisplayId&, const DisplayId&) = default;
};

std::string debug_string(DisplayId id);
void write_json(xjson::Writer& w, DisplayId id);
tl::expected<DisplayId, xjson::Error> decode_display_id(const xjson::Value& v);

enum class WindowBoundsKind : std::uint8_t { Windowed = 0, Maximized = 1, Fullscreen = 2 };

// For Maximized and Fullscreen the bounds are those the window returns to when restored.
struct WindowBounds {
  WindowBoundsKind kind = WindowBoundsKind::Windowed;
  geometry::Bounds<geometry::Pixels> bounds;

  static constexpr WindowBounds windowed(geometry::Bounds<geometry::Pixels> b) {
    return {WindowBoundsKind::Windowed, b};
  }
  static constexpr WindowBounds maximized(geometry::Bounds<geometry::Pixels> b) {
    return {WindowBoundsKind::Maximized, b};
  }
  static constexpr WindowBounds fullscreen(geometry::Bounds<geometry::Pixels> b) {
    return {WindowBoundsKind::Fullscreen, b};
  }
  friend constexpr bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

// "Windowed", "Maximized", "Fullscreen"
std::string_view debug_name(WindowBoundsKind kind);
// "windowed", "maximized", "fullscreen"
std::string_view serialized_tag(WindowBoundsKind kind);
std::string debug_string(const WindowBounds& b);
void write_json(xjson::Writer& w, const WindowBounds& b);
std::string to_json(const WindowBounds& b);
// An object with "type" and the members of the bounds, in any order; other members are ignored.
tl::expected<WindowBounds, xjson::Error> decode_window_bounds(const xjson::Value& v);

enum class TouchPhase : std::uint8_t { Started = 0, Moved = 1, Ended = 2 };
std::string_view debug_name(TouchPhase phase);
std::string debug_string(TouchPhase phase);

struct ScrollWheelEvent {
  geometry::Point<geometry::Pixels> position;
  ScrollDelta delta{geometry::Point<geometry::Pixels>{}};
  Modifiers modifiers;
  TouchPhase touch_phase = TouchPhase::Moved;
};
std::string debug_string(const ScrollWheelEvent& e);

// Optional values in debug records: None, or Some(<value>).
template <class T>
std::string debug_string(const std::optional<T>& v) {
  if (!v) return "None";
  return "Some(" + debug_string(*v) + ")";
}

}  // namespace zazi

template <>
struct xjson::Decode<zazi::DisplayId> {
  static tl::expected<zazi::DisplayId, xjson::Error> decode(const xjson::Value& v) {
    return zazi::decode_display_id(v);
  }
};
template <>
struct xjson::Decode<zazi::WindowBounds> {
  static tl::expected<zazi::WindowBounds, xjson::Error> decode(const xjson::Value& v) {
    return zazi::decode_window_bounds(v);
  }
};
