/*
 * Converts colours between RGBA and HSLA, and builds mixing, text output and hex parsing around
 * that. Mixing turns both colours into RGBA, works channel by channel and converts back, so hues
 * are not averaged directly. Parsing trims Unicode white space, checks the length in bytes, reads
 * one component at a time and returns failures as text. The two pixel functions change byte
 * buffers in place, four bytes to a pixel, and do not use the colour types. No function here keeps
 * state between calls.
 */
#include "color/color.h"

#include <cstdio>
#include <ostream>

#include "xstd/float_text.h"

namespace color {

// Hue is a fraction of a full turn, found from the largest channel and the difference of the other
// two. For (0, 0.5, 1): l is 0.5, d is 1, s is 1, and blue is largest, so h = (-0.5 + 4) / 6,
// about 0.583.
Hsla rgba_to_hsla(Rgba c) noexcept {
  // fmax/fmin ignore a NaN channel.
  float max = std::fmax(std::fmax(c.r, c.g), c.b);
  float min = std::fmin(std::fmin(c.r, c.g), c.b);
  float l = (max + min) * 0.5f;
  float d = max - min;
  float s;
  // Black and white have no saturation, and the formulas below would divide by zero for them.
  if (l == 0.0f || l == 1.0f) {
    s = 0.0f;
  } else if (l < 0.5f) {
    s = d / (2.0f * l);
  } else {
    s = d / (2.0f - 2.0f * l);
  }
  float h;
  // Greys have no hue. This test comes before the divisions by d; after it, a tie for the largest
  // channel goes to red first, then green.
  if (d == 0.0f) {
    h = 0.0f;
  } else if (max == c.r) {
    float m = std::fmod((c.g - c.b) / d, 6.0f);
    // fmod keeps the sign of its first argument, so hues between magenta and red come out
    // negative: (1, 0, 0.5) gives -0.5, moved to 5.5.
    if (m < 0.0f) m += 6.0f;
    h = m / 6.0f;
  } else if (max == c.g) {
    h = ((c.b - c.r) / d + 2.0f) / 6.0f;
  } else {
    h = ((c.r - c.g) / d + 4.0f) / 6.0f;
  }
  return {h, s, l, c.a};
}

// Undoes rgba_to_hsla by picking one of six hue sectors. For h = 3.5 / 6, s = 1, l = 0.5: chroma
// is 1, x is 0.5, m is 0 and the sector is 3, which gives (0, 0.5, 1).
Rgba hsla_to_rgba(Hsla c) noexcept {
  float chroma = (1.0f - std::fabs(2.0f * c.l - 1.0f)) * c.s;
  float h6 = c.h * 6.0f;
  float x = chroma * (1.0f - std::fabs(std::fmod(h6, 2.0f) - 1.0f));
  float m = c.l - chroma / 2.0f;
  // Converting a float that is NaN or outside the range of int32 is undefined in C++, so those
  // values are settled before the cast.
  std::int32_t k = [&] {
    float f = std::floor(h6);
    if (f != f) return 0;
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f < -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(f);
  }();
  float r, g, b;
  switch (k) {
    case 0:
    // A hue of exactly 1 is a full turn and lands here, giving the same red as hue 0.
    case 6:
      r = chroma + m, g = x + m, b = m;
      break;
    case 1:
      r = x + m, g = chroma + m, b = m;
      break;
    case 2:
      r = m, g = chroma + m, b = x + m;
      break;
    case 3:
      r = m, g = x + m, b = chroma + m;
      break;
    case 4:
      r = x + m, g = m, b = chroma + m;
      break;
    // Takes sector 5 and also whatever lies outside 0 to 6, negative hues included; hues are not
    // wrapped.
    default:
      r = chroma + m, g = m, b = x + m;
      break;
  }
  return {clamp01(r), clamp01(g), clamp01(b), c.a};
}

Hsla caret_blue() noexcept { return rgba_to_hsla(rgb(0x2196F3)); }

// Mixes in RGB: halfway from red to blue is the purple (0.5, 0, 0.5), where averaging the hues 0
// and 2/3 would give green. t is not limited, so values outside 0 to 1 extrapolate before the
// conversion back.
Hsla hsla_interpolate(Hsla self, Hsla other, float t) noexcept {
  Rgba p = hsla_to_rgba(self);
  Rgba q = hsla_to_rgba(other);
  Rgba mixed{p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
             self.a + (other.a - self.a) * t};
  return rgba_to_hsla(mixed);
}

// Paints other over self, weighted by other's alpha. White at alpha 0.25 over black gives 0.25 in
// each colour channel. An opaque other is returned whole, alpha included; a mixed result keeps
// self's alpha.
Hsla hsla_blend(Hsla self, Hsla other) noexcept {
  if (other.a >= 1.0f) return other;
  if (other.a <= 0.0f) return self;
  Rgba s = hsla_to_rgba(self);
  Rgba o = hsla_to_rgba(other);
  float keep = 1.0f - other.a;
  Rgba out{o.r * other.a + s.r * keep, o.g * other.a + s.g * keep, o.b * other.a + s.b * keep, self.a};
  return rgba_to_hsla(out);
}

namespace {

// Cuts off the fraction instead of rounding: 0.5 becomes 127.5, then 127.
std::uint32_t channel_byte(float v) noexcept {
  float x = v * 255.0f;
  if (!(x > 0.0f)) return 0;  // negative and NaN
  // From 2^32 on the value does not fit the result type, and the cast would be undefined.
  if (x >= 4294967296.0f) return UINT32_MAX;
  return static_cast<std::uint32_t>(x);
}

void append_fixed2(std::string& out, float v) {
  // NaN and infinities are spelled here because the C library's own spelling of them varies
  // between platforms.
  if (std::isnan(v)) {
    out.append("NaN");
    return;
  }
  if (std::isinf(v)) {
    out.append(v < 0 ? "-inf" : "inf");
    return;
  }
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(v));
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<std::size_t>(n));
  } else {
    // Beyond 60 characters: the exact text is long; let a heap buffer take it.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%.2f", static_cast<double>(v));
    // Drops the terminator that snprintf wrote into the extra place.
    big.pop_back();
    out.append(big);
  }
}

}  // namespace

