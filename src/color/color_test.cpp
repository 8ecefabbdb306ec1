/*
 * Exercises the colour conversions, arithmetic, text forms, hex parser and pixel-buffer swaps with
 * literal inputs and expected results. Hsla equality is bitwise, so EXPECT_EQ on an Hsla demands
 * the exact float bits, while results that may round are compared with EXPECT_FLOAT_EQ. The cases
 * concentrate on the edges: NaN, values outside 0..1, ties, cut characters and buffers of the
 * wrong length.
 */
#include "color/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace color {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(Constructors, PackedIntegers) {
  EXPECT_EQ(rgb(0x2196F3), (Rgba{33 / 255.0f, 150 / 255.0f, 243 / 255.0f, 1.0f}));
  // rgb reads only the low 24 bits, so the top byte 0xAB has no effect and is not taken as alpha.
  EXPECT_EQ(rgb(0xAB2196F3), rgb(0x2196F3));
  EXPECT_EQ(rgba(0x0044ff2d), (Rgba{0.0f, 68 / 255.0f, 1.0f, 45 / 255.0f}));
  // Channels are divided but not clamped: 510 / 255 is 2 and −255 / 255 is −1.
  EXPECT_EQ(rgb_from_255(510.0f, 0.0f, -255.0f), (Rgba{2.0f, 0.0f, -1.0f, 1.0f}));
  // 400 / 360 is about 1.11 and is clamped to 1; the hue does not wrap round to 40 degrees.
  EXPECT_EQ(hsl_degrees(400.0f, 50.0f, 150.0f), (Hsla{1.0f, 0.5f, 1.0f, 1.0f}));
  EXPECT_EQ(hsl_degrees(-30.0f, 50.0f, 50.0f).h, 0.0f);
  EXPECT_EQ(hsla_degrees(180.0f, 100.0f, 50.0f, 2.0f), (Hsla{0.5f, 1.0f, 0.5f, 1.0f}));
  EXPECT_EQ(hsla_grey(-1.0f, 0.5f), (Hsla{0.0f, 0.0f, 0.0f, 0.5f}));
  // Both comparisons in clamp01 are false for NaN, so the value itself comes back.
  EXPECT_TRUE(std::isnan(hsla_clamped(kNan, 0, 0, 0).h));
}

TEST(Conversions, RgbaToHsla) {
  struct Case {
    Rgba in;
    Hsla want;
  };
  for (const Case& c : {
           Case{{0.5f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.5f, 1.0f}},
           Case{{1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}},
           Case{{0.0f, 0.0f, 0.0f, 0.3f}, {0.0f, 0.0f, 0.0f, 0.3f}},
           Case{{0.0f, 0.0f, 1.0f, 1.0f}, {4.0f / 6.0f, 1.0f, 0.5f, 1.0f}},
           Case{{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.5f, 1.0f}},
           // max == r with g < b: the remainder is negative and wraps by 6.
           Case{{1.0f, 0.0f, 0.5f, 1.0f}, {(5.5f) / 6.0f, 1.0f, 0.5f, 1.0f}},
           // A tie between g and b takes the g branch: ((b − r) / d + 2) / 6.
           Case{{0.0f, 1.0f, 1.0f, 1.0f}, {3.0f / 6.0f, 1.0f, 0.5f, 1.0f}},
       }) {
    EXPECT_EQ(rgba_to_hsla(c.in), c.want) << c.in;
  }
  // A NaN channel is ignored by max and min.
  Hsla h = rgba_to_hsla({kNan, 0.0f, 1.0f, 1.0f});
  EXPECT_EQ(h.l, 0.5f);
}

