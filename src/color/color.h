#pragma once
// The two colour value types, their conversions, the small colour arithmetic of styles and themes,
// their text forms, the hex parser, and byte-order conversions of 4-byte pixel buffers.
#include <bit>
#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace color {

struct Rgba {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
  friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

// The hue in turns (1 is 360 degrees); saturation, lightness and alpha on 0..1.
struct Hsla {
  float h = 0.0f;
  float s = 0.0f;
  float l = 0.0f;
  float a = 0.0f;
  // Bit-for-bit: 0 and −0 differ, a NaN equals a NaN with the same bits.
  friend constexpr bool operator==(const Hsla& x, const Hsla& y) noexcept {
    return std::bit_cast<std::uint32_t>(x.h) == std::bit_cast<std::uint32_t>(y.h) &&
           std::bit_cast<std::uint32_t>(x.s) == std::bit_cast<std::uint32_t>(y.s) &&
           std::bit_cast<std::uint32_t>(x.l) == std::bit_cast<std::uint32_t>(y.l) &&
           std::bit_cast<std::uint32_t>(x.a) == std::bit_cast<std::uint32_t>(y.a);
  }
};

struct ColorStop {
  float position = 0.0f;
  Hsla color;
  friend constexpr bool operator==(const ColorStop&, const ColorStop&) = default;
};

// max(0, min(1, x)), keeping NaN.
constexpr float clamp01(float x) noexcept { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

constexpr Rgba rgb(std::uint32_t hex) noexcept {
  return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
          static_cast<float>(hex & 0xFF) / 255.0f, 1.0f};
}
constexpr Rgba rgba(std::uint32_t hex) noexcept {
  return {static_cast<float>((hex >> 24) & 0xFF) / 255.0f, static_cast<float>((hex >> 16) & 0xFF) / 255.0f,
          static_cast<float>((hex >> 8) & 0xFF) / 255.0f, static_cast<float>(hex & 0xFF) / 255.0f};
}
constexpr Rgba rgb_from_255(float r, float g, float b) noexcept { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }
constexpr Rgba rgba_new(float r, float g, float b, float a) noexcept { return {r, g, b, a}; }

constexpr Hsla hsla_clamped(float h, float s, float l, float a) noexcept {
  return {clamp01(h), clamp01(s), clamp01(l), clamp01(a)};
}
// Hue in degrees (not wrapped), saturation and lightness in percent.
constexpr Hsla hsla_degrees(float h, float s, float l, float a) noexcept {
  return hsla_clamped(h / 360.0f, s / 100.0f, l / 100.0f, a);
}
constexpr Hsla hsl_degrees(float h, float s, float l) noexcept { return hsla_degrees(h, s, l, 1.0f); }
constexpr Hsla hsla_grey(float l, float a) noexcept { return {0.0f, 0.0f, clamp01(l), clamp01(a)}; }

constexpr Hsla black() noexcept { return {0.0f, 0.0f, 0.0f, 1.0f}; }
constexpr Hsla white() noexcept { return {0.0f, 0.0f, 1.0f, 1.0f}; }
constexpr Hsla transparent_white() noexcept { return {0.0f, 0.0f, 1.0f, 0.0f}; }
constexpr Hsla red() noexcept { return {0.0f, 1.0f, 0.5f, 1.0f}; }

Hsla rgba_to_hsla(Rgba c) noexcept;
Rgba hsla_to_rgba(Hsla c) noexcept;

// The default colour of the text caret: 0x2196F3.
Hsla caret_blue() noexcept;

// t of the way from self to other in red-green-blue space; t is not clamped.
Hsla hsla_interpolate(Hsla self, Hsla other, float t) noexcept;
// other painted over self.
Hsla hsla_blend(Hsla self, Hsla other) noexcept;

constexpr Hsla hsla_opacity(Hsla c, float x) noexcept { return {c.h, c.s, c.l, clamp01(x)}; }
constexpr Hsla hsla_with_alpha(Hsla c, float x) noexcept { return {c.h, c.s, c.l, x}; }
constexpr void hsla_fade_out(Hsla& c, float x) noexcept { c.a *= 1.0f - clamp01(x); }

// Moves v toward 1 for x > 0 and toward 0 otherwise (NaN included); |x| beyond 1 acts as 1.
inline float adjust(float v, float x) noexcept {
  if (x > 0.0f) return v + (1.0f - v) * std::fmin(x, 1.0f);
  return v * (std::fmax(x, -1.0f) + 1.0f);
}
inline Hsla adjust_alpha(Hsla c, float x) noexcept { return {c.h, c.s, c.l, adjust(c.a, x)}; }
inline Hsla adjust_saturation(Hsla c, float x) noexcept { return {c.h, adjust(c.s, x), c.l, c.a}; }
inline Hsla adjust_lightness(Hsla c, float x) noexcept { return {c.h, c.s, adjust(c.l, x), c.a}; }
inline ColorStop color_stop_adjust_alpha(ColorStop stop, float x) noexcept {
  return {stop.position, adjust_alpha(stop.color, x)};
}
// Adjusting alpha by clamp(o) − 1 multiplies it by clamp(o).
constexpr float clamped_unit_offset(float x) noexcept { return clamp01(x) - 1.0f; }

constexpr bool is_transparent(Hsla c) noexcept { return c.a == 0.0f; }
constexpr bool hsla_eq(Hsla x, Hsla y) noexcept { return x == y; }

// r, g, b, a each × 255 truncated (saturating, NaN gives 0), packed as 0xRRGGBBAA.
std::uint32_t rgba_packed(Rgba c) noexcept;

// "hsla(0.00, 0.00%, 100.00%, 1.00)".
std::string hsla_display(Hsla c);
// "rgba(0x0044ff2d)".
std::string rgba_display(Rgba c);
// Hsla { h: 0.5, s: 0.2, l: 0.1, a: 1.0 }.
std::string debug_string(Hsla c);
std::string debug_string(Rgba c);
std::string debug_string(const ColorStop& s);

std::ostream& operator<<(std::ostream& os, Hsla c);
std::ostream& operator<<(std::ostream& os, Rgba c);

// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa", white space around it allowed; the error is the message.
tl::expected<Rgba, std::string> parse_hex_color(std::string_view text);

// Exchanges bytes 0 and 2 of every 4-byte pixel.
tl::expected<void, std::string> swap_r_and_b(std::span<std::uint8_t> pixels);
// As swap_r_and_b, then undoes premultiplied alpha where alpha is not 0.
tl::expected<void, std::string> swap_r_and_b_pa(std::span<std::uint8_t> pixels);

}  // namespace color
