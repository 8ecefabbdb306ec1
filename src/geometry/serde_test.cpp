/*
 * Pins the JSON form of the geometry types from both sides: exact output text, bit-exact round
 * trips, the accepted object and array shapes, and the messages for rejected input. Most reading
 * cases start from text and reach the decoders through the xjson::Decode specialisations; the
 * repeated-field case builds its value by hand and calls decode_point directly.
 */
#include "geometry/serde.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace geometry {
namespace {

// The last two arguments are a width and a height, not the opposite corner: rect(1, 2, 3, 4) ends
// at (4, 6).
Bounds<Pixels> rect(float x, float y, float w, float h) { return {{px(x), px(y)}, {px(w), px(h)}}; }

TEST(GeometryJson, WritesCompactShortestFloats) {
  EXPECT_EQ(to_json(rect(160, 90, 900, 576)),
            R"({"origin":{"x":160.0,"y":90.0},"size":{"width":900.0,"height":576.0}})");
  // As a double, 0.1f is about 0.10000000149, so formatting at double precision would show here.
  // Negative zero has to keep its sign.
  EXPECT_EQ(to_json(point(px(0.1f), px(-0.0f))), R"({"x":0.1,"y":-0.0})");
  EXPECT_EQ(to_json(size(px(1e-3f), px(16777216.0f))), R"({"width":0.001,"height":16777216.0})");
  EXPECT_EQ(to_json(point(px(std::numeric_limits<float>::quiet_NaN()), px(std::numeric_limits<float>::infinity()))),
            R"({"x":null,"y":null})");
  // An enclosing record writes its tag first, then the bounds entries.
  xjson::Writer w;
  w.begin_object().key("type").string("windowed");
  write_json_entries(w, rect(160, 90, 900, 576));
  w.end_object();
  EXPECT_EQ(w.str(), R"({"type":"windowed","origin":{"x":160.0,"y":90.0},"size":{"width":900.0,"height":576.0}})");
}

TEST(GeometryJson, RoundTripsBitIdentical) {
  // Among these are the largest finite float, the smallest subnormal (1e-45f, whose half rounds to
  // a width of 0) and negative zero.
  for (float v : {0.1f, 1.0f / 3.0f, -123.456f, 3.4028235e38f, 1e-45f, 900.0f, -0.0f}) {
    Bounds<Pixels> b = rect(v, -v, v * 0.5f, 0.5f);
    auto back = xjson::from_json<Bounds<Pixels>>(to_json(b));
    ASSERT_TRUE(back.has_value()) << v << ": " << back.error().to_string();
    // Compares bits because 0.0 == -0.0 holds, so a lost sign would slip through the equality
    // check below.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back->origin.x.value), std::bit_cast<std::uint32_t>(v)) << v;
    EXPECT_EQ(*back, b) << v;
  }
  EXPECT_EQ(to_json(point(px(0.1f), px(0.2f))), R"({"x":0.1,"y":0.2})");
}

TEST(GeometryJson, ReadsObjectsAndArrays) {
  struct Case {
    const char* text;
    Bounds<Pixels> want;
  };
  // Covers swapped fields with an unknown key, nested arrays, an array inside an object, an
  // enclosing record's tag, and exponents. 16777217 is 2^24 + 1, which a 32-bit float can't hold;
  // it lies halfway between two floats and rounds to the even one, 16777216.
  for (const Case& c : {
           Case{R"({"size":{"width":900,"height":576},"origin":{"x":1,"y":2},"extra":true})", rect(1, 2, 900, 576)},
           Case{R"([[1,2],[3,4]])", rect(1, 2, 3, 4)},
           Case{R"({"origin":[1.5,-2],"size":{"height":4,"width":3}})", rect(1.5f, -2, 3, 4)},
           Case{R"({"type":"windowed","origin":{"x":160.0,"y":90.0},"size":{"width":900.0,"height":576.0}})",
                rect(160, 90, 900, 576)},
           Case{R"({"origin":{"x":1e2,"y":-0.1e1},"size":{"width":0.1,"height":16777217}})",
                rect(100, -1, 0.1f, 16777216.0f)},
       }) {
    auto got = xjson::from_json<Bounds<Pixels>>(c.text);
    ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error().to_string();
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST(GeometryJson, ReadErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Length errors name the level that failed: the outer array is a Bounds, an inner one a Point or
  // a Size.
  for (const Case& c : {
           Case{R"([[1,2]])", "invalid length 1, expected struct Bounds with 2 elements"},
           Case{R"([[1,2],[3,4],[5,6]])", "invalid length 3, expected struct Bounds with 2 elements"},
           Case{R"({"origin":[1],"size":[3,4]})", "invalid length 1, expected struct Point with 2 elements"},
           Case{R"({"origin":{"x":1,"y":2},"size":[3]})", "invalid length 1, expected struct Size with 2 elements"},
           Case{R"({"origin":{"x":1,"y":2}})", "missing field `size`"},
           Case{R"({"origin":{"y":2},"size":[3,4]})", "missing field `x`"},
           Case{R"({"origin":{"x":1,"x":2,"y":3},"size":[3,4]})", "duplicate field `x`"},
           Case{R"("bounds")", "invalid type: string \"bounds\", expected struct Bounds"},
           Case{R"({"origin":7,"size":[3,4]})", "invalid type: integer `7`, expected struct Point"},
           Case{R"({"origin":[1,2],"size":true})", "invalid type: boolean `true`, expected struct Size"},
           Case{R"({"origin":[null,2],"size":[3,4]})", "invalid type: null, expected f32"},
           Case{R"({"origin":["1",2],"size":[3,4]})", "invalid type: string \"1\", expected f32"},
       }) {
    auto got = xjson::from_json<Bounds<Pixels>>(c.text);
    ASSERT_FALSE(got.has_value()) << c.text;
    // Searches for the text instead of comparing the whole message, so anything placed around it
    // is not pinned.
    EXPECT_NE(got.error().message.find(c.message), std::string::npos)
        << c.text << " gave: " << got.error().to_string();
  }
  // Non-finite coordinates are written as null and so do not read back.
  auto nan = xjson::from_json<Bounds<Pixels>>(to_json(rect(std::numeric_limits<float>::quiet_NaN(), 0, 1, 1)));
  ASSERT_FALSE(nan.has_value());
  EXPECT_EQ(nan.error().message, "invalid type: null, expected f32");
}

TEST(GeometryJson, RepeatedFieldInABuiltValue) {
  // Filling the Object directly bypasses the parser, which refuses repeated keys itself, so here
  // the answer comes from check_unique.
  xjson::Object members;
  members.emplace_back("x", xjson::Value::integer(1));
  members.emplace_back("x", xjson::Value::integer(2));
  members.emplace_back("y", xjson::Value::integer(3));
  auto got = decode_point(xjson::Value::object(std::move(members)));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message, "duplicate field `x`");
}

}  // namespace
}  // namespace geometry
