/*
 * Provides small value types for layout and the operations on them: corner and overlap arithmetic,
 * scaling, length resolution and debug text. The templates leave the unit open, so the same Edges
 * can hold lengths that resolve_edges or to_pixels then turns into Pixels. Rectangles are stored
 * as origin and size, and their right and bottom edges are computed when asked for.
 * to_device_pixels and to_logical cross between logical and device units by a scale factor.
 */
#pragma once
// Points, sizes, rectangles, four-sided and four-corner values, generic over the unit.
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "geometry/pixels.h"

namespace geometry {

template <class T>
struct Point {
  T x{};
  T y{};
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

template <class T>
struct Size {
  T width{};
  T height{};
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

// origin is the top-left corner; right = origin.x + width, bottom = origin.y + height.
template <class T>
struct Bounds {
  Point<T> origin{};
  Size<T> size{};

  constexpr T left() const { return origin.x; }
  constexpr T top() const { return origin.y; }
  // Computed on each call, so changing origin moves this edge along while the width stays the
  // same.
  constexpr T right() const { return origin.x + size.width; }
  constexpr T bottom() const { return origin.y + size.height; }
  friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

template <class T>
struct Edges {
  T top{};
  T right{};
  T bottom{};
  T left{};
  // The braces in this struct's aggregates follow the declaration order top, right, bottom, left;
  // reordering the fields would silently change what positional initialisers mean.
  static constexpr Edges all(T v) { return {v, v, v, v}; }
  friend constexpr bool operator==(const Edges&, const Edges&) = default;
};

template <class T>
struct Corners {
  T top_left{};
  T top_right{};
  T bottom_right{};
  T bottom_left{};
  static constexpr Corners all(T v) { return {v, v, v, v}; }
  friend constexpr bool operator==(const Corners&, const Corners&) = default;
};

// An empty side holds no value, which is different from a side set to zero; comparison keeps the
// two apart.
template <class T>
struct EdgesRefinement {
  std::optional<T> top, right, bottom, left;
  friend constexpr bool operator==(const EdgesRefinement&, const EdgesRefinement&) = default;
};

template <class T>
struct CornersRefinement {
  std::optional<T> top_left, top_right, bottom_right, bottom_left;
  friend constexpr bool operator==(const CornersRefinement&, const CornersRefinement&) = default;
};

// Row by row, not in the clockwise field order of Corners.
enum class Corner : std::uint8_t { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };
enum class Axis : std::uint8_t { Vertical = 0, Horizontal = 1 };
enum class Overflow : std::uint8_t { Visible, Clip, Hidden, Scroll };

constexpr Point<Pixels> point(Pixels x, Pixels y) { return {x, y}; }
constexpr Size<Pixels> size(Pixels width, Pixels height) { return {width, height}; }
constexpr Bounds<Pixels> bounds(Point<Pixels> origin, Size<Pixels> size) { return {origin, size}; }

// The default label shares the bottom-right case, so a value cast from outside Corner still
// returns a point.
template <class T>
constexpr Point<T> bounds_corner(Corner corner, const Bounds<T>& b) {
  switch (corner) {
    case Corner::TopLeft:
      return {b.origin.x, b.origin.y};
    case Corner::TopRight:
      return {b.origin.x + b.size.width, b.origin.y};
    case Corner::BottomLeft:
      return {b.origin.x, b.origin.y + b.size.height};
    case Corner::BottomRight:
    default:
      return {b.origin.x + b.size.width, b.origin.y + b.size.height};
  }
}

constexpr Corner corner_flip(Corner corner, Axis axis) {
  // Relies on the numbering of Corner: bit 1 means bottom and bit 0 means right. TopRight (1)
  // flipped vertically is 1 ^ 2 = 3, BottomRight. Renumbering the enumerators would break this.
  auto c = static_cast<std::uint8_t>(corner);
  // Vertical swaps top and bottom (0↔2, 1↔3); horizontal swaps left and right (0↔1, 2↔3).
  return static_cast<Corner>(axis == Axis::Vertical ? c ^ 2u : c ^ 1u);
}

// Strict overlap in the total order: rectangles that only touch do not intersect.
constexpr bool bounds_intersects(const Bounds<Pixels>& a, const Bounds<Pixels>& b) {
  // With a spanning 0 to 10 and b 10 to 20 on x, a.right() > b.origin.x is 10 > 10, so they do not
  // intersect. A rectangle of zero width lying strictly inside the other still passes these tests.
  return a.origin.x < b.right() && a.right() > b.origin.x && a.origin.y < b.bottom() &&
         a.bottom() > b.origin.y;
}

// Origin at (min x, min y), reaching to the larger right and bottom edges.
constexpr Bounds<Pixels> bounds_union(const Bounds<Pixels>& a, const Bounds<Pixels>& b) {
  // The edges are combined first and the size derived last: spans 0 to 10 and 20 to 30 give x = 0,
  // r = 30 and width 30, gap included. An empty rectangle gets no special treatment, so its origin
  // can stretch the result.
  Pixels x = min(a.origin.x, b.origin.x);
  Pixels y = min(a.origin.y, b.origin.y);
  Pixels r = max(a.right(), b.right());
  Pixels bt = max(a.bottom(), b.bottom());
  return {{x, y}, {r - x, bt - y}};
}

// Each part × scale, rounded half away from zero, saturated into whole device pixels.
inline Bounds<PhysicalPixels> to_device_pixels(const Bounds<Pixels>& b, float scale) {
  // Origin and size are rounded separately, so the size does not depend on the position. At scale
  // 1, x = 0.5 and width 0.5 both become 1, putting the right edge at 2, although the unrounded
  // edge is at 1.
  return {{PhysicalPixels(round_to_device(b.origin.x.value * scale)),
           PhysicalPixels(round_to_device(b.origin.y.value * scale))},
          {PhysicalPixels(round_to_device(b.size.width.value * scale)),
           PhysicalPixels(round_to_device(b.size.height.value * scale))}};
}

template <class T>
constexpr Point<T> operator-(const Point<T>& p) {
  return {-p.x, -p.y};
}
// Works per axis and needs only that T has the operator; the result has the same unit T.
template <class T>
constexpr Point<T> operator+(const Point<T>& a, const Point<T>& b) {
  return {a.x + b.x, a.y + b.y};
}
template <class T>
constexpr Point<T> operator-(const Point<T>& a, const Point<T>& b) {
  return {a.x - b.x, a.y - b.y};
}
template <class T>
constexpr Point<T> operator*(const Point<T>& p, float f) {
  return {p.x * f, p.y * f};
}
template <class T>
constexpr Size<T> operator*(const Size<T>& s, float f) {
  return {s.width * f, s.height * f};
}
// One factor applies to all four sides, and the initialiser must keep the field order, since the
// values are matched by position.
template <class T>
constexpr Edges<T> operator*(const Edges<T>& e, float f) {
  return {e.top * f, e.right * f, e.bottom * f, e.left * f};
}
template <class T>
constexpr Corners<T> operator*(const Corners<T>& c, float f) {
  return {c.top_left * f, c.top_right * f, c.bottom_right * f, c.bottom_left * f};
}

// √(x² + y²): squares and sum in 32-bit floats, the root in 64-bit.
inline double magnitude(const Point<Pixels>& p) {
  // For (3, 4) the sum is 25 and the result 5. Squaring in float means very large coordinates
  // overflow to infinity before the wider root can help.
  float sum = p.x.value * p.x.value + p.y.value * p.y.value;
  return std::sqrt(static_cast<double>(sum));
}

// Top and bottom resolve fractions against the base height, right and left against the width.
constexpr Edges<Pixels> resolve_edges(const Edges<DefiniteLength>& e, const Size<FixedLength>& base,
                                      Pixels rem_size) {
  // With a base 200 wide and 100 high, a fraction of one half gives 50 for top and bottom and 100
  // for right and left. rem_size serves the lengths given in rem.
  return {definite_length_to_pixels(e.top, base.height, rem_size),
          definite_length_to_pixels(e.right, base.width, rem_size),
          definite_length_to_pixels(e.bottom, base.height, rem_size),
          definite_length_to_pixels(e.left, base.width, rem_size)};
}

// Unlike resolve_edges this takes no base size: a FixedLength needs only the rem size to become
// pixels.
constexpr Edges<Pixels> to_pixels(const Edges<FixedLength>& e, Pixels rem_size) {
  return {e.top.to_pixels(rem_size), e.right.to_pixels(rem_size), e.bottom.to_pixels(rem_size),
          e.left.to_pixels(rem_size)};
}
constexpr Corners<Pixels> to_pixels(const Corners<FixedLength>& c, Pixels rem_size) {
  return {c.top_left.to_pixels(rem_size), c.top_right.to_pixels(rem_size),
          c.bottom_right.to_pixels(rem_size), c.bottom_left.to_pixels(rem_size)};
}

// Takes the maximum of two pairwise maxima, so one large corner is enough to decide the result.
constexpr Pixels largest_corner(const Corners<Pixels>& c) {
  return max(max(c.top_left, c.top_right), max(c.bottom_right, c.bottom_left));
}

constexpr Size<AvailableSpace> available_space_from_size(Pixels width, Pixels height) {
  return {AvailableSpace::definite(width), AvailableSpace::definite(height)};
}
constexpr Size<AvailableSpace> min_content_space() {
  return {AvailableSpace::min_content(), AvailableSpace::min_content()};
}

// Style defaults.
constexpr Size<Length> auto_size() { return {auto_length(), auto_length()}; }
constexpr Edges<Length> auto_edges() { return Edges<Length>::all(auto_length()); }
// L is named by the caller, as nothing can be deduced from an empty argument list, and it must be
// constructible from Pixels.
template <class L>
constexpr Edges<L> zero_edges() {
  return Edges<L>::all(L(Pixels(0.0f)));
}

// Device-pixel pairs to logical pixels.
constexpr Point<Pixels> to_logical(const Point<PhysicalPixels>& p, float scale) {
  // The cast comes before the division, so fractions survive: 3 device pixels at scale 2 are 1.5
  // logical ones. A scale of 0 gives infinity or NaN.
  return {Pixels(static_cast<float>(p.x.value) / scale), Pixels(static_cast<float>(p.y.value) / scale)};
}
// This does not exactly undo to_device_pixels, whose rounding is lost: a width of 0.3 at scale 2
// becomes 1 device pixel and comes back as 0.5.
constexpr Size<Pixels> to_logical(const Size<PhysicalPixels>& s, float scale) {
  return {Pixels(static_cast<float>(s.width.value) / scale),
          Pixels(static_cast<float>(s.height.value) / scale)};
}

// Debug forms: Point { x: 10 px, y: 20 px }, Size { 800 px × 600 px },
// Bounds { origin: Point { … }, size: Size { … } }.
std::string_view overflow_name(Overflow o);
inline std::string debug_string(Overflow o) { return std::string(overflow_name(o)); }

// The inner calls are unqualified, so the overload for T is found through T's own namespace when
// the template is instantiated. A new unit type needs its own debug_string there before it can be
// printed in a Point.
template <class T>
std::string debug_string(const Point<T>& p) {
  return "Point { x: " + debug_string(p.x) + ", y: " + debug_string(p.y) + " }";
}
template <class T>
std::string debug_string(const Size<T>& s) {
  return "Size { " + debug_string(s.width) + " \u00d7 " + debug_string(s.height) + " }";
}
// Nests the Point and Size forms, so a change to either of those texts shows up here as well.
template <class T>
std::string debug_string(const Bounds<T>& b) {
  return "Bounds { origin: " + debug_string(b.origin) + ", size: " + debug_string(b.size) + " }";
}
template <class T>
std::string debug_string(const Edges<T>& e) {
  return "Edges { top: " + debug_string(e.top) + ", right: " + debug_string(e.right) +
         ", bottom: " + debug_string(e.bottom) + ", left: " + debug_string(e.left) + " }";
}
template <class T>
std::string debug_string(const Corners<T>& c) {
  return "Corners { top_left: " + debug_string(c.top_left) + ", top_right: " + debug_string(c.top_right) +
         ", bottom_right: " + debug_string(c.bottom_right) + ", bottom_left: " + debug_string(c.bottom_left) +
         " }";
}

// The stream operators write the debug_string text, so the two forms cannot drift apart.
template <class T>
std::ostream& operator<<(std::ostream& os, const Point<T>& p) {
  return os << debug_string(p);
}
template <class T>
std::ostream& operator<<(std::ostream& os, const Size<T>& s) {
  return os << debug_string(s);
}
template <class T>
std::ostream& operator<<(std::ostream& os, const Bounds<T>& b) {
  return os << debug_string(b);
}
template <class T>
std::ostream& operator<<(std::ostream& os, const Edges<T>& e) {
  return os << debug_string(e);
}
template <class T>
std::ostream& operator<<(std::ostream& os, const Corners<T>& c) {
  return os << debug_string(c);
}

}  // namespace geometry
