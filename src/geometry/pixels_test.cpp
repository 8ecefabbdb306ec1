/*
 * Pins down the numeric rules of pixels and style lengths: the total order over all floats,
 * rounding and saturation, text forms, resolution to pixels or solver units, and interpolation.
 * Most expectations use exact equality, which for Pixels means equal bits, so −0 and +0 are not
 * interchangeable in them. NaNs of a chosen sign come from one helper, since the sign decides at
 * which end of the order they fall. Tests of relative lengths pass a rem size of 16 pixels
 * explicitly, as the conversions hold no state.
 */
#include "geometry/pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace geometry {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Negation flips the sign bit of a NaN too, which gives the value that orders below negative
// infinity.
float nan_with_sign(bool negative) {
  float n = std::numeric_limits<float>::quiet_NaN();
  return negative ? -n : n;
}

TEST(PixelsTotalOrder, RunsFromNegativeNanToPositiveNan) {
  // Strictly ascending in the total order.
  std::vector<float> ascending = {nan_with_sign(true), -kInf, -1e30f, -1.0f, -1e-45f, -0.0f,
                                  0.0f, 1e-45f, 1.0f, 1e30f, kInf, nan_with_sign(false)};
  // Runs over every ordered pair, including each value with itself, so a NaN must equal itself and
  // swapped arguments must give the reverse answer. Around zero the keys are consecutive: -1e-45f
  // gives -2, −0 gives -1 and +0 gives 0.
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      auto got = pixels_total_cmp(px(ascending[i]), px(ascending[j]));
      auto want = i <=> j;
      EXPECT_EQ(got, want) << "i=" << i << " j=" << j;
    }
  }
}

TEST(PixelsTotalOrder, EqualOnlyWhenBitsAreEqual) {
  EXPECT_EQ(px(nan_with_sign(false)), px(nan_with_sign(false)));
  EXPECT_NE(px(-0.0f), px(0.0f));
  EXPECT_LT(px(-0.0f), px(0.0f));
  // Same sign as the quiet NaN but a payload with the lowest bit set, so the two NaNs are unequal
  // and ordered by their bits.
  float other_nan = std::bit_cast<float>(0x7fc00001u);
  EXPECT_LT(px(nan_with_sign(false)), px(other_nan));
}

TEST(PixelsTotalOrder, MinMaxClampUseTheTotalOrder) {
  // Bits are compared because a plain float comparison treats −0 and +0 as equal.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(max(px(-0.0f), px(0.0f)).value), 0u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(min(px(0.0f), px(-0.0f)).value), 0x80000000u);
  // A positive NaN is the greatest value: max keeps it, min drops it.
  EXPECT_TRUE(std::isnan(max(px(1.0f), px(nan_with_sign(false))).value));
  EXPECT_EQ(min(px(1.0f), px(nan_with_sign(false))), px(1.0f));
  // The result must not depend on argument order, unlike a min built on the ordinary float <,
  // where every comparison with NaN is false.
  EXPECT_EQ(min(px(1.0f), px(nan_with_sign(true))), min(px(nan_with_sign(true)), px(1.0f)));
  EXPECT_TRUE(std::isnan(min(px(1.0f), px(nan_with_sign(true))).value));
  // Clamp takes the max with the low bound first: a positive NaN survives that step and is then
  // cut to 10, while a negative NaN is raised to 0 at once.
  EXPECT_EQ(clamp(px(nan_with_sign(false)), px(0.0f), px(10.0f)), px(10.0f));
  EXPECT_EQ(clamp(px(nan_with_sign(true)), px(0.0f), px(10.0f)), px(0.0f));
  EXPECT_EQ(clamp(px(5.0f), px(0.0f), px(10.0f)), px(5.0f));
}

TEST(Pixels, ZeroSignAndRounding) {
  EXPECT_TRUE(px(-0.0f).is_zero());
  EXPECT_TRUE(px(0.0f).is_zero());
  EXPECT_FALSE(px(nan_with_sign(false)).is_zero());
  EXPECT_EQ(px(-0.0f).signum(), -1.0f);
  EXPECT_EQ(px(0.0f).signum(), 1.0f);
  EXPECT_TRUE(std::isnan(px(nan_with_sign(false)).signum()));
  // This holds only because abs clears the sign bit; a −0 result would fail the bitwise
  // comparison.
  EXPECT_EQ(px(-0.0f).abs(), px(0.0f));
  struct Case {
    float in, round, floor, ceil;
  };
  // The ceiling of -0.5 is −0, so it has to be written as -0.0f; a plain 0 would convert to +0 and
  // fail.
  for (Case c : {Case{0.5f, 1, 0, 1}, Case{-0.5f, -1, -1, -0.0f}, Case{2.5f, 3, 2, 3}, Case{-2.5f, -3, -3, -2},
                 Case{1.4f, 1, 1, 2}}) {
    EXPECT_EQ(px(c.in).round(), px(c.round)) << c.in;
    EXPECT_EQ(px(c.in).floor(), px(c.floor)) << c.in;
    EXPECT_EQ(px(c.in).ceil(), px(c.ceil)) << c.in;
  }
}

