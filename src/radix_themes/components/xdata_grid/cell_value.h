#pragma once
// The values a data grid row holds, one per column (absent: the cell is empty), with the text a
// cell shows and the form debug records give.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "xstd/shared_string.h"

namespace radix_themes {

// A calendar date and time of day without a zone. A leap second carries nanosecond ≥ 10⁹.
struct NaiveDateTime {
  std::int32_t year = 1970;
  std::uint8_t month = 1;  // 1 to 12
  std::uint8_t day = 1;    // 1 to 31
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint32_t nanosecond = 0;
  friend constexpr bool operator==(const NaiveDateTime&, const NaiveDateTime&) = default;
};
// An instant, as its date and time in UTC.
struct UtcDateTime {
  NaiveDateTime utc;
  friend constexpr bool operator==(const UtcDateTime&, const UtcDateTime&) = default;
};
struct Uuid {
  std::array<std::uint8_t, 16> bytes{};
  friend constexpr bool operator==(const Uuid&, const Uuid&) = default;
};

// The variant names are the debug form's. Date and Time hold a whole date and time.
struct CellValue {
  enum class Kind : std::uint8_t { I16, I32, I64, F32, F64, Boolean, Uuid, Date, Time, Timetz, Timestamp, Timestamptz, Text };
  Kind kind = Kind::Text;
  std::variant<std::int16_t, std::int32_t, std::int64_t, float, double, bool, Uuid, NaiveDateTime, UtcDateTime,
               xstd::SharedString>
      payload = xstd::SharedString();
};

CellValue cell_value_i16(std::int16_t v);
CellValue cell_value_i32(std::int32_t v);
CellValue cell_value_i64(std::int64_t v);
CellValue cell_value_f32(float v);
CellValue cell_value_f64(double v);
CellValue cell_value_bool(bool v);
CellValue cell_value_uuid(Uuid v);
CellValue cell_value_date(NaiveDateTime v);
CellValue cell_value_time(NaiveDateTime v);
CellValue cell_value_timetz(UtcDateTime v);
CellValue cell_value_timestamp(NaiveDateTime v);
CellValue cell_value_timestamptz(UtcDateTime v);
CellValue cell_value_text(xstd::SharedString v);

// Numbers in plain decimal (floats the shortest text that reads back, never with an exponent,
// "NaN", "inf", "-0"), date-times "2024-03-05 14:07:09" (zoned ones with " UTC"), a text itself (shared);
// nothing for booleans and UUIDs.
std::optional<xstd::SharedString> cell_value_to_text(const CellValue& value);
std::optional<bool> cell_value_as_bool(const CellValue& value);
// I32(7), F64(1.0), Date(2024-03-05T00:00:00), Timestamptz(2024-03-05T14:07:09Z), Text("a\"b").
std::string cell_value_debug(const CellValue& value);
// "None" or "Some(" + the debug form + ")".
std::string cell_value_debug(const CellValue* value);

// "2024-03-05 14:07:09.250": the year in four digits (+10000, -0001 outside 0–9999), a fraction of
// 3, 6 or 9 digits only when not zero.
std::string naive_date_time_text(const NaiveDateTime& t, char separator);

}  // namespace radix_themes
