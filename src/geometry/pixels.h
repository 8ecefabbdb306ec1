#pragma once
// Logical and device pixels and the late-resolved lengths of styles.
//
// Every comparison of Pixels (ordering, min, max, clamp, overlap) uses the total order of
// pixels_total_cmp: −0 orders below +0, NaNs order at the ends, and two values are equal only when
// their bits are equal. Use is_zero() for the "is this nothing" test that accepts −0.
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "xstd/type_name.h"

namespace geometry {

// Total-order key of a float: the bits as a signed integer, the magnitude bits inverted when negative.
constexpr std::int32_t total_order_key(float value) noexcept {
  auto bits = std::bit_cast<std::int32_t>(value);
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

constexpr std::strong_ordering total_cmp(float a, float b) noexcept {
  return total_order_key(a) <=> total_order_key(b);
}

// A float converted to a signed 32-bit integer by truncation toward zero, saturating at both ends,
// NaN giving 0.
constexpr std::int32_t saturating_i32(float value) noexcept {
  if (value != value) return 0;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value < -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

struct Pixels {
  float value = 0.0f;

  constexpr Pixels() noexcept = default;
  constexpr explicit Pixels(float v) noexcept : value(v) {}
  static constexpr Pixels from_f64(double v) noexcept { return Pixels(static_cast<float>(v)); }
  static constexpr Pixels from_u32(std::uint32_t v) noexcept { return Pixels(static_cast<float>(v)); }
  static constexpr Pixels from_i32(std::int32_t v) noexcept { return Pixels(static_cast<float>(v)); }

  constexpr Pixels half() const noexcept { return Pixels(value * 0.5f); }
  constexpr bool is_zero() const noexcept { return value == 0.0f; }
  Pixels floor() const noexcept { return Pixels(std::floor(value)); }
  Pixels ceil() const noexcept { return Pixels(std::ceil(value)); }
  // Halves away from zero.
  Pixels round() const noexcept { return Pixels(std::round(value)); }
  // The device-scaled length.
  constexpr float scale(float factor) const noexcept { return value * factor; }
  constexpr Pixels abs() const noexcept {
    return Pixels(std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) & 0x7FFFFFFFu));
  }
  // NaN for NaN, otherwise ±1 by the sign bit (−0 gives −1).
  constexpr float signum() const noexcept {
    if (value != value) return value;
    return (std::bit_cast<std::uint32_t>(value) >> 31) ? -1.0f : 1.0f;
  }

  constexpr Pixels operator-() const noexcept { return Pixels(-value); }
  constexpr Pixels& operator+=(Pixels o) noexcept { value += o.value; return *this; }
  constexpr Pixels& operator-=(Pixels o) noexcept { value -= o.value; return *this; }
  constexpr Pixels& operator*=(float f) noexcept { value *= f; return *this; }
  constexpr Pixels& operator/=(float f) noexcept { value /= f; return *this; }

  friend constexpr Pixels operator+(Pixels a, Pixels b) noexcept { return Pixels(a.value + b.value); }
  friend constexpr Pixels operator-(Pixels a, Pixels b) noexcept { return Pixels(a.value - b.value); }
  friend constexpr Pixels operator*(Pixels a, float f) noexcept { return Pixels(a.value * f); }
  friend constexpr Pixels operator*(float f, Pixels a) noexcept { return Pixels(f * a.value); }
  friend constexpr Pixels operator/(Pixels a, float f) noexcept { return Pixels(a.value / f); }
  // A plain ratio.
  friend constexpr float operator/(Pixels a, Pixels b) noexcept { return a.value / b.value; }

  friend constexpr std::strong_ordering operator<=>(Pixels a, Pixels b) noexcept {
    return total_cmp(a.value, b.value);
  }
  friend constexpr bool operator==(Pixels a, Pixels b) noexcept {
    return std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value);
  }
};

constexpr Pixels px(float v) noexcept { return Pixels(v); }

constexpr std::strong_ordering pixels_total_cmp(Pixels a, Pixels b) noexcept { return a <=> b; }
constexpr Pixels max(Pixels a, Pixels b) noexcept { return a < b ? b : a; }
constexpr Pixels min(Pixels a, Pixels b) noexcept { return b < a ? b : a; }
constexpr Pixels clamp(Pixels v, Pixels lo, Pixels hi) noexcept { return min(max(v, lo), hi); }
constexpr Pixels lerp(Pixels a, Pixels b, float t) noexcept { return a + (b - a) * t; }

// a × n, n converted to the nearest float as an unsigned number (also at and above 2^63).
constexpr Pixels pixels_times_count(Pixels a, std::uint64_t n) noexcept {
  return Pixels(a.value * static_cast<float>(n));
}

// Rounds half away from zero and saturates into a signed 32-bit integer (NaN gives 0).
inline std::int32_t round_to_device(float value) noexcept { return saturating_i32(std::round(value)); }

struct Rems {
  float value = 0.0f;
  constexpr Rems() noexcept = default;
  constexpr explicit Rems(float v) noexcept : value(v) {}
  constexpr Pixels to_pixels(Pixels rem_size) const noexcept { return Pixels(value * rem_size.value); }
  friend constexpr Rems operator*(Rems a, float f) noexcept { return Rems(a.value * f); }
  friend constexpr bool operator==(Rems, Rems) = default;
};

