#pragma once
// Texts that make a careless address finder quadratic: runs of characters that may start an
// e-mail address's local part, and runs of closing brackets after an address. Made to a size in
// bytes; the tests count the finder's steps at two sizes, the benchmark times them at three.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace xlinkify::hostile {

struct SizedShape {
  const char* name;
  std::string (*make)(std::size_t bytes);
};

inline std::string repeat_to(std::string_view prefix, std::string_view unit, std::size_t bytes) {
  std::string out(prefix);
  out.reserve(bytes + unit.size());
  while (out.size() + unit.size() <= bytes) out += unit;
  return out;
}

inline const std::vector<SizedShape>& sized_shapes() {
  static const std::vector<SizedShape> all = {
      {"'!' run", [](std::size_t b) { return repeat_to("", "!", b); }},
      {"'#a' run", [](std::size_t b) { return repeat_to("", "#a", b); }},
      {"'!' run then '@'", [](std::size_t b) { return repeat_to("", "!", b - 1) + "@"; }},
      {"'see: ' then '!' run", [](std::size_t b) { return repeat_to("see: ", "!", b); }},
      {"address then ')' run", [](std::size_t b) { return repeat_to("http://x.y/", ")", b); }},
      {"address then ']' run", [](std::size_t b) { return repeat_to("http://x.y/", "]", b); }},
      {"address then ').' run", [](std::size_t b) { return repeat_to("http://x.y/", ").", b); }},
      {"bare host then '}' run", [](std::size_t b) { return repeat_to("x.yz/", "}", b); }},
  };
  return all;
}

}  // namespace xlinkify::hostile
