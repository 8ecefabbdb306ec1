/*
 * Turns embedded TOML files into a list of code themes sorted by display name. Files are parsed
 * and filtered into a source map first, and themes are resolved only after that, since a parent
 * may come later in the file list than its child. A bad file or theme is skipped and the rest
 * still load. The list is built once and shared, and the GitHub lookups search it by display name,
 * so they depend on how theme_display_name spells a stem.
 */
#include "syntax/syntax_themes.h"

#include <algorithm>
#include <cstdio>

#include "xstd/fatal.h"
#include "xstd/utf8.h"

namespace syntax {

namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 up count as letters without case, so a multi-byte UTF-8 character is neither
// split nor altered.
bool is_letter(char c) { return is_upper(c) || is_lower(c) || static_cast<unsigned char>(c) >= 0x80; }
char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string theme_display_name(std::string_view stem) {
  // Words break at separators, lower-to-upper, letter-digit either way, and before the last capital
  // of an acronym that a lower-case letter follows ("HTMLParser" gives "Html Parser").
  std::vector<std::string> words;
  std::string word;
  // Skips empty words, so "a__b" gives two words and w.front() below is valid for each.
  auto flush = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (std::size_t i = 0; i < stem.size(); ++i) {
    const char c = stem[i];
    if (c == '_' || c == '-' || c == ' ') {
      flush();
      continue;
    }
    if (!word.empty()) {
      const char p = word.back();
      // At the end of the stem '\0' is not lower case, so a closing acronym stays whole: "myHTML"
      // gives "My Html".
      const char n = i + 1 < stem.size() ? stem[i + 1] : '\0';
      if ((is_lower(p) && is_upper(c)) || (is_letter(p) && is_digit(c)) || (is_digit(p) && is_letter(c)) ||
          (is_upper(p) && is_upper(c) && is_lower(n)))
        flush();
    }
    word.push_back(c);
  }
  flush();
  std::string out;
  for (std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += to_upper(w.front());
    for (std::size_t i = 1; i < w.size(); ++i) out += to_lower(w[i]);
  }
  return out;
}

bool offered_theme_stem(std::string_view stem) {
  static constexpr std::string_view kFamilies[] = {"monokai", "dracula", "github", "solarized", "nord", "catppuccin"};
  const bool family = std::any_of(std::begin(kFamilies), std::end(kFamilies),
                                  [&](std::string_view f) { return stem.find(f) != std::string_view::npos; });
  // "github_dark" passes; "github_dark_dimmed" has two underscores and is left out. Hyphens are
  // not counted.
  return family && std::count(stem.begin(), stem.end(), '_') <= 1;
}

std::vector<SyntaxTheme> load_syntax_themes(std::span<const EmbeddedFile> files) {
  syntax_theme::Sources sources;
  for (const EmbeddedFile& f : files) {
    // Cuts at the last dot only: "a.b.toml" gives "a.b", while ".toml" gives an empty stem and is
    // skipped.
    const std::size_t dot = f.name.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? f.name : f.name.substr(0, dot);
    if (stem.empty() || !xstd::valid_utf8(stem) || !xstd::valid_utf8(f.text())) continue;
    toml::table parsed;
    try {
      parsed = toml::parse(f.text());
    } catch (const toml::parse_error&) {
      continue;
    }
    // A theme dropped here is missing as a parent too, so a child that inherits from it fails to
    // resolve below.
    if (!offered_theme_stem(stem)) continue;
    sources.insert_or_assign(std::string(stem), std::move(parsed));
  }
  std::vector<SyntaxTheme> themes;
  for (const auto& [stem, _] : sources) {
    std::unordered_set<std::string> visited;
    auto resolved = syntax_theme::compute_syntax_theme(stem, sources, visited);
    if (!resolved) {
      std::fprintf(stderr, "compute syntax theme error, name=%s\n", stem.c_str());
      continue;
    }
    themes.push_back({xstd::SharedString(theme_display_name(stem)), std::nullopt,
                      syntax_theme::compute_syntax_theme_styles(stem, *resolved)});
  }
  // The source map has no defined order; sorting makes the list independent of it.
  std::stable_sort(themes.begin(), themes.end(),
                   [](const SyntaxTheme& a, const SyntaxTheme& b) { return a.name.view() < b.name.view(); });
  return themes;
}

// Built on the first call, with thread-safe initialisation; later calls return the same vector.
const std::vector<SyntaxTheme>& syntax_themes() {
  static const std::vector<SyntaxTheme> themes = load_syntax_themes(embedded_theme_files());
  return themes;
}

// Returns a reference into `themes`, which has to outlive it. The match is on the exact display
// name, not the stem.
const SyntaxTheme& find_syntax_theme_or_die(const std::vector<SyntaxTheme>& themes, std::string_view name,
                                            std::string_view missing_message) {
  for (const SyntaxTheme& t : themes) {
    if (t.name == name) return t;
  }
  xstd::fatal(missing_message);
}

SyntaxTheme github_light_theme() {
  // Copies the theme once, so later calls skip the search.
  static const SyntaxTheme theme =
      find_syntax_theme_or_die(syntax_themes(), "Github Light", "syntax theme github light should be present");
  return theme;
}

SyntaxTheme github_dark_theme() {
  static const SyntaxTheme theme =
      find_syntax_theme_or_die(syntax_themes(), "Github Dark", "syntax theme github dark should be present");
  return theme;
}

}  // namespace syntax