constexpr Rems rems(float v) noexcept { return Rems(v); }
constexpr Rems lerp(Rems a, Rems b, float t) noexcept { return Rems(a.value + (b.value - a.value) * t); }

// Whole device pixels.
struct PhysicalPixels {
  std::int32_t value = 0;
  constexpr PhysicalPixels() noexcept = default;
  constexpr explicit PhysicalPixels(std::int32_t v) noexcept : value(v) {}
  constexpr bool is_zero() const noexcept { return value == 0; }
  // value × bytes per pixel in unsigned 32-bit arithmetic.
  constexpr std::uint32_t byte_count(std::uint8_t bytes_per_pixel) const noexcept {
    return static_cast<std::uint32_t>(value) * static_cast<std::uint32_t>(bytes_per_pixel);
  }
  friend constexpr PhysicalPixels operator+(PhysicalPixels a, PhysicalPixels b) noexcept {
    return PhysicalPixels(a.value + b.value);
  }
  friend constexpr PhysicalPixels operator-(PhysicalPixels a, PhysicalPixels b) noexcept {
    return PhysicalPixels(a.value - b.value);
  }
  friend constexpr auto operator<=>(PhysicalPixels, PhysicalPixels) = default;
};

// The tags are shared by the three length types, so a narrower length is a valid wider one.
enum class LengthTag : std::uint32_t { Pixels = 0, Rems = 1, Fraction = 2, Auto = 3 };

struct FixedLength {
  LengthTag tag = LengthTag::Pixels;
  float value = 0.0f;

  constexpr FixedLength() noexcept = default;
  constexpr FixedLength(Pixels p) noexcept : tag(LengthTag::Pixels), value(p.value) {}
  constexpr FixedLength(Rems r) noexcept : tag(LengthTag::Rems), value(r.value) {}

  constexpr bool is_zero() const noexcept { return value == 0.0f; }
  constexpr Pixels to_pixels(Pixels rem_size) const noexcept {
    return tag == LengthTag::Rems ? Pixels(value * rem_size.value) : Pixels(value);
  }
  // The pixel value alone: nothing for rems.
  constexpr std::optional<Pixels> pixels() const noexcept {
    if (tag == LengthTag::Pixels) return Pixels(value);
    return std::nullopt;
  }
  friend constexpr bool operator==(FixedLength, FixedLength) = default;
};

struct DefiniteLength {
  LengthTag tag = LengthTag::Pixels;
  float value = 0.0f;

  constexpr DefiniteLength() noexcept = default;
  constexpr DefiniteLength(FixedLength f) noexcept : tag(f.tag), value(f.value) {}
  constexpr DefiniteLength(Pixels p) noexcept : DefiniteLength(FixedLength(p)) {}
  constexpr DefiniteLength(Rems r) noexcept : DefiniteLength(FixedLength(r)) {}
  static constexpr DefiniteLength fraction(float f) noexcept {
    DefiniteLength d;
    d.tag = LengthTag::Fraction;
    d.value = f;
    return d;
  }
  constexpr bool is_fraction() const noexcept { return tag == LengthTag::Fraction; }
  friend constexpr bool operator==(DefiniteLength, DefiniteLength) = default;
};

struct Length {
  LengthTag tag = LengthTag::Pixels;
  float value = 0.0f;

  constexpr Length() noexcept = default;
  constexpr Length(DefiniteLength d) noexcept : tag(d.tag), value(d.value) {}
  constexpr Length(FixedLength f) noexcept : Length(DefiniteLength(f)) {}
  constexpr Length(Pixels p) noexcept : Length(DefiniteLength(p)) {}
  constexpr Length(Rems r) noexcept : Length(DefiniteLength(r)) {}
  static constexpr Length auto_() noexcept {
    Length l;
    l.tag = LengthTag::Auto;
    l.value = 0.0f;
    return l;
  }
  constexpr bool is_auto() const noexcept { return tag == LengthTag::Auto; }
  friend constexpr bool operator==(Length, Length) = default;
};

constexpr Length pixels_length(float x) noexcept { return Length(Pixels(x)); }
constexpr Length rems_length(float x) noexcept { return Length(Rems(x)); }
constexpr Length fraction_length(float x) noexcept { return Length(DefiniteLength::fraction(x)); }
constexpr Length auto_length() noexcept { return Length::auto_(); }
// The default line height: 1.618034 times the font size.
constexpr DefiniteLength golden_ratio_length() noexcept { return DefiniteLength::fraction(1.618034f); }

// Pixels as they are, rems × rem size, a fraction × the base resolved to pixels.
constexpr Pixels definite_length_to_pixels(DefiniteLength length, FixedLength base, Pixels rem_size) noexcept {
  switch (length.tag) {
    case LengthTag::Rems:
      return Pixels(length.value * rem_size.value);
    case LengthTag::Fraction:
      return Pixels(length.value * base.to_pixels(rem_size).value);
    default:
      return Pixels(length.value);
  }
}

