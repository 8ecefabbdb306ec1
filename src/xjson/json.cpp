/*
 * Reads JSON text into a tree of Value nodes and writes such trees, or streamed Writer calls, back
 * as compact text. parse() runs a one-shot recursive-descent Parser over the bytes; it fills each
 * Value in place through detail::ValueAccess and stops at the first error, which travels up as a
 * false return with the details in error_. Numbers stay as their source text from reading to
 * writing, so no digit is lost to rounding. Both output paths, to_string() and Writer, go through
 * append_value and append_quoted, so a value is escaped the same way in either.
 */
#include "xjson/json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <tuple>
#include <unordered_set>

#include "xstd/fatal.h"
#include "xstd/float_text.h"
#include "xstd/utf8.h"

namespace xjson {

std::string Error::to_string() const {
  if (line == 0) return message;
  std::string out = message;
  out += " at line ";
  out += std::to_string(line);
  out += " column ";
  out += std::to_string(column);
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Value

Value Value::boolean(bool b) {
  Value v;
  v.v_ = b;
  return v;
}

// The text is stored unchecked and append_value later copies it verbatim, so anything but a JSON
// number literal ends up as broken output.
Value Value::number_text(std::string text) {
  Value v;
  v.v_.emplace<2>(std::move(text));
  return v;
}

Value Value::integer(std::int64_t i) { return number_text(std::to_string(i)); }
Value Value::unsigned_integer(std::uint64_t u) { return number_text(std::to_string(u)); }

Value Value::f64(double d) {
  if (!std::isfinite(d)) return Value();
  return number_text(xstd::f64_text_dot0(d));
}

// Kept apart from f64() because widening changes the digits: 0.1f gives 0.1 here, but as a double
// it would print as 0.10000000149011612.
Value Value::f32(float f) {
  if (!std::isfinite(f)) return Value();
  return number_text(xstd::f32_text_dot0(f));
}

// The int is 0 here and also in the value-initialised pair that the reader creates. Equality
// compares it too, so the two paths must agree.
Value Value::string(std::string s) {
  Value v;
  v.v_.emplace<3>(0, std::move(s));
  return v;
}

Value Value::array(Array a) {
  Value v;
  v.v_.emplace<4>(std::move(a));
  return v;
}

Value Value::object(Object o) {
  Value v;
  v.v_.emplace<5>(std::move(o));
  return v;
}

// The variant index is the Kind, so the alternatives of v_ must stay in the order of the
// enumerators: index 2 is Number, 5 is Object. The numbered get_if and emplace calls depend on the
// same order.
Kind Value::kind() const noexcept { return static_cast<Kind>(v_.index()); }

namespace {
// Must not return: the accessors below end in this call without a return value of their own.
[[noreturn]] void wrong_kind(const char* wanted) {
  xstd::fatal(std::string("xjson::Value accessed as ") + wanted + " but holds another kind");
}
}  // namespace

bool Value::as_bool() const {
  if (auto* b = std::get_if<1>(&v_)) return *b;
  wrong_kind("a boolean");
}

const std::string& Value::number() const {
  if (auto* n = std::get_if<2>(&v_)) return *n;
  wrong_kind("a number");
}

const std::string& Value::as_string() const {
  if (auto* s = std::get_if<3>(&v_)) return s->second;
  wrong_kind("a string");
}

const Array& Value::as_array() const {
  if (auto* a = std::get_if<4>(&v_)) return *a;
  wrong_kind("an array");
}

Array& Value::as_array() {
  if (auto* a = std::get_if<4>(&v_)) return *a;
  wrong_kind("an array");
}

const Object& Value::as_object() const {
  if (auto* o = std::get_if<5>(&v_)) return *o;
  wrong_kind("an object");
}

Object& Value::as_object() {
  if (auto* o = std::get_if<5>(&v_)) return *o;
  wrong_kind("an object");
}

// A linear scan in member order, which is why the first of repeated keys wins. The pointer leads
// into this object's vector, so adding or removing members can invalidate it.
const Value* Value::find(std::string_view key) const {
  auto* o = std::get_if<5>(&v_);
  if (!o) return nullptr;
  for (const auto& [k, v] : *o) {
    if (k == key) return &v;
  }
  return nullptr;
}

// Only the variant takes part; the position and the duplicate-key flag are ignored. Numbers
// compare as text, so 1.0 and 1 differ, and members compare in order.
bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

namespace detail {
// Each emplacing setter replaces what the value holds; those for text and containers return a
// reference to the new, empty content, so the parser fills it directly instead of building it
// elsewhere and moving it in. The next setter call on the same value ends that reference.
struct ValueAccess {
  static void set_bool(Value& v, bool b) { v.v_.emplace<1>(b); }
  static std::string& set_number(Value& v) { return v.v_.emplace<2>(); }
  static std::string& set_string(Value& v) { return v.v_.emplace<3>().second; }
  static Array& set_array(Value& v) { return v.v_.emplace<4>(); }
  static Object& set_object(Value& v) { return v.v_.emplace<5>(); }
  static void mark_duplicate_keys(Value& v) { v.duplicate_keys_ = true; }
};
}  // namespace detail

// ---------------------------------------------------------------------------------------------------
// Reader

namespace {

constexpr int kMaxDepth = 127;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Positions follow one convention: an error raised after consuming a character points at that
// character; an error about the next, unconsumed character (or the end) points at it. A value's own
// position is its last character, which is where decoding errors about it are reported.
class Parser {
 public:
  Parser(std::string_view text, DuplicateKeys duplicates)
      : s_(text.data()), n_(text.size()), duplicates_(duplicates) {}

  // Call once per parser: the cursor is not reset, and a failure moves error_ out. White space
  // before the value is skipped by parse_value, white space after it here.
  tl::expected<Value, Error> run() {
    Value v;
    if (!parse_value(v)) return tl::unexpected(std::move(error_));
    skip_ws();
    if (i_ < n_) {
      fail_peek("trailing characters");
      return tl::unexpected(std::move(error_));
    }
    return v;
  }

 private:
  // Error at the last consumed character.
  bool fail(const char* message) {
    error_ = Error{message, line_, i_ - line_start_};
    return false;
  }
  // Error at the next character.
  bool fail_peek(const char* message) {
    // The +1 turns the index into a 1-based column, and the min keeps it on the last byte at the
    // end of input. For `[1` both i_ and n_ are 2, so the column is 2, not 3.
    error_ = Error{message, line_, std::min(n_, i_ + 1) - line_start_};
    return false;
  }
  // Call right after consuming the value's last byte and before skipping white space, or the
  // recorded position drifts past the value.
  void place(Value& v) const { v.set_position(line_, i_ - line_start_); }

  void skip_ws() {
    while (i_ < n_) {
      char c = s_[i_];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i_;
      } else if (c == '\n') {
        ++i_;
        // The line advances only here. A newline consumed anywhere else, such as a raw one inside
        // a string, is an error that ends the parse.
        ++line_;
        line_start_ = i_;
      } else {
        break;
      }
    }
  }

  // The first byte settles the kind, since each starts differently. `out` must arrive as a fresh
  // null, because the null case sets no alternative and relies on the default.
  bool parse_value(Value& out) {
    skip_ws();
    if (i_ >= n_) return fail_peek("EOF while parsing a value");
    switch (s_[i_]) {
      case 'n':
        if (!literal("null")) return false;
        place(out);
        return true;
      case 't':
        if (!literal("true")) return false;
        detail::ValueAccess::set_bool(out, true);
        place(out);
        return true;
      case 'f':
        if (!literal("false")) return false;
        detail::ValueAccess::set_bool(out, false);
        place(out);
        return true;
      case '"': {
        ++i_;
        if (!parse_string(detail::ValueAccess::set_string(out))) return false;
        place(out);
        return true;
      }
      case '[':
        return parse_array(out);
      case '{':
        return parse_object(out);
      default:
        if (s_[i_] == '-' || is_digit(s_[i_])) return parse_number(out);
        return fail_peek("expected value");
    }
  }

  bool literal(std::string_view word) {
    ++i_;  // first letter already matched
    for (std::size_t k = 1; k < word.size(); ++k) {
      if (i_ >= n_) return fail("EOF while parsing a value");
      // The byte is consumed before it is compared, so the error points at the mismatch: `[tru]`
      // fails at column 5, on the bracket.
      if (s_[i_++] != word[k]) return fail("expected ident");
    }
    return true;
  }

  // Checks the grammar and never converts, so 1e400 or a thirty-digit integer passes unchanged.
  // The caller has already seen a minus or a digit at i_, so the first read is in range.
  bool parse_number(Value& out) {
    std::size_t start = i_;
    if (s_[i_] == '-') {
      ++i_;
      if (i_ >= n_) return fail("EOF while parsing a value");
      if (!is_digit(s_[i_])) {
        ++i_;
        return fail("invalid number");
      }
    }
    if (s_[i_] == '0') {
      ++i_;
      // A leading zero must stand alone: 01 fails at column 2, on the unread digit. In 0x10 the
      // number simply ends after the 0, and the x is left for the caller to refuse.
      if (i_ < n_ && is_digit(s_[i_])) return fail_peek("invalid number");
    } else {
      while (i_ < n_ && is_digit(s_[i_])) ++i_;
    }
    if (i_ < n_ && s_[i_] == '.') {
      ++i_;
      if (i_ >= n_) return fail_peek("EOF while parsing a value");
      if (!is_digit(s_[i_])) return fail_peek("invalid number");
      while (i_ < n_ && is_digit(s_[i_])) ++i_;
    }
    if (i_ < n_ && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < n_ && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (i_ >= n_) return fail("EOF while parsing a value");
      if (!is_digit(s_[i_])) {
        ++i_;
        return fail("invalid number");
      }
      while (i_ < n_ && is_digit(s_[i_])) ++i_;
    }
    detail::ValueAccess::set_number(out).assign(s_ + start, i_ - start);
    place(out);
    return true;
  }

  // After the opening quote; consumes the closing one.
  bool parse_string(std::string& out) {
    // Each round copies the longest run of plain ASCII in one append, then deals with the byte
    // that stopped it: a quote, a control character, a multi-byte sequence or a backslash.
    for (;;) {
      std::size_t run = i_;
      while (i_ < n_) {
        // Without the cast, a signed char would make bytes from 0x80 up negative, and they would
        // pass for control characters.
        unsigned char c = static_cast<unsigned char>(s_[i_]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++i_;
      }
      out.append(s_ + run, i_ - run);
      if (i_ >= n_) return fail("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) {
        ++i_;
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
      }
      if (c >= 0x80) {
        if (!utf8_sequence(out)) return false;
        continue;
      }
      // Backslash.
      ++i_;
      if (i_ >= n_) return fail("EOF while parsing a string");
      char e = s_[i_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          std::uint32_t cp;
          if (!hex4(cp)) return false;
          // A low surrogate is valid only as the second half of a pair, which the branch below
          // consumes itself, so one met here has no partner.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i_ >= n_) return fail("EOF while parsing a string");
            if (s_[i_] != '\\') return fail("unexpected end of hex escape");
            ++i_;
            if (i_ >= n_) return fail("EOF while parsing a string");
            if (s_[i_] != 'u') return fail("unexpected end of hex escape");
            ++i_;
            std::uint32_t low;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          xstd::append_utf8(out, static_cast<char32_t>(cp));
          break;
        }
        default:
          return fail("invalid escape");
      }
    }
  }

  bool hex4(std::uint32_t& cp) {
    cp = 0;
    for (int k = 0; k < 4; ++k) {
      if (i_ >= n_) return fail("EOF while parsing a string");
      int d = hex_digit(s_[i_++]);
      if (d < 0) return fail("invalid escape");
      cp = cp * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
  }

  // One multi-byte UTF-8 character, checked for overlong forms, surrogates and the upper bound.
  bool utf8_sequence(std::string& out) {
    std::size_t start = i_;
    xstd::Utf8Sequence seq = xstd::read_utf8_sequence(std::string_view(s_, n_), i_);
    // Advance before looking at the fault, so that the error lands on the last byte the decoder
    // counted: ED A0 80 right after the opening quote reports column 4.
    i_ += seq.length;
    switch (seq.fault) {
      case xstd::Utf8Fault::None: break;
      case xstd::Utf8Fault::Truncated: return fail("EOF while parsing a string");
      default: return fail("invalid unicode code point");
    }
    out.append(s_ + start, seq.length);
    return true;
  }

  // On failure the bracket stays unread and is the error position, so 128 opening brackets fail at
  // column 128. depth_ needs no restoring then, because the whole parse ends.
  bool enter() {
    if (++depth_ > kMaxDepth) return fail_peek("recursion limit exceeded");
    ++i_;
    return true;
  }

  bool parse_array(Value& out) {
    if (!enter()) return false;
    Array& items = detail::ValueAccess::set_array(out);
    skip_ws();
    if (i_ >= n_) return fail_peek("EOF while parsing a list");
    if (s_[i_] != ']') {
      for (;;) {
        // The element is created first and parsed in place. The reference from back() stays valid
        // because nothing is appended to this array until parse_value returns.
        items.emplace_back();
        if (!parse_value(items.back())) return false;
        skip_ws();
        if (i_ >= n_) return fail_peek("EOF while parsing a list");
        if (s_[i_] == ']') break;
        if (s_[i_] != ',') return fail_peek("expected `,` or `]`");
        ++i_;
        skip_ws();
        if (i_ >= n_) return fail_peek("EOF while parsing a value");
        // Without this check `[1,]` would reach parse_value and be reported as "expected value".
        if (s_[i_] == ']') return fail_peek("trailing comma");
      }
    }
    ++i_;
    --depth_;
    place(out);
    return true;
  }

  bool parse_object(Value& out) {
    if (!enter()) return false;
    Object& members = detail::ValueAccess::set_object(out);
    std::unordered_set<std::string> seen;  // only for large objects, where a linear check would be slow
    // The first 16 keys are each compared with at most 15 earlier members; from the 17th key on,
    // the hash set takes over.
    constexpr std::size_t kLinear = 16;
    skip_ws();
    if (i_ >= n_) return fail_peek("EOF while parsing an object");
    if (s_[i_] != '}') {
      for (;;) {
        if (s_[i_] != '"') return fail_peek("key must be a string");
        ++i_;
        std::string key;
        if (!parse_string(key)) return false;
        bool duplicate = false;
        if (members.size() < kLinear) {
          for (const auto& m : members) {
            if (m.first == key) {
              duplicate = true;
              break;
            }
          }
        } else {
          // Filled once, on the first key past the limit. Empty can only mean not yet filled,
          // because at least 16 members exist by now.
          if (seen.empty()) {
            for (const auto& m : members) seen.insert(m.first);
          }
          duplicate = !seen.insert(key).second;
        }
        if (duplicate) {
          if (duplicates_ == DuplicateKeys::Reject) {
            error_ = Error{"duplicate field `" + key + "`", line_, i_ - line_start_};
            return false;
          }
          detail::ValueAccess::mark_duplicate_keys(out);
        }
        skip_ws();
        if (i_ >= n_) return fail_peek("EOF while parsing an object");
        if (s_[i_] != ':') return fail_peek("expected `:`");
        ++i_;
        // The key is moved only here, after the duplicate check and the error text have used it.
        // The Value starts as null and is filled by the next call.
        members.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)), std::forward_as_tuple());
        if (!parse_value(members.back().second)) return false;
        skip_ws();
        if (i_ >= n_) return fail_peek("EOF while parsing an object");
        if (s_[i_] == '}') break;
        if (s_[i_] != ',') return fail_peek("expected `,` or `}`");
        ++i_;
        skip_ws();
        if (i_ >= n_) return fail_peek("EOF while parsing a value");
        if (s_[i_] == '}') return fail_peek("trailing comma");
      }
    }
    ++i_;
    --depth_;
    place(out);
    return true;
  }

