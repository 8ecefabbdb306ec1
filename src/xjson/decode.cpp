/*
 * Turns parsed JSON values into checked numbers, variant indexes and record fields, and builds the
 * error texts for values that do not fit. Number literals are kept as text until classify sorts
 * them; the numeric decoders, numeric tags and error texts all go by its result, so they agree on
 * what counts as an integer. ObjectReader hands out one member or element per field call,
 * remembers the failure with the lowest rank and yields it from finish. For objects the rank is
 * the member's index, so an error found late can still replace one found early. finish has to
 * follow the last field call, because an array's length is checked there against the number of
 * calls.
 */
#include "xjson/decode.h"

#include <charconv>
#include <cmath>

#include "xstd/fatal.h"
#include "xstd/float_text.h"

namespace xjson {

namespace {

// A text quoted the way diagnostics show texts: backslash escapes for the quote, the backslash and
// common controls, \u{..} for other control characters.
std::string debug_quoted(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u{";
          if (c >= 0x10) out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
          out += "}";
        } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
          // C1 controls U+0080..U+009F.
          auto cp = static_cast<unsigned char>(s[i + 1]);
          out += "\\u{";
          out.push_back(kHex[cp >> 4]);
          out.push_back(kHex[cp & 0xF]);
          out += "}";
          ++i;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += "\"";
  return out;
}

// Whether a literal that the double conversion reported out of range is too large (rather than too
// small): the decimal exponent of its first significant digit is positive.
bool literal_overflows(std::string_view lit) {
  std::size_t i = 0;
  if (i < lit.size() && lit[i] == '-') ++i;
  long long int_digits = 0;  // significant digits before the point
  long long lead_zeros = 0;  // zeros after the point before the first significant digit
  bool seen = false;
  for (; i < lit.size() && lit[i] >= '0' && lit[i] <= '9'; ++i) {
    if (lit[i] != '0') seen = true;
    // Leading zeros do not count, but zeros after the first significant digit do: 0 gives 0 and
    // 100 gives 3.
    if (seen) ++int_digits;
  }
  if (i < lit.size() && lit[i] == '.') {
    for (++i; i < lit.size() && lit[i] >= '0' && lit[i] <= '9'; ++i) {
      if (!seen) {
        if (lit[i] == '0') {
          ++lead_zeros;
        } else {
          seen = true;
        }
      }
    }
  }
  long long exp = 0;
  if (i < lit.size() && (lit[i] == 'e' || lit[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < lit.size() && (lit[i] == '+' || lit[i] == '-')) neg = lit[i++] == '-';
    for (; i < lit.size(); ++i) {
      // Digits are ignored once the exponent has reached a billion, so a very long exponent cannot
      // overflow exp, while its size and sign still decide the answer.
      if (exp < 1'000'000'000) exp = exp * 10 + (lit[i] - '0');
    }
    if (neg) exp = -exp;
  }
  // Writes the value as 0.d1d2... times ten to this power. 123e400 gives 3 + 400 = 403, too large;
  // 0.001e-400 gives -400 - 2 = -402, too small.
  long long magnitude = int_digits > 0 ? int_digits + exp : exp - lead_zeros;
  return magnitude > 0;
}

}  // namespace

namespace detail {

// Tries the literal as a 64-bit integer first and falls back to a double. 18446744073709551615 is
// Unsigned; one more does not fit in u64 and becomes a Float.
Number classify(const std::string& literal) {
  Number n{Number::Kind::Float};
  bool negative = !literal.empty() && literal[0] == '-';
  bool integral = literal.find_first_of(".eE") == std::string::npos;
  if (integral) {
    std::uint64_t u = 0;
    // The minus sign is skipped because from_chars does not accept one for an unsigned type; the
    // sign is applied below.
    auto [ptr, ec] = std::from_chars(literal.data() + (negative ? 1 : 0), literal.data() + literal.size(), u);
    if (ec == std::errc() && ptr == literal.data() + literal.size()) {
      if (!negative) {
        n.kind = Number::Kind::Unsigned;
        n.u = u;
        return n;
      }
      if (u != 0 && u <= (std::uint64_t{1} << 63)) {
        n.kind = Number::Kind::Signed;
        // The subtraction wraps modulo 2^64 and the cast brings it back as a negative: for -5, u
        // is 5 and 2^64 - 5 becomes -5. This also reaches -2^63, whose magnitude has no positive
        // int64_t.
        n.i = static_cast<std::int64_t>(0 - u);
        return n;
      }
      // -0 and values below the i64 range read as floating point.
    }
  }
  double d = 0;
  auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), d);
  (void)ptr;
  // from_chars uses the same code for too large and too small and leaves d unchanged, so the
  // digits have to tell which it was. 1e400 becomes OutOfRange, while -1e-400 is accepted as -0.0.
  if (ec == std::errc::result_out_of_range) {
    if (literal_overflows(literal)) {
      n.kind = Number::Kind::OutOfRange;
      return n;
    }
    d = negative ? -0.0 : 0.0;
  }
  n.f = d;
  return n;
}

// An integer outside the range is an invalid value, while a literal with a fraction or exponent is
// an invalid type even if it is whole: for u8, 300 fails the first way and 3.0 the second.
tl::expected<std::uint64_t, Error> decode_unsigned(const Value& v, std::uint64_t max, std::string_view name) {
  if (!v.is_number()) return tl::unexpected(invalid_type(v, name));
  Number n = classify(v.number());
  switch (n.kind) {
    case Number::Kind::Unsigned:
      if (n.u > max) return tl::unexpected(invalid_value(v, name));
      return n.u;
    // classify gives Signed only to negative numbers, so no comparison is needed here.
    case Number::Kind::Signed:
      return tl::unexpected(invalid_value(v, name));
    default:
      return tl::unexpected(invalid_type(v, name));
  }
}

tl::expected<std::int64_t, Error> decode_signed(const Value& v, std::int64_t min, std::int64_t max,
                                                std::string_view name) {
  if (!v.is_number()) return tl::unexpected(invalid_type(v, name));
  Number n = classify(v.number());
  switch (n.kind) {
    case Number::Kind::Unsigned:
      // Compared as unsigned, before the cast: a value above the i64 maximum would otherwise turn
      // negative and could pass as in range. max must not be negative.
      if (n.u > static_cast<std::uint64_t>(max)) return tl::unexpected(invalid_value(v, name));
      return static_cast<std::int64_t>(n.u);
    case Number::Kind::Signed:
      if (n.i < min || n.i > max) return tl::unexpected(invalid_value(v, name));
      return n.i;
    default:
      return tl::unexpected(invalid_type(v, name));
  }
}

tl::expected<double, Error> decode_f64(const Value& v) {
  if (!v.is_number()) return tl::unexpected(invalid_type(v, "f64"));
  Number n = classify(v.number());
  switch (n.kind) {
    // Integers beyond 2^53 may be rounded to the nearest double; this is not reported as an error.
    case Number::Kind::Unsigned: return static_cast<double>(n.u);
    case Number::Kind::Signed: return static_cast<double>(n.i);
    case Number::Kind::Float: return n.f;
    case Number::Kind::OutOfRange: break;
  }
  return tl::unexpected(error_at("number out of range", v));
}

tl::expected<float, Error> decode_f32(const Value& v) {
  if (!v.is_number()) return tl::unexpected(invalid_type(v, "f32"));
  Number n = classify(v.number());
  switch (n.kind) {
    case Number::Kind::Unsigned: return static_cast<float>(n.u);
    case Number::Kind::Signed: return static_cast<float>(n.i);
    case Number::Kind::Float: {
      // Rounded once, straight from the digits, to the nearest float.
      const std::string& lit = v.number();
      // Going through the double in n.f would round twice and could end on a neighbouring float.
      float f = 0;
      auto [ptr, ec] = std::from_chars(lit.data(), lit.data() + lit.size(), f);
      (void)ptr;
      if (ec == std::errc()) return f;
      return static_cast<float>(n.f);  // beyond the float range: infinity or zero
    }
    // Only literals beyond the double range end here, such as 1e400; 1e39 exceeds a float but is
    // still a Float to classify.
    case Number::Kind::OutOfRange: break;
  }
  return tl::unexpected(error_at("number out of range", v));
}

tl::expected<const Value*, Error> find_tag(const Value& v, std::string_view enum_name, std::string_view tag_key) {
  if (!v.is_object()) return tl::unexpected(invalid_type(v, "internally tagged enum " + std::string(enum_name)));
  const Value* tag = v.find(tag_key);
  if (!tag) return tl::unexpected(missing_field(tag_key, v));
  // Only a repeated tag is rejected here; other repeated keys are left to the variant's decoder.
  // The error is placed at the second occurrence.
  if (v.has_duplicate_keys()) {
    bool seen = false;
    for (const auto& [key, value] : v.as_object()) {
      if (key != tag_key) continue;
      if (seen) return tl::unexpected(error_at("duplicate field `" + std::string(tag_key) + "`", value));
      seen = true;
    }
  }
  return tag;
}

tl::expected<std::size_t, Error> tag_index(const Value& tag, std::span<const std::string_view> tags, const Value& at) {
  if (tag.is_string()) {
    const std::string& s = tag.as_string();
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (tags[i] == s) return i;
    }
    return tl::unexpected(unknown_variant(s, tags, at));
  }
  if (tag.is_number()) {
    // A number selects the variant by its position in tags, so the order of the table is part of
    // the accepted input. With three tags 0 to 2 are valid and 3 is an invalid value; -1 and 1.0
    // fall through to the invalid type error.
    Number n = classify(tag.number());
    if (n.kind == Number::Kind::Unsigned) {
      if (n.u < tags.size()) return static_cast<std::size_t>(n.u);
      Error e = invalid_value(tag, "variant index 0 <= i < " + std::to_string(tags.size()));
      // invalid_value has filled in the tag's own position; it is replaced by that of the whole
      // union.
      e.line = at.line();
      e.column = at.column();
      return tl::unexpected(std::move(e));
    }
  }
  Error e = invalid_type(tag, "variant identifier");
  e.line = at.line();
  e.column = at.column();
  return tl::unexpected(std::move(e));
}

Error enum_error(const Value& v, std::string_view, std::span<const std::string_view> texts, std::string_view found) {
  return unknown_variant(found, texts, v);
}

Error enum_type_error(const Value& v, std::string_view enum_name) {
  // decode_enum handles objects with one member itself, so an object it sends here is empty or has
  // several.
  if (v.is_object()) return invalid_value(v, "map with a single key");
  return invalid_type(v, "enum " + std::string(enum_name));
}

// enum_text has no return statement after calling this, so xstd::fatal must not come back.
void enum_text_missing() { xstd::fatal("xjson::enum_text: the value is missing from its table"); }

}  // namespace detail

