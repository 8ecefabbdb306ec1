#pragma once
// The error of parsing a stored or sent text back into one of the layer's enumerations.
#include <string>
#include <string_view>

namespace ai {

struct ParseError {
  static constexpr std::string_view kMessage = "Matching variant not found";
  std::string_view message() const noexcept { return kMessage; }
  std::string to_string() const { return std::string(kMessage); }
  friend bool operator==(const ParseError&, const ParseError&) = default;
};

}  // namespace ai
