#pragma once
// Typed decoding of parsed JSON values into records, unions and enumerations, with error texts in
// the form the wire formats quote ("invalid type: string \"abc\", expected u32 at line 1 column 9").
//
// Built-in decoders: bool, every integer type (range-checked; fractions and exponents rejected),
// float and double (any JSON number), std::string, xstd::SharedString, std::optional<T> (null is
// absent), std::vector<T>, std::map<std::string, T>, and Value (a copy).
//
// A record type makes itself decodable either with a static member
//     static tl::expected<Usage, xjson::Error> decode_json(const xjson::Value& v);
// or by specialising xjson::Decode<Usage> with the same static `decode`. A record decoder reads:
//
//     tl::expected<Usage, xjson::Error> Usage::decode_json(const xjson::Value& v) {
//       xjson::ObjectReader r(v, "struct Usage");
//       Usage u;
//       u.prompt_tokens = r.required<std::uint32_t>("prompt_tokens");
//       u.cached = r.optional<std::uint32_t>("cached");           // missing or null: absent
//       u.parts = r.defaulted<std::vector<Part>>("parts", {});    // missing: the default
//       return r.finish(std::move(u));
//     }
//
// Fields are read in declaration order, one call each, every call made (no early return): the calls
// also define the array form, where a JSON array holds the field values in that order. Keys not read
// are skipped. The first error in document order is reported, missing fields after member errors, as
// a streaming reader would meet them. Values returned after an error are defaults, so field types must
// be default-constructible; use finish() to learn the outcome.
//
// Building the record inside finish() works too when the fields are given in a braced list, which is
// evaluated left to right: `return r.finish(Point{r.required<float>("x"), r.required<float>("y")});`
// (not with parentheses, whose argument order is unspecified). Every field reader also takes a
// decoder of its own as a second argument: `r.required<Mode>("mode", decode_mode)`.
//
// Unions and enumerations:
//
//     using ResponseStream = std::variant<Chunk, ResponseError>;
//     xjson::decode_untagged<ResponseStream>(v, "ResponseStream", &xjson::decode<Chunk>,
//                                            &xjson::decode<ResponseError>);
//     xjson::decode_tagged<Part>(v, "Part", "type", {{"text", &decode_text_part},
//                                                    {"file", &xjson::into<Part, File>}});
//     constexpr xjson::EnumEntry<Mode> kModes[] = {{"LIGHT", Mode::Light}, {"DARK", Mode::Dark}};
//     xjson::decode_enum(v, "AppThemeMode", kModes);   xjson::enum_text(Mode::Dark, kModes);
//
// decode_untagged() tries alternatives in order and keeps the first that fits; decode_tagged() reads
// the tag member (anywhere in the object) and hands the whole object to the variant's decoder.
//
// Positions: errors about a value carry the position of its last character; an error made by a
// decoder without a position (Error::line == 0) gets the position of the member or element it came
// from when it passes up through a record, list or map. Untagged-union failures carry no position of
// their own.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "xjson/json.h"
#include "xstd/shared_string.h"

