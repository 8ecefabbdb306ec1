#pragma once
// The primitives a frame draws. Shadow, Quad, Underline and both sprites are uploaded to the GPU as
// arrays exactly as stored, so their layouts are a binary contract with the shaders: little-endian,
// 4-byte fields, no gaps. The assertions below pin every size and offset.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

#include "color/color.h"
#include "geometry/geometry.h"
#include "zazi/scene/atlas.h"

namespace zazi {

using color::ColorStop;
using color::Hsla;

// Device pixels as f32: logical pixels already multiplied by the window's scale factor.
using ScaledPixels = geometry::Pixels;
using ScaledBounds = geometry::Bounds<ScaledPixels>;
using ScaledPoint = geometry::Point<ScaledPixels>;
using ScaledCorners = geometry::Corners<ScaledPixels>;
using ScaledEdges = geometry::Edges<ScaledPixels>;

// The clip rectangle of a primitive.
struct ContentMask {
  ScaledBounds bounds;
  friend constexpr bool operator==(const ContentMask&, const ContentMask&) = default;
};

// Logical bounds in device pixels.
constexpr ScaledBounds scaled_bounds(const geometry::Bounds<geometry::Pixels>& b, float scale_factor) {
  return {{b.origin.x * scale_factor, b.origin.y * scale_factor},
          {b.size.width * scale_factor, b.size.height * scale_factor}};
}

// The intersection of two rectangles in the total order of f32; the size is not clamped, so
// rectangles that do not overlap give a negative (or zero) width or height.
constexpr ScaledBounds bounds_intersect(const ScaledBounds& a, const ScaledBounds& b) {
  ScaledPixels left = geometry::max(a.origin.x, b.origin.x);
  ScaledPixels top = geometry::max(a.origin.y, b.origin.y);
  ScaledPixels right = geometry::min(a.right(), b.right());
  ScaledPixels bottom = geometry::min(a.bottom(), b.bottom());
  return {{left, top}, {right - left, bottom - top}};
}

enum class BorderStyle : std::uint32_t { Solid = 0, Dashed = 1 };
enum class FillType : std::uint32_t { Solid = 0, LinearGradient = 1, RadialGradient = 2, SlashPattern = 3 };
// The names are the debug form's.
enum class RadialShape : std::uint32_t { Eclipse = 0, Circle = 1 };
// The space gradient stops are interpolated in; the quad shader reads the same numbers.
enum class ColorSpace : std::uint32_t { Srgb = 0, Oklab = 1 };

struct LinearGradientFill {
  float angle = 0.0f;
  ColorSpace color_space = ColorSpace::Srgb;
  std::array<ColorStop, 2> color_stops{};
  friend constexpr bool operator==(const LinearGradientFill&, const LinearGradientFill&) = default;
};
struct RadialGradientFill {
  ColorSpace color_space = ColorSpace::Srgb;
  std::array<ColorStop, 2> color_stops{};
  RadialShape shape = RadialShape::Eclipse;
  friend constexpr bool operator==(const RadialGradientFill&, const RadialGradientFill&) = default;
};
struct SlashPatternFill {
  Hsla color;
  float height = 0.0f;
  friend constexpr bool operator==(const SlashPatternFill&, const SlashPatternFill&) = default;
};

// The fill of quads and paths. Every part is always present; fill_type selects the one the shader
// uses, and whatever a constructor does not set is zero.
struct Background {
  FillType fill_type = FillType::Solid;
  Hsla color;
  LinearGradientFill linear_gradient;
  RadialGradientFill radial_gradient;
  SlashPatternFill slash_pattern;
  std::uint32_t pad = 0;
};

Background background_solid(Hsla color);
Background background_linear(const LinearGradientFill& gradient);
Background background_radial(const RadialGradientFill& gradient);
// The stripe colour is written both as the colour and as the pattern's colour.
Background background_slash_pattern(Hsla color, float height);
// The alpha of all five colours multiplied by clamp(opacity, 0, 1); everything else kept.
Background background_with_opacity(const Background& fill, float opacity);
std::array<ColorStop, 2> color_stops_with_opacity(const std::array<ColorStop, 2>& stops, float opacity);
bool operator==(const Background& a, const Background& b);

// A point p maps to rotation_scale × p + translation.
struct TransformationMatrix {
  std::array<std::array<float, 2>, 2> rotation_scale{{{1.0f, 0.0f}, {0.0f, 1.0f}}};
  std::array<float, 2> translation{0.0f, 0.0f};
  static constexpr TransformationMatrix unit() { return {}; }
  friend constexpr bool operator==(const TransformationMatrix&, const TransformationMatrix&) = default;
};

using DrawOrder = std::uint32_t;

struct Shadow {
  DrawOrder order = 0;
  std::uint32_t inset = 0;  // 1 inside the element, 0 outside
  float blur_radius = 0.0f;
  ScaledBounds element_bounds;
  ScaledCorners element_corner_radii;
  ScaledBounds bounds;
  ScaledCorners corner_radii;
  ContentMask content_mask;
  Hsla color;
};

struct Quad {
  DrawOrder order = 0;
  BorderStyle border_style = BorderStyle::Solid;
  ScaledBounds bounds;
  ContentMask content_mask;
  Background fill;
  Hsla border_color;
  ScaledCorners corner_radii;
  ScaledEdges border_widths;
  // To a whole number of four-word texels: the shaders fetch a quad four words at a time.
  std::uint32_t pad[3] = {0, 0, 0};
};

struct Underline {
  DrawOrder order = 0;
  std::uint32_t pad = 0;
  ScaledBounds bounds;
  ContentMask content_mask;
  Hsla color;
  float thickness = 0.0f;
  std::uint32_t wavy = 0;
};

// A glyph or icon from an alpha-only tile, tinted with color.
struct MonochromeSprite {
  DrawOrder order = 0;
  std::uint32_t pad = 0;
  ScaledBounds bounds;
  ContentMask content_mask;
  Hsla color;
  AtlasTile tile;
  TransformationMatrix transformation;
};

// A full-colour image or emoji, clipped to its rounded rectangle.
struct PolychromeSprite {
  DrawOrder order = 0;
  std::uint32_t pad = 0;
  std::uint32_t grayscale = 0;
  float opacity = 1.0f;
  ScaledBounds bounds;
  ContentMask content_mask;
  ScaledCorners corner_radii;
  AtlasTile tile;
};

struct PathVertex {
  ScaledPoint xy_position;
  ScaledPoint st_position;
  friend constexpr bool operator==(const PathVertex&, const PathVertex&) = default;
};

// What a path builder knows while it adds segments; the scene carries it unchanged.
struct PathBuilderState {
  ScaledPoint start;
  ScaledPoint current;
  std::uint32_t contour_count = 0;
  friend constexpr bool operator==(const PathBuilderState&, const PathBuilderState&) = default;
};

// Kept on the CPU side; the renderer derives its own vertex records from it.
struct Path {
  std::vector<PathVertex> vertices;
  std::uint64_t id = 0;  // index in the scene's path list, assigned on insertion
  ScaledBounds bounds;
  ContentMask content_mask;
  PathBuilderState builder;
  Background color;
  DrawOrder order = 0;
};

// No operation creates one; the scene keeps, sorts and batches its list like the others.
struct ReservedPrimitive {
  ScaledBounds bounds;
  ContentMask content_mask;
  DrawOrder order = 0;
};

// The index is also the tie-break between kinds of equal order.
enum class PrimitiveKind : std::uint8_t {
  Shadow = 0,
  Quad = 1,
  Path = 2,
  Underline = 3,
  MonochromeSprite = 4,
  PolychromeSprite = 5,
  Reserved = 6,
};
inline constexpr std::size_t kPrimitiveKindCount = 7;

// Alternative i is the kind with index i.
using Primitive =
    std::variant<Shadow, Quad, Path, Underline, MonochromeSprite, PolychromeSprite, ReservedPrimitive>;

template <class T>
inline constexpr PrimitiveKind primitive_kind_of = static_cast<PrimitiveKind>(
    std::is_same_v<T, Shadow>             ? 0
    : std::is_same_v<T, Quad>             ? 1
    : std::is_same_v<T, Path>             ? 2
    : std::is_same_v<T, Underline>        ? 3
    : std::is_same_v<T, MonochromeSprite> ? 4
    : std::is_same_v<T, PolychromeSprite> ? 5
                                          : 6);

// Calls `f` with the kind's type as a std::type_identity tag: one switch for code generic over kinds.
template <class F>
decltype(auto) visit_primitive_kind(PrimitiveKind kind, F&& f) {
  switch (kind) {
    case PrimitiveKind::Shadow: return f(std::type_identity<Shadow>{});
    case PrimitiveKind::Quad: return f(std::type_identity<Quad>{});
    case PrimitiveKind::Path: return f(std::type_identity<Path>{});
    case PrimitiveKind::Underline: return f(std::type_identity<Underline>{});
    case PrimitiveKind::MonochromeSprite: return f(std::type_identity<MonochromeSprite>{});
    case PrimitiveKind::PolychromeSprite: return f(std::type_identity<PolychromeSprite>{});
    case PrimitiveKind::Reserved: break;
  }
  return f(std::type_identity<ReservedPrimitive>{});
}

// --- The binary contract with the shaders ---------------------------------------------------------

#define ZAZI_GPU_RECORD(T, size)                                                                  \
  static_assert(sizeof(T) == (size), #T " size");                                                 \
  static_assert(alignof(T) == 4, #T " alignment");                                                \
  static_assert(std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T>, #T " layout")

ZAZI_GPU_RECORD(ScaledBounds, 16);
ZAZI_GPU_RECORD(ContentMask, 16);
ZAZI_GPU_RECORD(Hsla, 16);
ZAZI_GPU_RECORD(ScaledCorners, 16);
ZAZI_GPU_RECORD(ScaledEdges, 16);
ZAZI_GPU_RECORD(ColorStop, 20);
ZAZI_GPU_RECORD(AtlasTextureId, 8);
ZAZI_GPU_RECORD(AtlasTile, 32);
ZAZI_GPU_RECORD(TransformationMatrix, 24);
ZAZI_GPU_RECORD(LinearGradientFill, 48);
ZAZI_GPU_RECORD(RadialGradientFill, 48);
ZAZI_GPU_RECORD(SlashPatternFill, 20);
ZAZI_GPU_RECORD(Background, 140);
ZAZI_GPU_RECORD(Shadow, 108);
ZAZI_GPU_RECORD(Quad, 240);
ZAZI_GPU_RECORD(Underline, 64);
ZAZI_GPU_RECORD(MonochromeSprite, 112);
ZAZI_GPU_RECORD(PolychromeSprite, 96);
ZAZI_GPU_RECORD(PathVertex, 16);
#undef ZAZI_GPU_RECORD

static_assert(offsetof(AtlasTile, texture_id) == 0 && offsetof(AtlasTile, tile_id) == 8 &&
              offsetof(AtlasTile, padding) == 12 && offsetof(AtlasTile, bounds) == 16);
static_assert(offsetof(AtlasTextureId, index) == 0 && offsetof(AtlasTextureId, kind) == 4);
static_assert(offsetof(ColorStop, position) == 0 && offsetof(ColorStop, color) == 4);
static_assert(offsetof(TransformationMatrix, rotation_scale) == 0 &&
              offsetof(TransformationMatrix, translation) == 16);

static_assert(offsetof(Background, fill_type) == 0);
static_assert(offsetof(Background, color) == 4);
static_assert(offsetof(Background, linear_gradient) + offsetof(LinearGradientFill, angle) == 20);
static_assert(offsetof(Background, linear_gradient) + offsetof(LinearGradientFill, color_space) == 24);
static_assert(offsetof(Background, linear_gradient) + offsetof(LinearGradientFill, color_stops) == 28);
static_assert(offsetof(Background, radial_gradient) + offsetof(RadialGradientFill, color_space) == 68);
static_assert(offsetof(Background, radial_gradient) + offsetof(RadialGradientFill, color_stops) == 72);
static_assert(offsetof(Background, radial_gradient) + offsetof(RadialGradientFill, shape) == 112);
static_assert(offsetof(Background, slash_pattern) + offsetof(SlashPatternFill, color) == 116);
static_assert(offsetof(Background, slash_pattern) + offsetof(SlashPatternFill, height) == 132);
static_assert(offsetof(Background, pad) == 136);

static_assert(offsetof(Shadow, order) == 0);
static_assert(offsetof(Shadow, inset) == 4);
static_assert(offsetof(Shadow, blur_radius) == 8);
static_assert(offsetof(Shadow, element_bounds) == 12);
static_assert(offsetof(Shadow, element_corner_radii) == 28);
static_assert(offsetof(Shadow, bounds) == 44);
static_assert(offsetof(Shadow, corner_radii) == 60);
static_assert(offsetof(Shadow, content_mask) == 76);
static_assert(offsetof(Shadow, color) == 92);

static_assert(offsetof(Quad, order) == 0);
static_assert(offsetof(Quad, border_style) == 4);
static_assert(offsetof(Quad, bounds) == 8);
static_assert(offsetof(Quad, content_mask) == 24);
static_assert(offsetof(Quad, fill) == 40);
static_assert(offsetof(Quad, border_color) == 180);
static_assert(offsetof(Quad, corner_radii) == 196);
static_assert(offsetof(Quad, border_widths) == 212);

static_assert(offsetof(Underline, order) == 0);
static_assert(offsetof(Underline, pad) == 4);
static_assert(offsetof(Underline, bounds) == 8);
static_assert(offsetof(Underline, content_mask) == 24);
static_assert(offsetof(Underline, color) == 40);
static_assert(offsetof(Underline, thickness) == 56);
static_assert(offsetof(Underline, wavy) == 60);

static_assert(offsetof(MonochromeSprite, order) == 0);
static_assert(offsetof(MonochromeSprite, pad) == 4);
static_assert(offsetof(MonochromeSprite, bounds) == 8);
static_assert(offsetof(MonochromeSprite, content_mask) == 24);
static_assert(offsetof(MonochromeSprite, color) == 40);
static_assert(offsetof(MonochromeSprite, tile) == 56);
static_assert(offsetof(MonochromeSprite, transformation) == 88);

static_assert(offsetof(PolychromeSprite, order) == 0);
static_assert(offsetof(PolychromeSprite, pad) == 4);
static_assert(offsetof(PolychromeSprite, grayscale) == 8);
static_assert(offsetof(PolychromeSprite, opacity) == 12);
static_assert(offsetof(PolychromeSprite, bounds) == 16);
static_assert(offsetof(PolychromeSprite, content_mask) == 32);
static_assert(offsetof(PolychromeSprite, corner_radii) == 48);
static_assert(offsetof(PolychromeSprite, tile) == 64);

static_assert(offsetof(PathVertex, xy_position) == 0 && offsetof(PathVertex, st_position) == 8);

}  // namespace zazi