  const char* s_;
  std::size_t n_;
  DuplicateKeys duplicates_;
  std::size_t i_ = 0;
  std::size_t line_ = 1;
  // Index of the current line's first byte. Columns are distances from it, in bytes rather than
  // characters.
  std::size_t line_start_ = 0;
  int depth_ = 0;
  Error error_;
};

}  // namespace

tl::expected<Value, Error> parse(std::string_view text, DuplicateKeys duplicates) {
  return Parser(text, duplicates).run();
}

// ---------------------------------------------------------------------------------------------------
// Writer

namespace {

// 0: copied as is; otherwise the escape letter, or 'u' for \u00XX.
constexpr std::array<char, 256> make_escapes() {
  std::array<char, 256> t{};
  // Order matters: every control character first gets 'u', then the five with a short form are
  // overwritten. Entries left at 0 include DEL and all bytes from 0x80 up.
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}
constexpr auto kEscapes = make_escapes();

// Recurses once per nesting level without a limit of its own. A value built in code deeper than
// 127 levels is written, but parse() refuses the text.
void append_value(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      out += "null";
      break;
    case Kind::Bool:
      out += v.as_bool() ? "true" : "false";
      break;
    case Kind::Number:
      out += v.number();
      break;
    case Kind::String:
      append_quoted(out, v.as_string());
      break;
    case Kind::Array: {
      out.push_back('[');
      bool first = true;
      for (const auto& e : v.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        append_value(out, e);
      }
      out.push_back(']');
      break;
    }
    case Kind::Object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [k, e] : v.as_object()) {
        if (!first) out.push_back(',');
        first = false;
        append_quoted(out, k);
        out.push_back(':');
        append_value(out, e);
      }
      out.push_back('}');
      break;
    }
  }
}

}  // namespace