TEST(Pixels, DeviceRoundingSaturates) {
  struct Case {
    float in;
    std::int32_t out;
  };
  // 2147483520 is the largest float below 2^31, so it must pass through unchanged, while anything
  // larger saturates.
  for (Case c : {Case{0.5f, 1}, Case{-0.5f, -1}, Case{1e10f, INT32_MAX}, Case{-1e10f, INT32_MIN},
                 Case{nan_with_sign(false), 0}, Case{kInf, INT32_MAX}, Case{-kInf, INT32_MIN},
                 Case{2147483520.0f, 2147483520}}) {
    EXPECT_EQ(round_to_device(c.in), c.out) << c.in;
  }
}

TEST(Pixels, Arithmetic) {
  EXPECT_EQ(px(3.0f).half(), px(1.5f));
  EXPECT_EQ(px(3.0f) / px(2.0f), 1.5f);
  EXPECT_EQ(px(3.0f) * 2.0f, px(6.0f));
  EXPECT_EQ(px(3.0f).scale(1.5f), 4.5f);
  EXPECT_EQ(lerp(px(10.0f), px(20.0f), 0.25f), px(12.5f));
  EXPECT_EQ(lerp(rems(1.0f), rems(3.0f), 0.5f), rems(2.0f));
  EXPECT_EQ(Pixels::from_f64(0.1), px(0.1f));
  // 2^24 + 1 has no exact float; the tie goes to the even neighbour, 2^24.
  EXPECT_EQ(Pixels::from_u32(16777217u), px(16777216.0f));
  EXPECT_EQ(Pixels::from_i32(-3), px(-3.0f));
}

TEST(Pixels, TimesCountConvertsAsUnsigned) {
  // As a signed number, 2^63 would turn negative, and UINT64_MAX would become -1.
  EXPECT_EQ(pixels_times_count(px(1.0f), std::uint64_t{1} << 63), px(9.223372e18f));
  EXPECT_GT(pixels_times_count(px(1.0f), UINT64_MAX).value, 0.0f);
  EXPECT_EQ(pixels_times_count(px(2.5f), 4), px(10.0f));
}

TEST(PhysicalPixels, ByteCountAndZero) {
  EXPECT_TRUE(PhysicalPixels(0).is_zero());
  EXPECT_EQ(PhysicalPixels(12).byte_count(4), 48u);
  EXPECT_EQ(debug_string(PhysicalPixels(12)), "12 px (device)");
}

TEST(LengthText, Forms) {
  struct Case {
    Length length;
    const char* text;
  };
  // Each case enters through the Length overload, so the text passes down through the narrower
  // types. Percentages are truncated and saturated: 1.618034 gives 161, and 3.0e7 × 100 exceeds
  // the 32-bit range and stops at its maximum.
  for (const Case& c : {
           Case{fraction_length(0.5f), "50%"},
           Case{golden_ratio_length(), "161%"},
           Case{fraction_length(-0.5f), "-50%"},
           Case{fraction_length(std::numeric_limits<float>::quiet_NaN()), "0%"},
           Case{fraction_length(3.0e7f), "2147483647%"},
           Case{fraction_length(-3.0e7f), "-2147483648%"},
           Case{auto_length(), "auto"},
           Case{rems_length(0.5f), "0.5rem"},
           Case{pixels_length(10.0f), "10px"},
           Case{pixels_length(0.1f), "0.1px"},
       }) {
    EXPECT_EQ(to_string(c.length), c.text);
  }
  EXPECT_EQ(to_string(px(10.0f)), "10px");
  EXPECT_EQ(debug_string(px(10.0f)), "10 px");
  // The sign of a negative zero stays visible in the text.
  EXPECT_EQ(debug_string(px(-0.0f)), "-0 px");
  EXPECT_EQ(to_string(rems(0.5f)), "0.5rem");
  EXPECT_EQ(to_string(FixedLength(rems(2.0f))), "2rem");
  EXPECT_EQ(to_string(FixedLength(px(1.25f))), "1.25px");
}