// ---------------------------------------------------------------------------------------------------
// Error texts

std::string describe(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::Number: {
      // The wording follows the classification, not the type wanted: 5 is an integer, 5.0 and -0
      // are floating point.
      detail::Number n = detail::classify(v.number());
      switch (n.kind) {
        case detail::Number::Kind::Unsigned: return "integer `" + std::to_string(n.u) + "`";
        case detail::Number::Kind::Signed: return "integer `" + std::to_string(n.i) + "`";
        case detail::Number::Kind::Float: return "floating point `" + xstd::f64_text_dot0(n.f) + "`";
        case detail::Number::Kind::OutOfRange: return "number";
      }
      return "number";
    }
    case Kind::String: return "string " + debug_quoted(v.as_string());
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
  }
  return "value";
}

Error error_at(std::string message, const Value& at) { return Error{std::move(message), at.line(), at.column()}; }

Error with_position(Error e, const Value& at) {
  if (e.line == 0) {
    e.line = at.line();
    e.column = at.column();
  }
  return e;
}

Error invalid_type(const Value& v, std::string_view expected) {
  // Checked whatever type was expected: 1e400 where a string is wanted also reports the range,
  // since describe has no value to show for it.
  if (v.is_number() && detail::classify(v.number()).kind == detail::Number::Kind::OutOfRange) {
    return error_at("number out of range", v);
  }
  std::string m = "invalid type: " + describe(v) + ", expected ";
  m += expected;
  return error_at(std::move(m), v);
}

