#pragma once
// Test helpers: a theme that styles every capture of the registry, and highlights read back as
// (text, capture name) pairs.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "syntax/language_syntax.h"
#include "syntax/syntax_manager.h"

namespace syntax::testing {

// A style for the first segment of every capture name the queries use and of every theme key they
// are read as, each its own colour.
inline SyntaxTheme every_capture_theme() {
  auto bare = build_syntax_registry(SyntaxTheme{});
  std::set<std::string> heads;
  for (const auto& [_, lang] : *bare) {
    for (std::uint32_t i = 0, n = ts_query_capture_count(lang.query.get()); i < n; ++i) {
      std::uint32_t len = 0;
      const char* text = ts_query_capture_name_for_id(lang.query.get(), i, &len);
      std::string name(text, len);
      heads.insert(name.substr(0, name.find('.')));
      for (const std::string& key : theme_keys_for_capture(name)) heads.insert(key.substr(0, key.find('.')));
    }
  }
  SyntaxTheme theme{"every capture", std::nullopt, {}};
  std::uint8_t n = 1;
  for (const std::string& h : heads) theme.styles[h].fg = syntax_theme::Color::rgb(n++, 0, 0);
  return theme;
}

using Token = std::pair<std::string, std::string>;  // text, capture name

// Spans of one capture that a rope chunk boundary split are joined again.
inline std::vector<Token> tokens(const std::vector<HighlightSpan>& spans, std::string_view text) {
  std::vector<Token> out;
  std::size_t last_end = SIZE_MAX;
  for (const HighlightSpan& s : spans) {
    std::string piece(text.substr(s.start, s.end - s.start));
    if (!out.empty() && last_end == s.start && out.back().second == s.style.name.view()) out.back().first += piece;
    else out.emplace_back(std::move(piece), s.style.name.str());
    last_end = s.end;
  }
  return out;
}

}  // namespace syntax::testing
