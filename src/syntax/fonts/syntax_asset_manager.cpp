/*
 * Finds the built-in code font files by path and hands their bytes to the text system.
 * load_code_fonts takes paths from list and turns each back into bytes through load, so both work
 * on the same embedded table.
 */
#include "syntax/fonts/syntax_asset_manager.h"

#include <algorithm>
#include <string>

#include "syntax/embedded_file.h"

namespace syntax {

std::vector<std::string_view> SyntaxAssetManager::list(std::string_view prefix) {
  std::vector<std::string_view> out;
  for (const EmbeddedFile& f : embedded_code_font_files()) {
    if (f.name.starts_with(prefix)) out.push_back(f.name);
  }
  return out;
}

std::optional<std::span<const std::uint8_t>> SyntaxAssetManager::load(std::string_view path) {
  std::string normal(path);
  std::replace(normal.begin(), normal.end(), '\\', '/');
  const auto files = embedded_code_font_files();
  // The binary search needs the table sorted by name in byte order. It stops at the first name not
  // below the path, so the equality test must still reject "fonts/lilex", which lands on a longer
  // name.
  auto at = std::lower_bound(files.begin(), files.end(), normal,
                             [](const EmbeddedFile& f, const std::string& p) { return f.name < p; });
  if (at == files.end() || at->name != normal) return std::nullopt;
  return std::span<const std::uint8_t>(at->data, at->size);
}

tl::expected<void, zazi::Error> load_code_fonts(zazi::TextSystem& text_system) {
  std::vector<zazi::FontData> fonts;
  for (std::string_view path : SyntaxAssetManager::list("fonts")) {
    if (path.size() <= 3 || !path.ends_with(".ttf")) continue;
    auto bytes = SyntaxAssetManager::load(path);
    // Returning here registers nothing, because add_fonts runs once, after the loop.
    if (!bytes) return tl::unexpected(zazi::Error("could not find asset at path \"" + std::string(path) + "\""));
    fonts.push_back(zazi::FontData::borrowed(*bytes));
  }
  return text_system.add_fonts(std::move(fonts));
}

}  // namespace syntax
