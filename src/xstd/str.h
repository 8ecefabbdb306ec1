/*
 * Concatenates its arguments from left to right into one string, with overload resolution picking
 * the append step for each, so an argument that fits no overload does not compile.
 */
#pragma once
// Builds a text from pieces: strings, characters, integers, floats (shortest form), bools.
// libstdc++ 12 has no <format>.
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

#include "xstd/float_text.h"

namespace xstd {

namespace detail {
inline void str_append(std::string& out, std::string_view s) { out.append(s); }
// The pointer must be non-null and zero-terminated, since its length is measured here.
inline void str_append(std::string& out, const char* s) { out.append(s); }
inline void str_append(std::string& out, const std::string& s) { out.append(s); }
inline void str_append(std::string& out, char c) { out.push_back(c); }
inline void str_append(std::string& out, bool b) { out.append(b ? "true" : "false"); }
inline void str_append(std::string& out, float f) { append_f32(out, f, false); }
inline void str_append(std::string& out, double f) { append_f64(out, f, false); }
// Byte-sized integers other than char print as numbers: std::uint8_t{65} gives "65", while 'A'
// gives "A".
template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>)
void str_append(std::string& out, I i) {
  out.append(std::to_string(i));
}
template <class T>
  requires requires(const T& t) { t.view(); }
void str_append(std::string& out, const T& t) {
  out.append(t.view());
}
}  // namespace detail

template <class... Args>
std::string str(const Args&... args) {
  std::string out;
  (detail::str_append(out, args), ...);
  return out;
}

}  // namespace xstd