namespace {

// `checked`: the caller has made `s` valid UTF-8 already.
void append_escaped(std::string& out, std::string_view s, bool checked) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Start of the bytes not yet copied. Those from run up to i need no escape and are appended in
  // one go when an escape, a bad sequence or the end is reached.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80 && !checked) {
      xstd::Utf8Sequence seq = xstd::read_utf8_sequence(s, i);
      if (seq.fault == xstd::Utf8Fault::None) {
        // One less than the length, because the loop's own increment adds the last step.
        i += seq.length - 1;
        continue;
      }
      // Never write invalid UTF-8: no reader could take the text back, and peers refuse it.
      out.append(s.data() + run, i - run);
      // The call handles the repaired remainder with `checked` set, which disables this branch, so
      // it nests one level at most. The temporary string lives until the call returns.
      append_escaped(out, xstd::utf8_lossy(s.substr(i)), true);
      return;
    }
    char e = kEscapes[c];
    if (e == 0) continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    out.push_back('\\');
    out.push_back(e);
    if (e == 'u') {
      out += "00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  out.append(s.data() + run, s.size() - run);
}

}  // namespace

void append_quoted(std::string& out, std::string_view s) {
  out.push_back('"');
  append_escaped(out, s, false);
  out.push_back('"');
}

std::string to_string(const Value& value) {
  std::string out;
  append_value(out, value);
  return out;
}