namespace xjson {

// ---------------------------------------------------------------------------------------------------
// Error texts

// How a value is named in "invalid type" errors: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"abc\"", "sequence", "map".
std::string describe(const Value& v);

// An error at the position of `at`.
Error error_at(std::string message, const Value& at);
// Fills in `at`'s position when `e` has none.
Error with_position(Error e, const Value& at);
// "invalid type: <describe(v)>, expected <expected>" (a number beyond the double range reports
// "number out of range" instead).
Error invalid_type(const Value& v, std::string_view expected);
// "invalid value: <describe(v)>, expected <expected>".
Error invalid_value(const Value& v, std::string_view expected);
// "invalid length <len>, expected <expected>".
Error invalid_length(std::size_t len, std::string_view expected, const Value& at);
// "missing field `<field>`".
Error missing_field(std::string_view field, const Value& at);
// "unknown variant `<variant>`, expected one of `a`, `b`, `c`" ("expected `a`", "expected `a` or `b`",
// "there are no variants").
Error unknown_variant(std::string_view variant, std::span<const std::string_view> expected, const Value& at);

// ---------------------------------------------------------------------------------------------------
// The decoding trait

template <class T>
struct Decode {
  static tl::expected<T, Error> decode(const Value& v)
    requires requires { { T::decode_json(v) } -> std::same_as<tl::expected<T, Error>>; }
  {
    return T::decode_json(v);
  }
};

template <class T>
concept Decodable = requires(const Value& v) {
  { Decode<T>::decode(v) } -> std::same_as<tl::expected<T, Error>>;
};

template <Decodable T>
tl::expected<T, Error> decode(const Value& v) {
  return Decode<T>::decode(v);
}

// Parses `text` (one JSON value, white space around it) and decodes it as a T.
template <Decodable T>
tl::expected<T, Error> from_json(std::string_view text, DuplicateKeys duplicates = DuplicateKeys::Reject) {
  auto v = parse(text, duplicates);
  if (!v) return tl::unexpected(std::move(v.error()));
  return Decode<T>::decode(*v);
}

// Decodes a U and converts it to T: a union's alternative (`&xjson::into<Content, SharedString>`).
template <class T, Decodable U>
tl::expected<T, Error> into(const Value& v) {
  auto u = Decode<U>::decode(v);
  if (!u) return tl::unexpected(std::move(u.error()));
  return T(std::move(*u));
}

namespace detail {

// A number literal as decoders see it: an integer when it has neither fraction nor exponent and fits
// in 64 bits (negative in i64, otherwise u64), else a double ("-0" is the double -0.0); OutOfRange
// when it exceeds the double range.
struct Number {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float, OutOfRange } kind;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};
Number classify(const std::string& literal);

// Integers: the value checked against [min, max]; `name` is "u32", "i64", ...
tl::expected<std::uint64_t, Error> decode_unsigned(const Value& v, std::uint64_t max, std::string_view name);
tl::expected<std::int64_t, Error> decode_signed(const Value& v, std::int64_t min, std::int64_t max,
                                                std::string_view name);
tl::expected<double, Error> decode_f64(const Value& v);
tl::expected<float, Error> decode_f32(const Value& v);

template <class I>
constexpr std::string_view integer_name() {
  if constexpr (std::is_signed_v<I>) {
    if constexpr (sizeof(I) == 1) return "i8";
    else if constexpr (sizeof(I) == 2) return "i16";
    else if constexpr (sizeof(I) == 4) return "i32";
    else return "i64";
  } else {
    if constexpr (sizeof(I) == 1) return "u8";
    else if constexpr (sizeof(I) == 2) return "u16";
    else if constexpr (sizeof(I) == 4) return "u32";
    else return "u64";
  }
}

// The tag member of an internally tagged union: its value, or the error for a value that is not an
// object or has no tag.
tl::expected<const Value*, Error> find_tag(const Value& v, std::string_view enum_name, std::string_view tag_key);
// The variant index of a tag value, given the variant texts.
// Errors are placed at `at`, the union's value.
tl::expected<std::size_t, Error> tag_index(const Value& tag, std::span<const std::string_view> tags, const Value& at);

}  // namespace detail

template <>
struct Decode<bool> {
  static tl::expected<bool, Error> decode(const Value& v) {
    if (!v.is_bool()) return tl::unexpected(invalid_type(v, "a boolean"));
    return v.as_bool();
  }
};

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
struct Decode<I> {
  static tl::expected<I, Error> decode(const Value& v) {
    if constexpr (std::is_signed_v<I>) {
      auto r = detail::decode_signed(v, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(),
                                     detail::integer_name<I>());
      if (!r) return tl::unexpected(std::move(r.error()));
      return static_cast<I>(*r);
    } else {
      auto r = detail::decode_unsigned(v, std::numeric_limits<I>::max(), detail::integer_name<I>());
      if (!r) return tl::unexpected(std::move(r.error()));
      return static_cast<I>(*r);
    }
  }
};

template <>
struct Decode<double> {
  static tl::expected<double, Error> decode(const Value& v) { return detail::decode_f64(v); }
};

template <>
struct Decode<float> {
  static tl::expected<float, Error> decode(const Value& v) { return detail::decode_f32(v); }
};

template <>
struct Decode<std::string> {
  static tl::expected<std::string, Error> decode(const Value& v) {
    if (!v.is_string()) return tl::unexpected(invalid_type(v, "a string"));
    return v.as_string();
  }
};

template <>
struct Decode<xstd::SharedString> {
  static tl::expected<xstd::SharedString, Error> decode(const Value& v) {
    if (!v.is_string()) return tl::unexpected(invalid_type(v, "a string"));
    return xstd::SharedString(v.as_string());
  }
};

template <>
struct Decode<Value> {
  static tl::expected<Value, Error> decode(const Value& v) { return v; }
};

template <Decodable T>
struct Decode<std::optional<T>> {
  static tl::expected<std::optional<T>, Error> decode(const Value& v) {
    if (v.is_null()) return std::optional<T>();
    auto r = Decode<T>::decode(v);
    if (!r) return tl::unexpected(std::move(r.error()));
    return std::optional<T>(std::move(*r));
  }
};

