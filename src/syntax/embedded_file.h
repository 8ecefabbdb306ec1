#pragma once
// Files built into the program: theme files, highlight queries and fonts, each a name and its bytes.
#include <cstddef>
#include <span>
#include <string_view>

namespace syntax {

struct EmbeddedFile {
  std::string_view name;
  const unsigned char* data;
  std::size_t size;

  std::string_view text() const noexcept { return {reinterpret_cast<const char*>(data), size}; }
};

// The 16 code colour themes, by file name ("github_light.toml"), in file-name order.
std::span<const EmbeddedFile> embedded_theme_files();
// The highlight queries, by registry key ("cpp"); languages whose query is empty have none.
std::span<const EmbeddedFile> embedded_highlight_queries();
// The code font faces under their asset paths ("fonts/lilex/Lilex-Bold.ttf"), sorted by path; linked
// with the syntax_fonts target.
std::span<const EmbeddedFile> embedded_code_font_files();

}  // namespace syntax
