#pragma once
// The code font files built into the program and their registration with the text system. The code
// font is asked for as "Lilex"; IBM Plex Mono stands in for it, its faces stored under Lilex's paths.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"
#include "zazi/text/text_system.h"

namespace syntax {

class SyntaxAssetManager {
 public:
  // The paths that begin with `prefix`, byte for byte, in table order.
  static std::vector<std::string_view> list(std::string_view prefix);
  // The contents of a path (backslashes read as slashes), without copying; nothing for other paths.
  static std::optional<std::span<const std::uint8_t>> load(std::string_view path);
};

// Registers every ".ttf" file under "fonts" in one call; the text system's error is the result.
tl::expected<void, zazi::Error> load_code_fonts(zazi::TextSystem& text_system);

}  // namespace syntax