// Red ends up in the top byte and alpha in the lowest, so opaque red is 0xff0000ff.
std::uint32_t rgba_packed(Rgba c) noexcept {
  return (channel_byte(c.r) << 24) | (channel_byte(c.g) << 16) | (channel_byte(c.b) << 8) | channel_byte(c.a);
}

// Scales hue to degrees and saturation and lightness to percent, but leaves alpha as it is: {0.5,
// 1, 0.25, 1} reads "hsla(180.00, 100.00%, 25.00%, 1.00)".
std::string hsla_display(Hsla c) {
  std::string out = "hsla(";
  append_fixed2(out, c.h * 360.0f);
  out.append(", ");
  append_fixed2(out, c.s * 100.0f);
  out.append("%, ");
  append_fixed2(out, c.l * 100.0f);
  out.append("%, ");
  append_fixed2(out, c.a);
  out.push_back(')');
  return out;
}

std::string rgba_display(Rgba c) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "rgba(0x%08x)", rgba_packed(c));
  return buffer;
}

std::string debug_string(Hsla c) {
  std::string out = "Hsla { h: ";
  xstd::append_f32(out, c.h, true);
  out.append(", s: ");
  xstd::append_f32(out, c.s, true);
  out.append(", l: ");
  xstd::append_f32(out, c.l, true);
  out.append(", a: ");
  xstd::append_f32(out, c.a, true);
  out.append(" }");
  return out;
}

std::string debug_string(Rgba c) {
  std::string out = "Rgba { r: ";
  xstd::append_f32(out, c.r, true);
  out.append(", g: ");
  xstd::append_f32(out, c.g, true);
  out.append(", b: ");
  xstd::append_f32(out, c.b, true);
  out.append(", a: ");
  xstd::append_f32(out, c.a, true);
  out.append(" }");
  return out;
}

