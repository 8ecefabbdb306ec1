#pragma once
// Icon names as formatted values: a minimum width filled on the chosen side, and a precision that
// keeps at most that many characters. Text aligns left unless asked otherwise.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace icon_assets {

enum class Align { Left, Right, Center };

struct FormatSpec {
  std::size_t width = 0;
  std::string_view fill = " ";  // one character (UTF-8)
  Align align = Align::Left;
  std::optional<std::size_t> precision;
};

std::string format_name(std::string_view name, const FormatSpec& spec);

}  // namespace icon_assets
