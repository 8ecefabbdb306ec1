/*
 * Collects the compiled-in fonts under a path prefix as borrowed data; an empty prefix matches
 * every font.
 */
#include "zazi/text/embedded_fonts.h"

namespace zazi {

std::vector<FontData> embedded_font_data(std::string_view prefix) {
  std::vector<FontData> fonts;
  for (const auto& font : embedded_fonts()) {
    if (font.path.starts_with(prefix)) fonts.push_back(FontData::borrowed(font.bytes()));
  }
  return fonts;
}

}  // namespace zazi
