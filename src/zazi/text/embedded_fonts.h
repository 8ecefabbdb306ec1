#pragma once
// The fonts compiled into the program, by asset path ("fonts/ibm-plex-sans/IBMPlexSans-Bold.ttf"),
// sorted by path: IBM Plex Sans and IBM Plex Serif and Lora for the UI, IBM Plex Mono for code.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zazi/text/platform_text_system.h"

namespace zazi {

struct EmbeddedFont {
  std::string_view path;
  struct Range {
    const unsigned char* begin;
    const unsigned char* end;
  } range;
  std::span<const std::uint8_t> bytes() const { return {range.begin, range.end}; }
};

std::span<const EmbeddedFont> embedded_fonts();

// The embedded fonts whose path starts with `prefix` ("fonts/ibm-plex-mono/"), borrowed, in path order.
std::vector<FontData> embedded_font_data(std::string_view prefix);

}  // namespace zazi