std::string debug_string(const ColorStop& s) {
  std::string out = "ColorStop { position: ";
  xstd::append_f32(out, s.position, true);
  out.append(", color: ");
  out.append(debug_string(s.color));
  out.append(" }");
  return out;
}

std::ostream& operator<<(std::ostream& os, Hsla c) { return os << debug_string(c); }
std::ostream& operator<<(std::ostream& os, Rgba c) { return os << debug_string(c); }

namespace {

bool is_unicode_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the character starting at `i`; returns its length, 0 when the bytes are not UTF-8.
std::size_t decode_at(std::string_view s, std::size_t i, std::uint32_t& cp) {
  auto c = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length. For E2 80 89 that is 3, and the payload bits 2, 0
  // and 9 join to 0x2009, a thin space.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // Must precede the loop, which reads the n - 1 bytes after the lead.
  if (n == 0 || i + n > s.size()) return 0;
  cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
  for (std::size_t k = 1; k < n; ++k) {
    auto cc = static_cast<unsigned char>(s[i + k]);
    if (!is_continuation(cc)) return 0;
    cp = (cp << 6) | (cc & 0x3Fu);
  }
  return n;
}

std::string_view trim_unicode(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::uint32_t cp = 0;
    std::size_t n = decode_at(s, start, cp);
    // Bytes that are not UTF-8 stop the trimming and stay in the text.
    if (n == 0 || !is_unicode_space(cp)) break;
    start += n;
  }
  std::size_t end = s.size();
  while (end > start) {
    std::size_t begin = end - 1;
    while (begin > start && is_continuation(static_cast<unsigned char>(s[begin]))) --begin;
    std::uint32_t cp = 0;
    std::size_t n = decode_at(s, begin, cp);
    // The character must reach exactly to the current end; otherwise the tail is malformed and is
    // kept.
    if (n != end - begin || !is_unicode_space(cp)) break;
    end = begin;
  }
  return s.substr(start, end - start);
}

bool is_char_boundary(std::string_view s, std::size_t i) {
  return i == 0 || i >= s.size() || !is_continuation(static_cast<unsigned char>(s[i]));
}