// Runs before each value, containers included. A value after a key takes no comma, because key()
// has dealt with it; otherwise every entry but the first of the open container does. For 1 and 2
// in an array, the 1 finds the flag true and clears it, and the 2 gets the comma. At top level
// first_ is empty and nothing is written.
void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_.push_back(',');
    first_.back() = false;
  }
}

// before_value() has to run before the push, because the comma belongs to the enclosing container
// and not to the new one.
Writer& Writer::begin_object() {
  before_value();
  out_.push_back('{');
  first_.push_back(true);
  return *this;
}

Writer& Writer::end_object() {
  // Brings back the enclosing container's flag, if there is one. It was cleared when this object
  // began, so the next sibling gets its comma.
  if (!first_.empty()) first_.pop_back();
  out_.push_back('}');
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_.push_back('[');
  first_.push_back(true);
  return *this;
}

Writer& Writer::end_array() {
  if (!first_.empty()) first_.pop_back();
  out_.push_back(']');
  return *this;
}

// Places the comma itself and then sets after_key_, so the value that follows does not add a
// second one.
Writer& Writer::key(std::string_view k) {
  if (!first_.empty()) {
    if (!first_.back()) out_.push_back(',');
    first_.back() = false;
  }
  append_quoted(out_, k);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  return *this;
}

Writer& Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
  return *this;
}

Writer& Writer::string(std::string_view s) {
  before_value();
  append_quoted(out_, s);
  return *this;
}

Writer& Writer::i64(std::int64_t i) {
  before_value();
  out_ += std::to_string(i);
  return *this;
}

Writer& Writer::u64(std::uint64_t u) {
  before_value();
  out_ += std::to_string(u);
  return *this;
}

Writer& Writer::f32(float f) {
  before_value();
  if (std::isfinite(f)) {
    xstd::append_f32(out_, f, true);
  } else {
    out_ += "null";
  }
  return *this;
}

Writer& Writer::f64(double d) {
  before_value();
  if (std::isfinite(d)) {
    xstd::append_f64(out_, d, true);
  } else {
    out_ += "null";
  }
  return *this;
}

// Copied without parsing, so the text must be one complete JSON value; only the comma before it is
// handled here.
Writer& Writer::raw(std::string_view json) {
  before_value();
  out_ += json;
  return *this;
}

Writer& Writer::value(const Value& v) {
  before_value();
  append_value(out_, v);
  return *this;
}

}  // namespace xjson
