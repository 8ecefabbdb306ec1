#pragma once
// The JSON form of points, sizes and rectangles of Pixels (window placement in the configuration
// file): compact objects, coordinates in the shortest form that reads back as the same 32-bit float
// with ".0" on whole values, non-finite coordinates as null. Reading takes an object (unknown keys
// skipped, each field exactly once) or an array of the fields in order.
#include <string>

#include <tl/expected.hpp>

#include "geometry/geometry.h"
#include "xjson/decode.h"
#include "xjson/json.h"

namespace geometry {

void write_json(xjson::Writer& w, Pixels p);
void write_json(xjson::Writer& w, const Point<Pixels>& p);
void write_json(xjson::Writer& w, const Size<Pixels>& s);
void write_json(xjson::Writer& w, const Bounds<Pixels>& b);
// The "origin" and "size" entries alone, into an object the caller has opened (an enclosing record
// writes its own entries first).
void write_json_entries(xjson::Writer& w, const Bounds<Pixels>& b);

std::string to_json(const Point<Pixels>& p);
std::string to_json(const Size<Pixels>& s);
std::string to_json(const Bounds<Pixels>& b);

tl::expected<Pixels, xjson::Error> decode_pixels(const xjson::Value& v);
tl::expected<Point<Pixels>, xjson::Error> decode_point(const xjson::Value& v);
tl::expected<Size<Pixels>, xjson::Error> decode_size(const xjson::Value& v);
// The enclosing record's own entries (a tag) are skipped as unknown keys.
tl::expected<Bounds<Pixels>, xjson::Error> decode_bounds(const xjson::Value& v);

}  // namespace geometry

template <>
struct xjson::Decode<geometry::Pixels> {
  static tl::expected<geometry::Pixels, xjson::Error> decode(const xjson::Value& v) {
    return geometry::decode_pixels(v);
  }
};
template <>
struct xjson::Decode<geometry::Point<geometry::Pixels>> {
  static tl::expected<geometry::Point<geometry::Pixels>, xjson::Error> decode(const xjson::Value& v) {
    return geometry::decode_point(v);
  }
};
template <>
struct xjson::Decode<geometry::Size<geometry::Pixels>> {
  static tl::expected<geometry::Size<geometry::Pixels>, xjson::Error> decode(const xjson::Value& v) {
    return geometry::decode_size(v);
  }
};
template <>
struct xjson::Decode<geometry::Bounds<geometry::Pixels>> {
  static tl::expected<geometry::Bounds<geometry::Pixels>, xjson::Error> decode(const xjson::Value& v) {
    return geometry::decode_bounds(v);
  }
};
