#pragma once
// A text as debug records show it: in double quotes, with quotes, backslashes and the three line
// and tab controls escaped.
#include <string>
#include <string_view>

namespace headless {

inline void append_debug_quoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  out += '"';
}

inline std::string debug_quoted(std::string_view s) {
  std::string out;
  append_debug_quoted(out, s);
  return out;
}

}  // namespace headless
