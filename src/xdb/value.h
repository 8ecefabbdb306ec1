#pragma once
// One SQLite value: its storage class is the variant's alternative.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace xdb {

struct Blob {
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const Blob&, const Blob&) = default;
};

using Value = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

inline bool is_null(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// Parameter helpers: absent values bind as NULL.
inline Value null_value() { return Value{}; }
inline Value int_value(std::int64_t v) { return Value{v}; }
inline Value real_value(double v) { return Value{v}; }
inline Value text_value(std::string_view v) { return Value{std::string(v)}; }
inline Value opt_int(const std::optional<std::int64_t>& v) { return v ? Value{*v} : Value{}; }
inline Value opt_real(const std::optional<double>& v) { return v ? Value{*v} : Value{}; }
inline Value opt_text(const std::optional<std::string>& v) { return v ? Value{*v} : Value{}; }
inline Value opt_text(std::optional<std::string>&& v) { return v ? Value{std::move(*v)} : Value{}; }
// Flags are stored TRUE when set and NULL when not; FALSE is never written.
inline Value flag_value(bool set) { return set ? Value{std::int64_t{1}} : Value{}; }

}  // namespace xdb