TEST(Conversions, HslaToRgba) {
  EXPECT_EQ(hsla_to_rgba(rgba_to_hsla({0.0f, 0.0f, 1.0f, 1.0f})), (Rgba{0.0f, 0.0f, 1.0f, 1.0f}));
  // Hue 1 lands on the sixth sector and equals hue 0.
  EXPECT_EQ(hsla_to_rgba(hsl_degrees(360.0f, 50.0f, 50.0f)), hsla_to_rgba(hsl_degrees(0.0f, 50.0f, 50.0f)));
  EXPECT_EQ(hsla_to_rgba(red()), (Rgba{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(hsla_to_rgba(white()), (Rgba{1.0f, 1.0f, 1.0f, 1.0f}));
  // Out-of-range inputs are clamped per channel; NaN hue takes sector 0.
  Rgba over = hsla_to_rgba({0.0f, 2.0f, 0.5f, 1.0f});
  // With saturation 2 and lightness 0.5, chroma is 2 and the offset m is −0.5, so red is 1.5 and
  // green −0.5 before the clamp.
  EXPECT_EQ(over.r, 1.0f);
  EXPECT_EQ(over.g, 0.0f);
  // Hue 1.5 / 6 is halfway through the second sector: green is full and red is 1 − |1.5 − 1| =
  // 0.5.
  EXPECT_EQ(hsla_to_rgba({1.5f / 6.0f, 1.0f, 0.5f, 1.0f}), (Rgba{0.5f, 1.0f, 0.0f, 1.0f}));
  // Sectors outside 0..6 take the last branch: (c+m, m, x+m), clamped.
  EXPECT_EQ(hsla_to_rgba({-0.1f, 1.0f, 0.5f, 1.0f}), (Rgba{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(hsla_to_rgba({1e12f, 1.0f, 0.5f, 0.25f}).a, 0.25f);
  // A NaN hue lands in sector 0; the NaN passes through the clamp.
  Rgba nan_hue = hsla_to_rgba({kNan, 1.0f, 0.5f, 1.0f});
  EXPECT_EQ(nan_hue.r, 1.0f);
  EXPECT_TRUE(std::isnan(nan_hue.g));
  EXPECT_EQ(nan_hue.b, 0.0f);
}

TEST(Arithmetic, BlendAndInterpolate) {
  Hsla base{0.1f, 0.2f, 0.3f, 1.0f};
  Hsla opaque{0.7f, 0.9f, 0.4f, 1.0f};
  EXPECT_EQ(hsla_blend(base, opaque), opaque);  // no conversion: the hue survives as it is
  Hsla clear{0.7f, 0.9f, 0.4f, 0.0f};
  EXPECT_EQ(hsla_blend(base, clear), base);
  Hsla half_white{0.0f, 0.0f, 1.0f, 0.5f};
  // Half of white over opaque black gives 0.5 in the three colour channels, and alpha stays 1.
  Hsla blended = hsla_blend(black(), half_white);
  EXPECT_EQ(blended, (Hsla{0.0f, 0.0f, 0.5f, 1.0f}));

  // Interpolation goes through red-green-blue even at t = 0, so the expected value is base after a
  // round trip, not base itself, whose bits may differ.
  Hsla through = rgba_to_hsla(hsla_to_rgba(base));
  EXPECT_EQ(hsla_interpolate(base, opaque, 0.0f), through);
  Hsla end = hsla_interpolate(base, opaque, 1.0f);
  EXPECT_EQ(end, rgba_to_hsla(hsla_to_rgba(opaque)));
  // Channels are mixed without weighting by alpha: fully transparent white still contributes half
  // its lightness, giving 0.5 rather than 0.
  Hsla mid = hsla_interpolate(black(), hsla_with_alpha(white(), 0.0f), 0.5f);
  EXPECT_EQ(mid, (Hsla{0.0f, 0.0f, 0.5f, 0.5f}));
}

TEST(Arithmetic, AdjustRule) {
  struct Case {
    float v, x, want;
  };
  // 0.4 by 0.5 is 0.4 + 0.6 × 0.5 = 0.7, and by −0.5 it is 0.4 × 0.5 = 0.2. NaN fails the x > 0
  // test, then fmax ignores it and returns −1, so the factor is 0.
  for (Case c : {Case{0.4f, 0.5f, 0.7f}, Case{0.4f, -0.5f, 0.2f}, Case{0.4f, 2.0f, 1.0f}, Case{0.4f, -3.0f, 0.0f},
                 Case{0.4f, 0.0f, 0.4f}, Case{0.4f, kNan, 0.0f}}) {
    EXPECT_FLOAT_EQ(adjust_lightness({0, 0, c.v, 1}, c.x).l, c.want) << c.v << " by " << c.x;
    EXPECT_FLOAT_EQ(adjust_saturation({0, c.v, 0, 1}, c.x).s, c.want);
    EXPECT_FLOAT_EQ(adjust_alpha({0, 0, 0, c.v}, c.x).a, c.want);
  }
  ColorStop stop{0.25f, {0.1f, 0.2f, 0.3f, 0.8f}};
  // The offset for 0.5 is −0.5, which adjust turns into a factor of 0.5: 0.8 becomes 0.4.
  ColorStop adjusted = color_stop_adjust_alpha(stop, clamped_unit_offset(0.5f));
  EXPECT_EQ(adjusted.position, 0.25f);
  EXPECT_FLOAT_EQ(adjusted.color.a, 0.4f);
  EXPECT_EQ(clamped_unit_offset(2.0f), 0.0f);
  EXPECT_EQ(clamped_unit_offset(-1.0f), -1.0f);
}

TEST(Arithmetic, AlphaOperations) {
  Hsla c{0.5f, 0.5f, 0.5f, 0.8f};
  // hsla_opacity replaces alpha by the clamped argument; the old 0.8 plays no part.
  // hsla_with_alpha replaces it too, but without the clamp.
  EXPECT_EQ(hsla_opacity(c, 1.5f).a, 1.0f);
  EXPECT_EQ(hsla_with_alpha(c, 1.5f).a, 1.5f);
  Hsla f = c;
  // Fading multiplies the present alpha by 1 − x, so 1 clears it and 0 leaves it as it was.
  hsla_fade_out(f, 1.0f);
  EXPECT_EQ(f.a, 0.0f);
  f = c;
  hsla_fade_out(f, 0.0f);
  EXPECT_EQ(f.a, 0.8f);
  EXPECT_TRUE(is_transparent(transparent_white()));
  // NaN compares unequal to 0, so a NaN alpha does not count as transparent.
  EXPECT_FALSE(is_transparent(hsla_with_alpha(white(), kNan)));
}

TEST(Equality, BitForBit) {
  // An ordinary float comparison would give the opposite answer for both this pair and the NaN
  // pair below.
  EXPECT_FALSE(hsla_eq({0.0f, 0, 0, 1}, {-0.0f, 0, 0, 1}));
  EXPECT_TRUE(hsla_eq({kNan, 0, 0, 1}, {kNan, 0, 0, 1}));
  EXPECT_TRUE(hsla_eq(caret_blue(), rgba_to_hsla(rgb(0x2196F3))));
}

TEST(TextForms, DisplayAndDebug) {
  EXPECT_EQ(hsla_display(white()), "hsla(0.00, 0.00%, 100.00%, 1.00)");
  // The hue is shown in degrees, 0.5 × 360 = 180, and saturation and lightness in percent.
  EXPECT_EQ(hsla_display({0.5f, 0.25f, 0.125f, 0.5f}), "hsla(180.00, 25.00%, 12.50%, 0.50)");
  EXPECT_EQ(hsla_display({kNan, 0.0f, 0.0f, 1.0f}), "hsla(NaN, 0.00%, 0.00%, 1.00)");
  EXPECT_EQ(rgba_display(rgba(0x0044ff2d)), "rgba(0x0044ff2d)");
  EXPECT_EQ(rgba_display(rgba(0)), "rgba(0x00000000)");
  // 0.5 × 255 = 127.5 is truncated to 127 (0x7f), −1 saturates at 0 and NaN gives 0.
  EXPECT_EQ(rgba_display({0.5f, -1.0f, kNan, 1.0f}), "rgba(0x7f0000ff)");
  // Channels beyond 1 are not masked: they spill into the neighbouring bits.
  EXPECT_EQ(rgba_display({0.0f, 0.0f, 0.0f, 2.0f}), "rgba(0x000001fe)");
  // As n runs over 0..255, each channel takes all 256 byte values. Packing truncates, so a
  // quotient that came back slightly below its byte would lose one and fail here.
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t packed = (n << 24) | ((255 - n) << 16) | (n << 8) | (n ^ 0x5a);
    ASSERT_EQ(rgba_packed(rgba(packed)), packed) << n;
  }
  EXPECT_EQ(debug_string(Hsla{0.5f, 0.2f, 0.1f, 1.0f}), "Hsla { h: 0.5, s: 0.2, l: 0.1, a: 1.0 }");
  EXPECT_EQ(debug_string(ColorStop{0.0f, black()}),
            "ColorStop { position: 0.0, color: Hsla { h: 0.0, s: 0.0, l: 0.0, a: 1.0 } }");
}

TEST(ParseHexColor, Forms) {
  struct Case {
    const char* text;
    Rgba want;
  };
  // Short forms double each digit, so 8 becomes 0x88. In the long forms a component is two
  // characters and may start with a plus sign: "+f" is 15 and "+a" is 10. Trimming also covers the
  // ideographic and no-break spaces.
  for (const Case& c : {
           Case{"  #FFF \t", {1, 1, 1, 1}},
           Case{"\u3000#fff\u00a0", {1, 1, 1, 1}},
           Case{"#fff0", {1, 1, 1, 0}},
           Case{"#f80", {1, 0x88 / 255.0f, 0, 1}},
           Case{"#2196F3", rgb(0x2196F3)},
           Case{"#0044ff2d", rgba(0x0044ff2d)},
           Case{"#+f0000", {15 / 255.0f, 0, 0, 1}},
           Case{"#00+a00+b", {0, 10 / 255.0f, 0, 11 / 255.0f}},
       }) {
    auto got = parse_hex_color(c.text);
    ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error();
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST(ParseHexColor, Errors) {
  // The message quotes the text as it was passed in, with the surrounding white space that parsing
  // ignores.
  auto format = [](const std::string& in) {
    return "invalid RGBA hex color: '" + in + "'. Expected #rgb, #rgba, #rrggbb, or #rrggbbaa";
  };
  const std::string digit = "invalid digit found in string";
  struct Case {
    std::string text;
    std::string want;
  };
  // Length is judged first, in bytes after trimming, and then the components from r onward; the
  // first failure decides the message. A component boundary inside a multi-byte character gives
  // the unicode message, while a whole character that is no digit gives the digit message. So
  // "#00é00" has six bytes after the hash, and its g component is exactly the é.
  std::vector<Case> cases = {
      {"fff", format("fff")},
      {"x#fff", format("x#fff")},
      {" x#fff ", format(" x#fff ")},
      {"", format("")},
      {"#", format("#")},
      {"#ffff0", format("#ffff0")},
      {"#fffffff", format("#fffffff")},
      {"#ggg", digit},
      {"#fgg", digit},
      {"#-f0000", digit},
      {"#+ff", digit},  // a lone plus sign in the short form
      {"#f+f", digit},
      {"#ff00ffg0", digit},
      {"#12 456", digit},
      // Two-byte character first: three bytes in all, the r component cuts it.
      {"#\u00e91", "invalid unicode characters in color: r component of #rgb/#rgba for value: '#\u00e91'"},
      {" #1\u00e9 ", "invalid unicode characters in color: g component of #rgb/#rgba for value: ' #1\u00e9 '"},
      {"#12\u00e9", "invalid unicode characters in color: b component of #rgb/#rgba for value: '#12\u00e9'"},
      {"#\u20ac123", "invalid unicode characters in color: r component of #rrggbb/#rrggbbaa for value: '#\u20ac123'"},
      {"#0\u00e9000", "invalid unicode characters in color: r component of #rrggbb/#rrggbbaa for value: '#0\u00e9000'"},
      {"#000\u00e90", "invalid unicode characters in color: g component of #rrggbb/#rrggbbaa for value: '#000\u00e90'"},
      {"#fffff\u00e9f", "invalid unicode characters in color: b component of #rrggbb/#rrggbbaa for value: '#fffff\u00e9f'"},
      {"#00\u00e900", digit},     // on character boundaries but not a digit
      {"#ffffff\u00e9", digit},   // the a component is one two-byte character
      {"#0000000\u00e9", format("#0000000\u00e9")},  // nine bytes
      {"#g\u00e9", digit},  // r fails before g is looked at
  };
  for (const Case& c : cases) {
    auto got = parse_hex_color(c.text);
    ASSERT_FALSE(got.has_value()) << c.text;
    EXPECT_EQ(got.error(), c.want) << c.text;
  }
}

TEST(PixelBuffers, SwapRedAndBlue) {
  std::vector<std::uint8_t> six = {1, 2, 3, 4, 5, 6};
  auto err = swap_r_and_b(six);
  ASSERT_FALSE(err.has_value());
  EXPECT_EQ(err.error(), "swap_r_and_b value must be a multiple of 4");
  // The length is checked before any byte is written, so a rejected buffer is unchanged.
  EXPECT_EQ(six, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));

  std::vector<std::uint8_t> eight = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(swap_r_and_b(eight).has_value());
  EXPECT_EQ(eight, (std::vector<std::uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));

  // Wide path and tail give the same result as pixel by pixel.
  std::vector<std::uint8_t> many(4 * 7);
  // Bytes hold their own index, so after the swap byte 4p must read 4p + 2 and the reverse. Seven
  // pixels also leave a remainder for steps of two or four pixels.
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(swap_r_and_b(many).has_value());
  for (std::size_t p = 0; p < 7; ++p) {
    EXPECT_EQ(many[4 * p], 4 * p + 2);
    EXPECT_EQ(many[4 * p + 2], 4 * p);
  }
}

TEST(PixelBuffers, SwapAndUnpremultiply) {
  std::vector<std::uint8_t> px = {100, 50, 25, 128, 10, 20, 30, 0, 200, 200, 200, 100};
  ASSERT_TRUE(swap_r_and_b_pa(px).has_value());
  // The first pixel swaps to 25, 50, 100 and is multiplied by 255 / 128: 49.8, 99.6 and 199.2,
  // truncated. The second has alpha 0 and is only swapped. In the third, 200 × 255 / 100 = 510
  // saturates at 255.
  EXPECT_EQ(px, (std::vector<std::uint8_t>{49, 99, 199, 128, 30, 20, 10, 0, 255, 255, 255, 100}));
  std::vector<std::uint8_t> bad = {1, 2, 3};
  auto err = swap_r_and_b_pa(bad);
  ASSERT_FALSE(err.has_value());
  EXPECT_EQ(err.error(), "swap_r_and_b_pa color must be a multiple of 4");
  EXPECT_EQ(bad, (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace color
