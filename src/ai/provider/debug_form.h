#pragma once
// Pieces of the debug forms that trace records show of vendor requests:
// Name { member: value, member: value }, [a, b], Some(x) / None, quoted texts.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/debug_text.h"
#include "xstd/str.h"

namespace ai::debug_form {

inline std::string quoted(std::string_view text) {
  std::string out;
  append_debug_quoted(out, text);
  return out;
}

inline std::string record(std::string_view name, std::initializer_list<std::pair<std::string_view, std::string>> members) {
  std::string out(name);
  if (members.size() == 0) return out;
  out += " { ";
  bool first = true;
  for (const auto& [k, v] : members) {
    if (!first) out += ", ";
    first = false;
    out += k;
    out += ": ";
    out += v;
  }
  out += " }";
  return out;
}

inline std::string list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += items[i];
  }
  out += "]";
  return out;
}

template <class T, class F>
std::string list_of(const std::vector<T>& items, F&& form) {
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const T& item : items) texts.push_back(form(item));
  return list(texts);
}

template <class T, class F>
std::string optional(const std::optional<T>& value, F&& form) {
  if (!value) return "None";
  return "Some(" + form(*value) + ")";
}

inline std::string number(double v) { return xstd::f64_text_dot0(v); }
inline std::string number(float v) { return xstd::f32_text_dot0(v); }
inline std::string number(std::int64_t v) { return std::to_string(v); }
inline std::string number(std::uint64_t v) { return std::to_string(v); }
inline std::string number(std::uint32_t v) { return std::to_string(v); }
inline std::string boolean(bool b) { return b ? "true" : "false"; }

}  // namespace ai::debug_form