Error invalid_value(const Value& v, std::string_view expected) {
  std::string m = "invalid value: " + describe(v) + ", expected ";
  m += expected;
  return error_at(std::move(m), v);
}

Error invalid_length(std::size_t len, std::string_view expected, const Value& at) {
  std::string m = "invalid length " + std::to_string(len) + ", expected ";
  m += expected;
  return error_at(std::move(m), at);
}

Error missing_field(std::string_view field, const Value& at) {
  std::string m = "missing field `";
  m += field;
  m += "`";
  return error_at(std::move(m), at);
}

Error unknown_variant(std::string_view variant, std::span<const std::string_view> expected, const Value& at) {
  std::string m = "unknown variant `";
  m += variant;
  m += "`, ";
  // The wording depends on the number of texts, which are listed in the caller's order.
  if (expected.empty()) {
    m += "there are no variants";
  } else if (expected.size() == 1) {
    m += "expected `";
    m += expected[0];
    m += "`";
  } else if (expected.size() == 2) {
    m += "expected `";
    m += expected[0];
    m += "` or `";
    m += expected[1];
    m += "`";
  } else {
    m += "expected one of ";
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (i > 0) m += ", ";
      m += "`";
      m += expected[i];
      m += "`";
    }
  }
  return error_at(std::move(m), at);
}

