/*
 * Builds the tagged values of grid cells and turns them into two kinds of text, one for display
 * and one for debug records. Both conversions choose their format by the type the payload holds;
 * the kind adds only the name in the debug form and guards the boolean reader. Kind and payload
 * therefore have to agree, which the constructors here ensure by setting them together. Date-times
 * go through one shared formatter in both forms, differing in separator and zone suffix.
 */
#include "radix_themes/components/xdata_grid/cell_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "headless/debug_quoted.h"
#include "xstd/float_text.h"

namespace radix_themes {

using K = CellValue::Kind;

namespace {

// The type of `v` selects the payload's alternative while the kind is passed separately, because
// several kinds share a type: Date, Time and Timestamp all hold a NaiveDateTime.
template <class T>
CellValue make(K kind, T v) {
  return CellValue{kind, std::move(v)};
}

// The debug form of a float: fixed with ".0" on whole values, an exponent ("1e16", "1.5e-7")
// from 1e16 up and below 1e-4.
template <class F>
std::string debug_float(F v) {
  const F a = std::fabs(v);
  // Zero is excluded because it would pass the "below 1e-4" test, and NaN and infinities because
  // they have no exponent to tidy; all of them take the fixed form below.
  if (std::isfinite(v) && a != 0 && (a >= F(1e16) || a < F(1e-4))) {
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that read back to the same value,
    // with a signed exponent of at least two digits: "1e+16", "1.5e-07". The steps below drop the
    // plus and the leading zeros, giving "1e16" and "1.5e-7".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, end);
    const std::size_t e = s.find('e');
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);
    if (!exponent.empty() && exponent[0] == '+') exponent.erase(0, 1);
    // Skips a minus sign so that zeros are removed after it; the loop always leaves one digit.
    const std::size_t first = !exponent.empty() && exponent[0] == '-' ? 1 : 0;
    while (first + 1 < exponent.size() && exponent[first] == '0') exponent.erase(first, 1);
    return mantissa + "e" + exponent;
  }
  // A float needs its own conversion: widened to double, 0.1f would show as 0.10000000149011612.
  if constexpr (sizeof(F) == 4) {
    return xstd::f32_text_dot0(v);
  } else {
    return xstd::f64_text_dot0(v);
  }
}

// Pads to two digits but never cuts, so a value above 99 would come out wider.
std::string two(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02u", v);
  return buf;
}

std::string uuid_text(const Uuid& u) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 grouping.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[u.bytes[i] >> 4]);
    out.push_back(kHex[u.bytes[i] & 0xF]);
  }
  return out;
}

// Indexed by the enum's value, so the names must stay in the order of CellValue::Kind.
const char* kind_name(K k) {
  static constexpr const char* kNames[] = {"I16",  "I32",    "I64",       "F32",         "F64",  "Boolean", "Uuid",
                                           "Date", "Time",   "Timetz",    "Timestamp",   "Timestamptz", "Text"};
  return kNames[static_cast<std::size_t>(k)];
}

}  // namespace

CellValue cell_value_i16(std::int16_t v) { return make(K::I16, v); }
CellValue cell_value_i32(std::int32_t v) { return make(K::I32, v); }
CellValue cell_value_i64(std::int64_t v) { return make(K::I64, v); }
CellValue cell_value_f32(float v) { return make(K::F32, v); }
CellValue cell_value_f64(double v) { return make(K::F64, v); }
CellValue cell_value_bool(bool v) { return make(K::Boolean, v); }
CellValue cell_value_uuid(Uuid v) { return make(K::Uuid, v); }
// Nothing is trimmed for Date or Time: the part that is not meant stays in the value and appears
// in its text.
CellValue cell_value_date(NaiveDateTime v) { return make(K::Date, v); }
CellValue cell_value_time(NaiveDateTime v) { return make(K::Time, v); }
CellValue cell_value_timetz(UtcDateTime v) { return make(K::Timetz, v); }
CellValue cell_value_timestamp(NaiveDateTime v) { return make(K::Timestamp, v); }
CellValue cell_value_timestamptz(UtcDateTime v) { return make(K::Timestamptz, v); }
CellValue cell_value_text(xstd::SharedString v) { return make(K::Text, std::move(v)); }