// The standard radix-16 parse of an unsigned byte: one leading "+" is accepted, a lone sign is not.
tl::expected<std::uint8_t, std::string> parse_u8_radix16(std::string_view digits) {
  if (digits.empty()) return tl::unexpected(std::string("cannot parse integer from empty string"));
  if (digits[0] == '+' || digits[0] == '-') {
    if (digits.size() == 1) return tl::unexpected(std::string("invalid digit found in string"));
    // Only a plus is removed. A minus stays and fails as an invalid digit in the loop.
    if (digits[0] == '+') digits.remove_prefix(1);
  }
  unsigned value = 0;
  for (char ch : digits) {
    unsigned d;
    if (ch >= '0' && ch <= '9') {
      d = static_cast<unsigned>(ch - '0');
    } else if (ch >= 'a' && ch <= 'f') {
      d = static_cast<unsigned>(ch - 'a' + 10);
    } else if (ch >= 'A' && ch <= 'F') {
      d = static_cast<unsigned>(ch - 'A' + 10);
    } else {
      return tl::unexpected(std::string("invalid digit found in string"));
    }
    value = value * 16 + d;
    // Checked after each digit, so value stays small enough for the next multiplication however
    // long the input is.
    if (value > 0xFF) return tl::unexpected(std::string("number too large to fit in target type"));
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace

tl::expected<Rgba, std::string> parse_hex_color(std::string_view input) {
  auto format_error = [&] {
    return tl::unexpected("invalid RGBA hex color: '" + std::string(input) +
                          "'. Expected #rgb, #rgba, #rrggbb, or #rrggbbaa");
  };
  std::string_view trimmed = trim_unicode(input);
  if (trimmed.empty() || trimmed[0] != '#') return format_error();
  std::string_view hex = trimmed.substr(1);
  // Counts bytes, not characters: a two-byte letter plus one digit passes as the short form and is
  // caught by the boundary check below.
  const std::size_t n = hex.size();
  const bool short_form = n == 3 || n == 4;
  const bool long_form = n == 6 || n == 8;
  if (!short_form && !long_form) return format_error();

  static constexpr const char* kShortSuffix[4] = {
      ": r component of #rgb/#rgba for value: '", ": g component of #rgb/#rgba for value: '",
      ": b component of #rgb/#rgba for value: '", ": a component of #rgba for value: '"};
  static constexpr const char* kLongSuffix[4] = {
      ": r component of #rrggbb/#rrggbbaa for value: '", ": g component of #rrggbb/#rrggbbaa for value: '",
      ": b component of #rrggbb/#rrggbbaa for value: '", ": a component of #rrggbbaa for value: '"};

  const std::size_t width = short_form ? 1 : 2;
  const std::size_t count = (n == 4 || n == 8) ? 4 : 3;
  std::uint8_t parts[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t begin = i * width, end = begin + width;
    if (!is_char_boundary(hex, begin) || !is_char_boundary(hex, end)) {
      return tl::unexpected(std::string("invalid unicode characters in color") +
                            (short_form ? kShortSuffix[i] : kLongSuffix[i]) + std::string(input) + "'");
    }
    auto part = parse_u8_radix16(hex.substr(begin, width));
    if (!part) return tl::unexpected(std::move(part.error()));
    parts[i] = *part;
  }
  if (short_form) {
    // Set before the doubling below, which turns 0xF into 0xFF, fully opaque, just as it turns 0xA
    // into 0xAA.
    if (count == 3) parts[3] = 0xF;
    for (auto& p : parts) p = static_cast<std::uint8_t>((p << 4) | p);
  } else if (count == 3) {
    parts[3] = 0xFF;
  }
  return Rgba{parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
}

tl::expected<void, std::string> swap_r_and_b(std::span<std::uint8_t> pixels) {
  // Rejected before any byte changes. Past this point the buffer holds whole pixels, so p[i + 2]
  // stays inside it.
  if (pixels.size() % 4 != 0) return tl::unexpected(std::string("swap_r_and_b value must be a multiple of 4"));
  std::uint8_t* p = pixels.data();
  std::size_t n = pixels.size();
  std::size_t i = 0;
  // Four pixels at a time; the compiler turns the fixed-count body into wide moves.
  for (; i + 16 <= n; i += 16) {
    for (std::size_t k = 0; k < 16; k += 4) std::swap(p[i + k], p[i + k + 2]);
  }
  for (; i < n; i += 4) std::swap(p[i], p[i + 2]);
  return {};
}

// Swaps like swap_r_and_b and also divides the colour bytes by alpha, undoing premultiplication: a
// byte of 64 at alpha 128 becomes 127.5, cut to 127.
tl::expected<void, std::string> swap_r_and_b_pa(std::span<std::uint8_t> pixels) {
  if (pixels.size() % 4 != 0) {
    return tl::unexpected(std::string("swap_r_and_b_pa color must be a multiple of 4"));
  }
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    std::uint8_t* px = pixels.data() + i;
    std::swap(px[0], px[2]);
    std::uint8_t alpha = px[3];
    // Nothing can be divided by a zero alpha; such a pixel is only swapped.
    if (alpha == 0) continue;
    float factor = static_cast<float>(alpha) / 255.0f;
    for (int k = 0; k < 3; ++k) {
      float v = static_cast<float>(px[k]) / factor;
      // A colour byte above its alpha goes past 255, as 200 at alpha 100 gives 510, and must be
      // capped before the narrowing cast.
      v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
      px[k] = static_cast<std::uint8_t>(v);
    }
  }
  return {};
}

}  // namespace color