// ---------------------------------------------------------------------------------------------------
// ObjectReader

ObjectReader::ObjectReader(const Value& v, std::string_view expecting, Form form)
    : value_(v), expecting_(expecting), mode_(Mode::Failed) {
  if (v.is_object()) {
    mode_ = Mode::Object;
  } else if (v.is_array() && form == Form::ObjectOrArray) {
    mode_ = Mode::Array;
  } else {
    // The mode stays Failed, so later field calls get nullptr and return defaults, and finish
    // reports this error. Record decoders can therefore make all their calls without checking
    // first.
    note(invalid_type(v, expecting), 0);
  }
}

const Value* ObjectReader::next(std::string_view key, Presence presence) {
  // Counted in each mode, before any return: the number is the element index in the array form and
  // the expected length in finish.
  std::size_t field = fields_++;
  switch (mode_) {
    case Mode::Failed:
      return nullptr;
    case Mode::Object: {
      const Object& members = value_.as_object();
      std::size_t n = members.size();
      // Members usually come in field order: look from just after the last match, then wrap.
      for (std::size_t k = 0; k < n; ++k) {
        // Wraps without a division; cursor_ stays below n whenever there are members. With n = 4
        // and cursor_ = 3 the order is 3, 0, 1, 2.
        std::size_t idx = cursor_ + k < n ? cursor_ + k : cursor_ + k - n;
        if (members[idx].first == key) {
          cursor_ = idx + 1 < n ? idx + 1 : 0;
          if (value_.has_duplicate_keys()) {
            // A key the record reads may occur once; the second occurrence is the error.
            std::size_t first = n;
            // Scans from the start because the search began at cursor_ and may have hit the later
            // occurrence first. The error ranks at the second one: with keys a, b, a it has rank
            // 2, so a bad b at rank 1 still wins.
            for (std::size_t j = 0; j < n; ++j) {
              if (members[j].first != key) continue;
              if (first == n) {
                first = j;
                continue;
              }
              note(error_at("duplicate field `" + std::string(key) + "`", members[j].second), j);
              return nullptr;
            }
            idx = first;
          }
          if (error_ && idx >= error_rank_) return nullptr;  // an earlier error wins anyway
          current_ = idx;
          return &members[idx].second;
        }
      }
      // Rank n lies behind all members (0 to n - 1), so an error in a member beats a missing
      // field. Among several missing fields the first one read is kept, as note ignores ties.
      if (presence == Presence::Required) note(missing_field(key, value_), n);
      return nullptr;
    }
    case Mode::Array: {
      const Array& items = value_.as_array();
      if (field < items.size()) {
        // Elements are read in rising order, so nothing after the first error could come before
        // it.
        if (error_) return nullptr;
        current_ = field;
        return &items[field];
      }
      // An optional field needs an element here too, if only null; just defaulted ones may be left
      // off the end. The error waits for finish, where the full field count is known.
      if (presence != Presence::Defaulted) short_required_ = true;
      return nullptr;
    }
  }
  return nullptr;
}

// Uses the rank that next stored in current_, so it must be called before the next field is
// fetched.
void ObjectReader::fail(Error e, const Value& at) { note(with_position(std::move(e), at), current_); }

void ObjectReader::note(Error e, std::size_t rank) {
  // The lower rank wins and a tie keeps the error noted first.
  if (error_ && error_rank_ <= rank) return;
  error_ = std::move(e);
  error_rank_ = rank;
}

tl::expected<void, Error> ObjectReader::finish() {
  if (!error_ && mode_ == Mode::Array) {
    std::size_t len = value_.as_array().size();
    // Too many elements fail as well as too few: four elements for a record of three fields give
    // "invalid length 4, expected struct Point with 3 elements" when expecting_ is "struct Point".
    // Skipped if an element has already failed.
    if (short_required_ || len > fields_) {
      std::string expected(expecting_);
      expected += " with " + std::to_string(fields_) + (fields_ == 1 ? " element" : " elements");
      note(invalid_length(len, expected, value_), len);
    }
  }
  // The error is moved out but error_ stays engaged, so a second call would return a moved-from
  // error.
  if (error_) return tl::unexpected(std::move(*error_));
  return {};
}

}  // namespace xjson
