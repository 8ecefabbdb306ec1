#pragma once
// Strict JSON: a reader that rejects duplicate keys, trailing data and nesting deeper than 127, with
// error texts in the form the wire formats quote ("missing field `id` at line 1 column 14"); a writer of
// compact JSON in member order with shortest round-trip floats.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

namespace xjson {

// A reader or decoding error: `message` is the rule broken ("missing field `id`"), line/column where
// it was found (1-based; 0 when not tied to a position). to_string() gives "<message> at line L column C"
// (or just the message when line is 0).
struct Error {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;
  std::string to_string() const;
  friend bool operator==(const Error&, const Error&) = default;
};

class Value;
namespace detail {
struct ValueAccess;  // lets the reader build values in place
}
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>;  // in document order; keys unique after parse()
using Array = std::vector<Value>;

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// What the reader does with a key that occurs twice in one object. Stored and configuration data
// reject it; vendor replies keep every member, because a record skips the keys it does not read,
// whatever they hold, and only a repeated key it reads is an error (found by the record's reader).
enum class DuplicateKeys : std::uint8_t { Reject, Keep };

class Value {
 public:
  Value() = default;  // null
  static Value null() { return Value(); }
  static Value boolean(bool b);
  static Value number_text(std::string text);  // a valid JSON number literal
  static Value integer(std::int64_t i);
  static Value unsigned_integer(std::uint64_t u);
  static Value f64(double d);  // non-finite gives null
  static Value f32(float f);  // written from the f32's own shortest form; non-finite gives null
  static Value string(std::string s);
  static Value array(Array a);
  static Value object(Object o);

  Kind kind() const noexcept;
  bool is_null() const noexcept { return kind() == Kind::Null; }
  bool is_bool() const noexcept { return kind() == Kind::Bool; }
  bool is_number() const noexcept { return kind() == Kind::Number; }
  bool is_string() const noexcept { return kind() == Kind::String; }
  bool is_array() const noexcept { return kind() == Kind::Array; }
  bool is_object() const noexcept { return kind() == Kind::Object; }

  bool as_bool() const;                     // precondition: is_bool()
  const std::string& number() const;        // the literal text; precondition: is_number()
  const std::string& as_string() const;     // precondition: is_string()
  const Array& as_array() const;            // precondition: is_array()
  Array& as_array();
  const Object& as_object() const;          // precondition: is_object()
  Object& as_object();

  // Member lookup on an object (nullptr when absent or not an object); the first of repeated keys.
  const Value* find(std::string_view key) const;
  // An object read with DuplicateKeys::Keep in which some key occurs more than once.
  bool has_duplicate_keys() const noexcept { return duplicate_keys_; }

  // Where the value ends in the parsed text: 1-based line and the column (in bytes) of its last
  // character; decoding errors about the value are reported there. 0 for values built in code.
  std::size_t line() const noexcept { return line_; }
  std::size_t column() const noexcept { return column_; }
  void set_position(std::size_t line, std::size_t column) noexcept { line_ = line; column_ = column; }

  friend bool operator==(const Value& a, const Value& b);
  friend struct detail::ValueAccess;

 private:
  std::variant<std::monostate, bool, std::string /*number*/, std::pair<int, std::string> /*string*/,
               Array, Object>
      v_;
  std::size_t line_ = 0;
  std::size_t column_ = 0;
  bool duplicate_keys_ = false;
};

// Parses one JSON text. Duplicate keys are an error ("duplicate field `k`") unless kept, as is anything
// but white space after the value ("trailing characters"), and nesting deeper than 127 ("recursion limit
// exceeded").
tl::expected<Value, Error> parse(std::string_view text, DuplicateKeys duplicates = DuplicateKeys::Reject);

// Compact text of a value, members in order.
std::string to_string(const Value& value);

// Appends `s` as a quoted JSON string with the standard escapes; each invalid UTF-8 sequence is
// written as U+FFFD.
void append_quoted(std::string& out, std::string_view s);

// A streaming writer of compact JSON; commas and colons are placed automatically.
class Writer {
 public:
  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view k);
  Writer& null();
  Writer& boolean(bool b);
  Writer& string(std::string_view s);
  Writer& i64(std::int64_t i);
  Writer& u64(std::uint64_t u);
  Writer& f32(float f);   // shortest f32 digits, ".0" on whole values, non-finite as null
  Writer& f64(double d);  // shortest f64 digits, ".0" on whole values, non-finite as null
  Writer& raw(std::string_view json);  // an already serialised value
  Writer& value(const Value& v);
  // Optional members: nothing is written when absent.
  template <class T, class F>
  Writer& optional(std::string_view k, const std::optional<T>& v, F&& write) {
    if (v) {
      key(k);
      write(*this, *v);
    }
    return *this;
  }
  // Optional members that are always written: null when absent.
  template <class T, class F>
  Writer& nullable(std::string_view k, const std::optional<T>& v, F&& write) {
    key(k);
    if (v) {
      write(*this, *v);
    } else {
      null();
    }
    return *this;
  }
  const std::string& str() const& { return out_; }
  std::string str() && { return std::move(out_); }

 private:
  void before_value();
  std::string out_;
  std::vector<bool> first_;  // per open container: no member written yet
  bool after_key_ = false;
};

}  // namespace xjson
