/*
 * Converts Pixels, points, sizes and bounds to and from JSON. For writing, to_json makes a Writer,
 * and the overload for bounds puts out its origin and size through those for points and sizes.
 * Reading mirrors this: the decoder of a point, size or bounds first rejects repeated fields, then
 * takes its fields through an ObjectReader, which for bounds leads back to decode_point and
 * decode_size.
 */
#include "geometry/serde.h"

#include <initializer_list>
#include <string_view>

namespace geometry {

void write_json(xjson::Writer& w, Pixels p) { w.f32(p.value); }

void write_json(xjson::Writer& w, const Point<Pixels>& p) {
  w.begin_object();
  w.key("x").f32(p.x.value);
  w.key("y").f32(p.y.value);
  w.end_object();
}

void write_json(xjson::Writer& w, const Size<Pixels>& s) {
  w.begin_object();
  w.key("width").f32(s.width.value);
  w.key("height").f32(s.height.value);
  w.end_object();
}

void write_json_entries(xjson::Writer& w, const Bounds<Pixels>& b) {
  w.key("origin");
  write_json(w, b.origin);
  w.key("size");
  write_json(w, b.size);
}

void write_json(xjson::Writer& w, const Bounds<Pixels>& b) {
  w.begin_object();
  write_json_entries(w, b);
  w.end_object();
}

namespace {

template <class T>
std::string json_text(const T& value) {
  xjson::Writer w;
  write_json(w, value);
  return std::move(w).str();
}

// A parsed document never repeats a key; a value built in code might, and a field must appear once.
tl::expected<void, xjson::Error> check_unique(const xjson::Value& v, std::initializer_list<std::string_view> fields) {
  // An array or a scalar passes here: the ObjectReader made next takes the array form or reports
  // the wrong type.
  if (!v.is_object()) return {};
  for (std::string_view field : fields) {
    int seen = 0;
    for (const auto& [key, value] : v.as_object()) {
      // In {"x":1,"x":2,"y":3} the count reaches 2 at the second x, and the error is placed at its
      // value, 2. A repeated key outside the list is let through.
      if (key == field && ++seen == 2) {
        return tl::unexpected(xjson::error_at("duplicate field `" + std::string(field) + "`", value));
      }
    }
  }
  return {};
}

}  // namespace

std::string to_json(const Point<Pixels>& p) { return json_text(p); }
std::string to_json(const Size<Pixels>& s) { return json_text(s); }
std::string to_json(const Bounds<Pixels>& b) { return json_text(b); }

tl::expected<Pixels, xjson::Error> decode_pixels(const xjson::Value& v) {
  auto f = xjson::decode<float>(v);
  if (!f) return tl::unexpected(std::move(f.error()));
  return Pixels(*f);
}

tl::expected<Point<Pixels>, xjson::Error> decode_point(const xjson::Value& v) {
  if (auto unique = check_unique(v, {"x", "y"}); !unique) return tl::unexpected(std::move(unique.error()));
  xjson::ObjectReader r(v, "struct Point");
  Point<Pixels> p;
  // Array input goes by position, so the order of these calls is part of the format: [1,2] gives x
  // = 1, y = 2.
  p.x = r.required<Pixels>("x");
  p.y = r.required<Pixels>("y");
  return r.finish(std::move(p));
}

tl::expected<Size<Pixels>, xjson::Error> decode_size(const xjson::Value& v) {
  if (auto unique = check_unique(v, {"width", "height"}); !unique) return tl::unexpected(std::move(unique.error()));
  xjson::ObjectReader r(v, "struct Size");
  Size<Pixels> s;
  s.width = r.required<Pixels>("width");
  s.height = r.required<Pixels>("height");
  return r.finish(std::move(s));
}

tl::expected<Bounds<Pixels>, xjson::Error> decode_bounds(const xjson::Value& v) {
  // Runs before a field is read, so an object with two origins and no size reports the repeat, not
  // the missing size.
  if (auto unique = check_unique(v, {"origin", "size"}); !unique) return tl::unexpected(std::move(unique.error()));
  xjson::ObjectReader r(v, "struct Bounds");
  Bounds<Pixels> b;
  b.origin = r.required<Point<Pixels>>("origin");
  b.size = r.required<Size<Pixels>>("size");
  return r.finish(std::move(b));
}

}  // namespace geometry