template <Decodable T>
struct Decode<std::vector<T>> {
  static tl::expected<std::vector<T>, Error> decode(const Value& v) {
    if (!v.is_array()) return tl::unexpected(invalid_type(v, "a sequence"));
    std::vector<T> out;
    out.reserve(v.as_array().size());
    for (const auto& e : v.as_array()) {
      auto r = Decode<T>::decode(e);
      if (!r) return tl::unexpected(with_position(std::move(r.error()), e));
      out.push_back(std::move(*r));
    }
    return out;
  }
};

template <Decodable T>
struct Decode<std::map<std::string, T>> {
  static tl::expected<std::map<std::string, T>, Error> decode(const Value& v) {
    if (!v.is_object()) return tl::unexpected(invalid_type(v, "a map"));
    std::map<std::string, T> out;
    for (const auto& [k, e] : v.as_object()) {
      auto r = Decode<T>::decode(e);
      if (!r) return tl::unexpected(with_position(std::move(r.error()), e));
      out.emplace(k, std::move(*r));
    }
    return out;
  }
};

// ---------------------------------------------------------------------------------------------------
// Records

class ObjectReader {
 public:
  enum class Form : std::uint8_t {
    ObjectOrArray,  // an object, or an array of the field values in declaration order
    ObjectOnly,
  };

  // `expecting` names the record in errors: "struct Bounds".
  ObjectReader(const Value& v, std::string_view expecting, Form form = Form::ObjectOrArray);
  ObjectReader(const ObjectReader&) = delete;
  ObjectReader& operator=(const ObjectReader&) = delete;

  // A field that must be present (null is passed to T's decoder, which rejects it unless T allows it).
  template <Decodable T>
  T required(std::string_view key) {
    return required<T>(key, &Decode<T>::decode);
  }
  template <class T, class F>
  T required(std::string_view key, F&& decode_fn) {
    const Value* v = next(key, Presence::Required);
    if (!v) return T{};
    auto r = decode_fn(*v);
    if (!r) {
      fail(std::move(r.error()), *v);
      return T{};
    }
    return T(std::move(*r));
  }

  // A field that may be missing or null; both give nullopt.
  template <Decodable T>
  std::optional<T> optional(std::string_view key) {
    return optional<T>(key, &Decode<T>::decode);
  }
  template <class T, class F>
  std::optional<T> optional(std::string_view key, F&& decode_fn) {
    const Value* v = next(key, Presence::Optional);
    if (!v || v->is_null()) return std::nullopt;
    auto r = decode_fn(*v);
    if (!r) {
      fail(std::move(r.error()), *v);
      return std::nullopt;
    }
    return std::optional<T>(std::move(*r));
  }

  // A field that may be missing (then `fallback`); a present value, null included, goes to T's decoder.
  // In the array form, trailing defaulted fields may be left out.
  template <Decodable T>
  T defaulted(std::string_view key, T fallback) {
    return defaulted<T>(key, std::move(fallback), &Decode<T>::decode);
  }
  template <class T, class F>
  T defaulted(std::string_view key, T fallback, F&& decode_fn) {
    const Value* v = next(key, Presence::Defaulted);
    if (!v) return fallback;
    auto r = decode_fn(*v);
    if (!r) {
      fail(std::move(r.error()), *v);
      return fallback;
    }
    return T(std::move(*r));
  }

  // Whether no error was met so far.
  bool ok() const noexcept { return !error_; }
  // The first error, after every field was read; call once.
  tl::expected<void, Error> finish();
  template <class T>
  tl::expected<T, Error> finish(T&& value) {
    auto r = finish();
    if (!r) return tl::unexpected(std::move(r.error()));
    return std::forward<T>(value);
  }

 private:
  enum class Presence : std::uint8_t { Required, Optional, Defaulted };
  enum class Mode : std::uint8_t { Object, Array, Failed };
  // The value of the next field, or nullptr when it is missing (then an error is noted unless
  // allowed) or when it need not be decoded because an earlier error wins.
  const Value* next(std::string_view key, Presence presence);
  void fail(Error e, const Value& at);
  void note(Error e, std::size_t rank);

  const Value& value_;
  std::string_view expecting_;
  Mode mode_;
  std::size_t fields_ = 0;     // calls so far
  std::size_t cursor_ = 0;     // object: where the next key is looked for first
  std::size_t current_ = 0;    // rank of the member being decoded
  bool short_required_ = false;  // array: a non-defaulted field had no element
  std::optional<Error> error_;
  std::size_t error_rank_ = 0;
};

// ---------------------------------------------------------------------------------------------------
// Unions

