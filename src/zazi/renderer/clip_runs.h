#pragma once
// How a run of rectangles is clipped to its content masks. The shaders clip with four clip planes,
// but Mesa's software driver sends a whole draw through its slow per-triangle path as soon as one
// vertex of it is clipped, so a glyph cut by the scroll column's edge made every glyph of the frame
// three times dearer. A draw whose cut rectangles share one mask on whole pixels is scissored to it
// instead, which covers exactly the pixels the planes keep; only the rest keeps the planes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "zazi/scene/primitives.h"

namespace zazi {

// Edges in device pixels, each worked out as the shaders work it out (right = x + width).
struct ClipRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const ClipRect&, const ClipRect&) = default;
};
// Inline, as clip_extent(Quad) below: the renderer takes both for every rectangle it draws.
inline ClipRect clip_rect(const ScaledBounds& b) {
  return {b.origin.x.value, b.origin.y.value, b.origin.x.value + b.size.width.value,
          b.origin.y.value + b.size.height.value};
}

// No pixel inside (a NaN edge counts as none). Inline, as the two below: a pass over damage asks
// them of every sprite of the scene, and the calls cost more than the comparisons.
inline bool is_empty(const ClipRect& r) { return !(r.right > r.left) || !(r.bottom > r.top); }
inline ClipRect intersect(const ClipRect& a, const ClipRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// What one rectangle covers at most (`extent`, where its vertices go) and the mask it is clipped to.
struct ClipItem {
  ClipRect extent;
  ClipRect mask;
};

enum class ClipMode {
  Uncut,       // no rectangle of the run is cut by its mask within the target
  Scissored,   // the scissor rectangle cuts every rectangle of the run as its own mask does
  ClipPlanes,  // the shaders' clip planes
};

// Items [begin, end) drawn with one mode; the scissor rectangle (Scissored only) is in the target's
// own bottom-up rows.
struct ClipRun {
  std::size_t begin = 0, end = 0;
  ClipMode mode = ClipMode::Uncut;
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ClipRun&, const ClipRun&) = default;
};

// Splits `items`, in drawing order, into consecutive runs for a target of `width` × `height`
// pixels; the runs cover every item once, in order.
void clip_runs(std::span<const ClipItem> items, int width, int height, std::vector<ClipRun>& out);

// No rotation or scale, at most a translation: the entries equal to the unit's as floats, as the
// arrays' own == has them (a zero of either sign), two rows at a time (asked of every glyph of a
// frame, twice). Only 1.0f's own bits equal 1.0f; a zero, with its sign bit cleared, is all zeros.
inline bool moves_only(const TransformationMatrix& t) {
  static_assert(sizeof t.rotation_scale == 16 && sizeof(float) == 4);
  std::uint64_t first, second;  // little-endian: the row's first entry in the low half
  std::memcpy(&first, &t.rotation_scale[0], 8);
  std::memcpy(&second, &t.rotation_scale[1], 8);
  return (first & 0x7FFFFFFFFFFFFFFFull) == 0x3F800000ull && (second & 0xFFFFFFFF7FFFFFFFull) == 0x3F80000000000000ull;
}

// Where each kind's vertices go: its bounds, a transformed sprite's moved bounds, a shadow's blur.
// A transformation other than a translation gives an unbounded extent.
inline ClipRect clip_extent(const Quad& quad) { return clip_rect(quad.bounds); }
ClipRect clip_extent(const Underline& underline);
inline ClipRect clip_extent(const MonochromeSprite& sprite) {
  const TransformationMatrix& t = sprite.transformation;
  if (!moves_only(t)) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    return {-kInfinity, -kInfinity, kInfinity, kInfinity};
  }
  // The shader moves each corner after placing it.
  const ClipRect placed = clip_rect(sprite.bounds);
  return {placed.left + t.translation[0], placed.top + t.translation[1], placed.right + t.translation[0],
          placed.bottom + t.translation[1]};
}
ClipRect clip_extent(const PolychromeSprite& sprite);
ClipRect clip_extent(const Shadow& shadow);

}  // namespace zazi