TEST(LengthResolution, ToPixels) {
  const Pixels rem = px(16.0f);
  EXPECT_EQ(FixedLength(rems(2.0f)).to_pixels(rem), px(32.0f));
  EXPECT_EQ(FixedLength(px(3.0f)).to_pixels(rem), px(3.0f));
  EXPECT_EQ(FixedLength(px(3.0f)).pixels(), px(3.0f));
  EXPECT_EQ(FixedLength(rems(3.0f)).pixels(), std::nullopt);
  EXPECT_TRUE(FixedLength(rems(-0.0f)).is_zero());
  // Equality compares the unit as well, so a default length is zero pixels and differs from zero
  // rems.
  EXPECT_EQ(FixedLength(), FixedLength(px(0.0f)));
  // The base is resolved first, 2 × 16 = 32 pixels, and the fraction then takes a quarter of it.
  EXPECT_EQ(definite_length_to_pixels(DefiniteLength::fraction(0.25f), FixedLength(rems(2.0f)), rem), px(8.0f));
  EXPECT_EQ(definite_length_to_pixels(DefiniteLength::fraction(0.5f), FixedLength(px(30.0f)), rem), px(15.0f));
  // The base plays no part for rems: 0.5 × 16 = 8.
  EXPECT_EQ(definite_length_to_pixels(DefiniteLength(rems(0.5f)), FixedLength(px(30.0f)), rem), px(8.0f));
}

TEST(LengthResolution, SolverUnits) {
  const Pixels rem = px(16.0f);
  using K = SolverDimension::Kind;
  // Rems become pixels before the device scale applies: 1.5 × 16 × 2 = 48.
  EXPECT_EQ(to_device_scaled(FixedLength(rems(1.5f)), 2.0f, rem), 48.0f);
  EXPECT_EQ(to_solver(DefiniteLength(px(10.0f)), 2.0f, rem), (SolverDimension{K::Length, 20.0f}));
  // The scale of 2 must leave a fraction alone, since it is relative to a base that the solver
  // applies.
  EXPECT_EQ(to_solver(DefiniteLength::fraction(0.5f), 2.0f, rem), (SolverDimension{K::Fraction, 0.5f}));
  EXPECT_EQ(to_solver(auto_length(), 2.0f, rem).kind, K::Auto);
  EXPECT_EQ(to_solver(rems_length(1.0f), 1.5f, rem), (SolverDimension{K::Length, 24.0f}));
}

TEST(LengthInterpolation, UnitsFractionsAndAuto) {
  const Pixels rem = px(16.0f);
  // The start is converted to the unit of the end, 10 / 16 = 0.625 rem, and halfway to 2 rem is
  // 0.625 + 1.375 × 0.5 = 1.3125.
  FixedLength mixed = lerp(FixedLength(px(10.0f)), FixedLength(rems(2.0f)), 0.5f, rem);
  EXPECT_EQ(mixed, FixedLength(rems(1.3125f)));
  EXPECT_EQ(lerp(FixedLength(rems(1.0f)), FixedLength(px(32.0f)), 0.5f, rem), FixedLength(px(24.0f)));
  // When either side is auto or a fraction, the first argument comes back unchanged, whatever the
  // value of t.
  EXPECT_EQ(length_lerp(auto_length(), pixels_length(10.0f), 0.5f, rem), auto_length());
  EXPECT_EQ(length_lerp(pixels_length(10.0f), auto_length(), 0.5f, rem), pixels_length(10.0f));
  EXPECT_EQ(length_lerp(pixels_length(10.0f), fraction_length(1.0f), 0.5f, rem), pixels_length(10.0f));
  EXPECT_EQ(lerp(DefiniteLength::fraction(0.2f), DefiniteLength(px(4.0f)), 0.5f, rem),
            DefiniteLength::fraction(0.2f));
  EXPECT_EQ(length_lerp(pixels_length(10.0f), pixels_length(20.0f), 0.5f, rem), pixels_length(15.0f));
}

TEST(LengthTags, NarrowerLengthsAreValidWiderOnes) {
  // Each widening step copies tag and value, so the unit survives both conversions.
  Length l = DefiniteLength(FixedLength(rems(3.0f)));
  EXPECT_EQ(l.tag, LengthTag::Rems);
  EXPECT_EQ(l.value, 3.0f);
  static_assert(sizeof(Length) == 8 && sizeof(FixedLength) == 8 && sizeof(DefiniteLength) == 8);
  // The registered name is a fixed string with an extra pixels segment, not the C++ qualified name
  // geometry::Pixels.
  EXPECT_EQ(xstd::type_name<Pixels>(), "geometry::pixels::Pixels");
}

}  // namespace
}  // namespace geometry