// Tries each alternative (a callable taking const Value& and returning tl::expected<U, Error> with T
// constructible from U) in order and keeps the first that succeeds; when none does, the error is
// "data did not match any variant of untagged enum <enum_name>", without the alternatives' errors.
template <class T, class... Alternatives>
tl::expected<T, Error> decode_untagged(const Value& v, std::string_view enum_name, Alternatives&&... alternatives) {
  std::optional<T> result;
  auto attempt = [&](auto&& alternative) {
    auto r = alternative(v);
    if (!r) return false;
    result.emplace(std::move(*r));
    return true;
  };
  (attempt(alternatives) || ...);
  if (result) return std::move(*result);
  return tl::unexpected(
      Error{"data did not match any variant of untagged enum " + std::string(enum_name), 0, 0});
}

// One variant of an internally tagged union: its tag text and the decoder of the variant, which is
// given the whole object (the tag member included; record readers skip it as an unknown key).
template <class T>
struct Variant {
  std::string_view tag;
  tl::expected<T, Error> (*decode)(const Value&);
};

// An internally tagged union: `tag_key` names the variant, anywhere among the object's members. The tag
// is one of the variants' texts, or a variant index (0 <= i < count). Also accepted: an array whose
// first element is the tag, the rest the variant's fields in order.
template <class T>
tl::expected<T, Error> decode_tagged(const Value& v, std::string_view enum_name, std::string_view tag_key,
                                     std::initializer_list<Variant<T>> variants) {
  std::vector<std::string_view> tags;
  tags.reserve(variants.size());
  for (const auto& var : variants) tags.push_back(var.tag);
  if (v.is_array()) {
    const Array& items = v.as_array();
    if (items.empty()) {
      return tl::unexpected(invalid_length(0, "internally tagged enum " + std::string(enum_name), v));
    }
    auto index = detail::tag_index(items.front(), tags, v);
    if (!index) return tl::unexpected(std::move(index.error()));
    Value rest = Value::array(Array(items.begin() + 1, items.end()));
    rest.set_position(v.line(), v.column());
    auto r = variants.begin()[*index].decode(rest);
    if (!r) return tl::unexpected(with_position(std::move(r.error()), v));
    return r;
  }
  auto tag = detail::find_tag(v, enum_name, tag_key);
  if (!tag) return tl::unexpected(std::move(tag.error()));
  auto index = detail::tag_index(**tag, tags, v);
  if (!index) return tl::unexpected(std::move(index.error()));
  auto r = variants.begin()[*index].decode(v);
  if (!r) return tl::unexpected(with_position(std::move(r.error()), v));
  return r;
}

// ---------------------------------------------------------------------------------------------------
// Enumerations stored as strings

template <class E>
struct EnumEntry {
  std::string_view text;
  E value;
};

namespace detail {
Error enum_error(const Value& v, std::string_view enum_name, std::span<const std::string_view> texts,
                 std::string_view found);
Error enum_type_error(const Value& v, std::string_view enum_name);
[[noreturn]] void enum_text_missing();
}  // namespace detail

// Reads one of the table's texts (exact, case-sensitive); an object with one member, a listed text
// whose value is null, is read as that text too. Any other text: "unknown variant `x`, expected one of
// `A`, `B`, `C`".
template <class E, std::size_t N>
tl::expected<E, Error> decode_enum(const Value& v, std::string_view enum_name, const EnumEntry<E> (&entries)[N]) {
  const std::string* text = nullptr;
  if (v.is_string()) {
    text = &v.as_string();
  } else if (v.is_object() && v.as_object().size() == 1) {
    const auto& [k, inner] = v.as_object().front();
    text = &k;
    bool known = false;
    for (const auto& e : entries) known = known || e.text == k;
    if (known && !inner.is_null()) return tl::unexpected(invalid_type(inner, "unit"));
  } else {
    return tl::unexpected(detail::enum_type_error(v, enum_name));
  }
  for (const auto& e : entries) {
    if (e.text == *text) return e.value;
  }
  std::string_view texts[N];
  for (std::size_t i = 0; i < N; ++i) texts[i] = entries[i].text;
  return tl::unexpected(detail::enum_error(v, enum_name, texts, *text));
}

// The value named by `text` (exact, case-sensitive), if the table lists it.
template <class E, std::size_t N>
std::optional<E> enum_from_text(std::string_view text, const EnumEntry<E> (&entries)[N]) {
  for (const auto& e : entries) {
    if (e.text == text) return e.value;
  }
  return std::nullopt;
}

// The text of `value`; a value missing from the table is a broken invariant.
template <class E, std::size_t N>
std::string_view enum_text(E value, const EnumEntry<E> (&entries)[N]) {
  for (const auto& e : entries) {
    if (e.value == value) return e.text;
  }
  detail::enum_text_missing();
}

}  // namespace xjson
