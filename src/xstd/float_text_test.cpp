/*
 * Pins the decimal text of floats and doubles with tables of exact spellings, with the extremes of
 * the double range, and with random values parsed back to the same number. Each table row checks
 * the plain and the dot0 form of one value together. The last test covers xstd::str, which joins
 * pieces of mixed types into one string.
 */
#include "xstd/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "xstd/str.h"

namespace {

// The two spellings differ only for finite whole values; fractions, NaN and the infinities never
// get the ".0".
struct F64Case {
  double value;
  const char* text;
  const char* dot0;
};

TEST(FloatText, F64ShortestFixedForms) {
  const double inf = std::numeric_limits<double>::infinity();
  const F64Case cases[] = {
      {0.1, "0.1", "0.1"},
      {280.0, "280", "280.0"},
      {-0.0, "-0", "-0.0"},
      {0.0, "0", "0.0"},
      {1e20, "100000000000000000000", "100000000000000000000.0"},
      {1e-7, "0.0000001", "0.0000001"},
      {-2.5, "-2.5", "-2.5"},
      {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
      {123456789.125, "123456789.125", "123456789.125"},
      {1e23, "100000000000000000000000", "100000000000000000000000.0"},
      {std::nan(""), "NaN", "NaN"},
      {-std::nan(""), "NaN", "NaN"},
      {inf, "inf", "inf"},
      {-inf, "-inf", "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xstd::f64_text(c.value), c.text) << c.text;
    EXPECT_EQ(xstd::f64_text_dot0(c.value), c.dot0) << c.text;
  }
}

struct F32Case {
  float value;
  const char* text;
  const char* dot0;
};

// The values are passed as float throughout: the shortest digits must tell a value apart from its
// neighbouring floats only, which takes fewer digits than among doubles.
TEST(FloatText, F32UsesTheFloatsOwnShortestDigits) {
  const F32Case cases[] = {
      {0.1f, "0.1", "0.1"},  // widened to double it would print 0.10000000149011612
      {1.1f, "1.1", "1.1"},
      {16777216.0f, "16777216", "16777216.0"},
      // Large values need every integer place anyway; with equally short candidates the exact one wins.
      {3.4028235e38f, "340282350000000000000000000000000000000", "340282350000000000000000000000000000000.0"},
      {1e30f, "1000000000000000000000000000000", "1000000000000000000000000000000.0"},
      {-0.0f, "-0", "-0.0"},
      {0.5f, "0.5", "0.5"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN", "NaN"},
      {-std::numeric_limits<float>::infinity(), "-inf", "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xstd::f32_text(c.value), c.text) << c.text;
    EXPECT_EQ(xstd::f32_text_dot0(c.value), c.dot0) << c.text;
  }
}

TEST(FloatText, ExtremeDoublesFitAndNeverUseAnExponent) {
  const double extremes[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::min()};
  for (double v : extremes) {
    std::string text = xstd::f64_text(v);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    // The comparison is exact, without a tolerance, because the text has to parse back to the very
    // same double.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
  }
  // The smallest subnormal is about 4.9e-324, and its shortest form is 5e-324, so 323 zeros stand
  // between the point and the 5.
  EXPECT_EQ(xstd::f64_text(std::numeric_limits<double>::denorm_min()), "0." + std::string(323, '0') + "5");
  // The largest double is about 1.8e308 and has 309 integer digits, so the suffix starts at offset
  // 309.
  EXPECT_EQ(xstd::f64_text_dot0(std::numeric_limits<double>::max()).substr(309), ".0");
}

TEST(FloatText, RoundTripsRandomValues) {
  // The fixed seed gives the same engine sequence in each run, so a failure can be repeated.
  std::mt19937_64 rng(42);
  // Powers of ten from -30 to 30 stay inside the normal range of float, so the cast below neither
  // overflows nor falls to zero.
  std::uniform_real_distribution<double> exponent(-30, 30);
  for (int i = 0; i < 2000; ++i) {
    double d = std::pow(10.0, exponent(rng)) * (i % 2 ? -1 : 1);
    float f = static_cast<float>(d);
    EXPECT_EQ(std::strtod(xstd::f64_text(d).c_str(), nullptr), d);
    // Parsed with strtof, since going through strtod and narrowing would round twice.
    EXPECT_EQ(std::strtof(xstd::f32_text(f).c_str(), nullptr), f);
  }
}

TEST(FloatText, AppendFormsExtendTheText) {
  std::string out = "x=";
  // The text already in the string must stay in front of what is appended.
  xstd::append_f64(out, 2.0, true);
  out += ", y=";
  xstd::append_f32(out, 0.25f, false);
  out += ", z=";
  xstd::append_f32(out, 3.0f, false);
  EXPECT_EQ(out, "x=2.0, y=0.25, z=3");
}

TEST(Str, JoinsEveryKindOfPiece) {
  struct Viewable {
    std::string_view view() const { return "viewed"; }
  };
  std::string owned = "owned";
  // The pieces run together without separators: the char stays a letter, the bools become words, 1
  // << 40 is 1099511627776, and 0.1f prints as "0.1" and not as its widened value.
  EXPECT_EQ(xstd::str("a", std::string_view("b"), owned, 'c', true, false, -12, 42u, std::uint64_t{1} << 40, 1.5,
                      0.1f, Viewable{}),
            "abownedctruefalse-124210995116277761.50.1viewed");
  // With no pieces the result is an empty string, and an empty piece, as below, adds nothing.
  EXPECT_EQ(xstd::str(), "");
  EXPECT_EQ(xstd::str("start_conversation, provider_id=", "", ", model_id=", 7),
            "start_conversation, provider_id=, model_id=7");
}

}  // namespace