// A value in the layout solver's units: a device-scaled length, an unscaled fraction, or auto.
struct SolverDimension {
  enum class Kind : std::uint8_t { Length, Fraction, Auto };
  Kind kind = Kind::Length;
  float value = 0.0f;
  friend constexpr bool operator==(SolverDimension, SolverDimension) = default;
};

constexpr float to_device_scaled(FixedLength length, float scale, Pixels rem_size) noexcept {
  if (length.tag == LengthTag::Rems) return (length.value * rem_size.value) * scale;
  return length.value * scale;
}
constexpr SolverDimension to_solver(FixedLength length, float scale, Pixels rem_size) noexcept {
  return {SolverDimension::Kind::Length, to_device_scaled(length, scale, rem_size)};
}
constexpr SolverDimension to_solver(DefiniteLength length, float scale, Pixels rem_size) noexcept {
  if (length.tag == LengthTag::Fraction) return {SolverDimension::Kind::Fraction, length.value};
  FixedLength f;
  f.tag = length.tag;
  f.value = length.value;
  return {SolverDimension::Kind::Length, to_device_scaled(f, scale, rem_size)};
}
constexpr SolverDimension to_solver(Length length, float scale, Pixels rem_size) noexcept {
  if (length.tag == LengthTag::Auto) return {SolverDimension::Kind::Auto, 0.0f};
  DefiniteLength d;
  d.tag = length.tag;
  d.value = length.value;
  return to_solver(d, scale, rem_size);
}

// Animation interpolation: the result takes b's unit; a is first converted into it.
constexpr FixedLength lerp(FixedLength a, FixedLength b, float t, Pixels rem_size) noexcept {
  float from = a.value;
  if (a.tag == LengthTag::Pixels && b.tag == LengthTag::Rems) from = a.value / rem_size.value;
  if (a.tag == LengthTag::Rems && b.tag == LengthTag::Pixels) from = a.value * rem_size.value;
  FixedLength out = b;
  out.value = from + (b.value - from) * t;
  return out;
}
constexpr DefiniteLength lerp(DefiniteLength a, DefiniteLength b, float t, Pixels rem_size) noexcept {
  if (a.is_fraction() || b.is_fraction()) return a;
  FixedLength fa, fb;
  fa.tag = a.tag;
  fa.value = a.value;
  fb.tag = b.tag;
  fb.value = b.value;
  return DefiniteLength(lerp(fa, fb, t, rem_size));
}
constexpr Length length_lerp(Length a, Length b, float t, Pixels rem_size) noexcept {
  if (a.is_auto() || b.is_auto()) return a;
  DefiniteLength da, db;
  da.tag = a.tag;
  da.value = a.value;
  db.tag = b.tag;
  db.value = b.value;
  return Length(lerp(da, db, t, rem_size));
}

// The space offered to an element when its size is computed.
struct AvailableSpace {
  enum class Kind : std::uint8_t { Definite = 0, MinContent = 1, MaxContent = 2 };
  Kind kind = Kind::Definite;
  Pixels value;
  static constexpr AvailableSpace definite(Pixels p) noexcept { return {Kind::Definite, p}; }
  static constexpr AvailableSpace min_content() noexcept { return {Kind::MinContent, Pixels()}; }
  static constexpr AvailableSpace max_content() noexcept { return {Kind::MaxContent, Pixels()}; }
  friend constexpr bool operator==(AvailableSpace, AvailableSpace) = default;
};

// Where a grid item starts or how far it reaches.
struct GridPlacement {
  enum class Kind : std::uint8_t { Line = 0, Span = 1, Auto = 2 };
  Kind kind = Kind::Auto;
  std::uint16_t n = 0;
  static constexpr GridPlacement line(std::uint16_t n) noexcept { return {Kind::Line, n}; }
  static constexpr GridPlacement span(std::uint16_t n) noexcept { return {Kind::Span, n}; }
  static constexpr GridPlacement auto_() noexcept { return {Kind::Auto, 0}; }
  friend constexpr bool operator==(GridPlacement, GridPlacement) = default;
};

// Text forms. to_string is the display form ("10px"), debug_string the debug form ("10 px").
std::string to_string(Pixels p);
std::string debug_string(Pixels p);
std::string to_string(Rems r);
std::string debug_string(Rems r);
std::string to_string(FixedLength l);
std::string debug_string(FixedLength l);
std::string to_string(DefiniteLength l);
std::string debug_string(DefiniteLength l);
std::string to_string(Length l);
std::string debug_string(Length l);
std::string debug_string(PhysicalPixels p);
std::string debug_string(AvailableSpace a);

std::ostream& operator<<(std::ostream& os, Pixels p);
std::ostream& operator<<(std::ostream& os, Rems r);
std::ostream& operator<<(std::ostream& os, PhysicalPixels p);
std::ostream& operator<<(std::ostream& os, FixedLength l);
std::ostream& operator<<(std::ostream& os, DefiniteLength l);
std::ostream& operator<<(std::ostream& os, Length l);

}  // namespace geometry

XSTD_TYPE_NAME(geometry::Pixels, "geometry::pixels::Pixels");