std::string naive_date_time_text(const NaiveDateTime& t, char separator) {
  std::string out;
  char year[16];
  if (t.year >= 0 && t.year <= 9999) {
    std::snprintf(year, sizeof year, "%04d", t.year);
  } else {
    // The width of 5 counts the sign: 10000 gives "+10000" and -1 gives "-0001".
    std::snprintf(year, sizeof year, "%+05d", t.year);
  }
  out += year;
  out += '-' + two(t.month) + '-' + two(t.day) + separator;
  // A leap second shows as second 60 with the excess as its fraction.
  const bool leap = t.nanosecond >= 1'000'000'000u;
  // With nanosecond 1'250'000'000 the fraction is 250'000'000 and the text ends in ":60.250"; the
  // stored second is not used then.
  const std::uint32_t nanos = leap ? t.nanosecond - 1'000'000'000u : t.nanosecond;
  out += two(t.hour) + ':' + two(t.minute) + ':' + two(leap ? 60u : t.second);
  if (nanos != 0) {
    char frac[16];
    // Takes the shortest of three widths that loses nothing: 250'000'000 gives ".250", 250'000
    // gives ".000250" and 1 gives ".000000001".
    if (nanos % 1'000'000 == 0) {
      std::snprintf(frac, sizeof frac, ".%03u", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
      std::snprintf(frac, sizeof frac, ".%06u", nanos / 1'000);
    } else {
      std::snprintf(frac, sizeof frac, ".%09u", nanos);
    }
    out += frac;
  }
  return out;
}

std::optional<xstd::SharedString> cell_value_to_text(const CellValue& value) {
  return std::visit(
      [](const auto& v) -> std::optional<xstd::SharedString> {
        using T = std::decay_t<decltype(v)>;
        // Booleans must be caught here, or they would reach std::to_string at the end and show as
        // "1" or "0".
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, Uuid>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, float>) {
          return xstd::SharedString(xstd::f32_text(v));
        } else if constexpr (std::is_same_v<T, double>) {
          return xstd::SharedString(xstd::f64_text(v));
        } else if constexpr (std::is_same_v<T, NaiveDateTime>) {
          return xstd::SharedString(naive_date_time_text(v, ' '));
        } else if constexpr (std::is_same_v<T, UtcDateTime>) {
          return xstd::SharedString(naive_date_time_text(v.utc, ' ') + " UTC");
        } else if constexpr (std::is_same_v<T, xstd::SharedString>) {
          return v;
        } else {
          return xstd::SharedString(std::to_string(v));
        }
      },
      value.payload);
}

std::optional<bool> cell_value_as_bool(const CellValue& value) {
  // Checking the kind first keeps std::get from throwing on a payload of another type.
  if (value.kind != K::Boolean) return std::nullopt;
  return std::get<bool>(value.payload);
}

std::string cell_value_debug(const CellValue& value) {
  const std::string inner = std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, Uuid>) {
          return uuid_text(v);
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
          return debug_float(v);
        } else if constexpr (std::is_same_v<T, NaiveDateTime>) {
          return naive_date_time_text(v, 'T');
        } else if constexpr (std::is_same_v<T, UtcDateTime>) {
          return naive_date_time_text(v.utc, 'T') + "Z";
        } else if constexpr (std::is_same_v<T, xstd::SharedString>) {
          return headless::debug_quoted(v.view());
        } else {
          return std::to_string(v);
        }
      },
      value.payload);
  return std::string(kind_name(value.kind)) + "(" + inner + ")";
}

std::string cell_value_debug(const CellValue* value) {
  return value ? "Some(" + cell_value_debug(*value) + ")" : std::string("None");
}

}  // namespace radix_themes
