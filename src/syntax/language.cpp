/*
 * Maps languages to display names, lower-case keys, tree-sitter grammars and highlight queries. A
 * fence's info string is reduced to a key, and highlight_query uses a key to find the embedded
 * query and put the text of inherited queries in front of it. The tables are constant and nothing
 * is kept between calls, so the functions can be called in any order.
 */
#include "syntax/language.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "syntax/embedded_file.h"

extern "C" {
// The grammars' entry points are C functions, so they need C linkage for the linker to find them
// under these plain names.
const TSLanguage* tree_sitter_bash();
const TSLanguage* tree_sitter_c();
const TSLanguage* tree_sitter_cpp();
const TSLanguage* tree_sitter_css();
const TSLanguage* tree_sitter_elixir();
const TSLanguage* tree_sitter_go();
const TSLanguage* tree_sitter_html();
const TSLanguage* tree_sitter_java();
const TSLanguage* tree_sitter_javascript();
const TSLanguage* tree_sitter_typescript();
const TSLanguage* tree_sitter_json();
const TSLanguage* tree_sitter_lua();
const TSLanguage* tree_sitter_markdown();
const TSLanguage* tree_sitter_php();
const TSLanguage* tree_sitter_python();
const TSLanguage* tree_sitter_ruby();
const TSLanguage* tree_sitter_rust();
const TSLanguage* tree_sitter_scala();
const TSLanguage* tree_sitter_sql();
const TSLanguage* tree_sitter_yaml();
const TSLanguage* tree_sitter_zig();
}

namespace syntax {

namespace {

// Indexed by the numeric value of Language, so both lists must keep the same order: Language::Cpp
// is 5 and kNames[5] is "Cpp". A name added to one list alone would shift every later one.
constexpr std::string_view kNames[] = {
    "Plain", "Bash",       "C",      "CMake",    "CSharp",   "Cpp",            "Css",   "Diff",   "Ejs",
    "Elixir", "Erb",       "Go",     "GraphQL",  "Html",     "Java",           "JavaScript", "JsDoc", "Json",
    "Lua",   "Make",       "Markdown", "MarkdownInline", "Php", "Proto",       "Python", "Ruby",  "Rust",
    "Scala", "Sql",        "Swift",  "Toml",     "Tsx",      "TypeScript",     "Yaml",  "Zig",
};

// Not in enum order (TypeScript comes before Json) and not complete (Toml and Swift have no row),
// so search it by the language field and never index it by Language.
constexpr RegisteredLanguage kRegistry[] = {
    {Language::Bash, tree_sitter_bash},
    {Language::C, tree_sitter_c},
    {Language::Cpp, tree_sitter_cpp},
    {Language::Css, tree_sitter_css},
    {Language::Elixir, tree_sitter_elixir},
    {Language::Go, tree_sitter_go},
    {Language::Html, tree_sitter_html},
    {Language::Java, tree_sitter_java},
    {Language::JavaScript, tree_sitter_javascript},
    {Language::TypeScript, tree_sitter_typescript},
    {Language::Json, tree_sitter_json},
    {Language::Lua, tree_sitter_lua},
    {Language::Markdown, tree_sitter_markdown},
    {Language::Php, tree_sitter_php},
    {Language::Python, tree_sitter_python},
    {Language::Ruby, tree_sitter_ruby},
    {Language::Rust, tree_sitter_rust},
    {Language::Scala, tree_sitter_scala},
    {Language::Sql, tree_sitter_sql},
    {Language::Yaml, tree_sitter_yaml},
    {Language::Zig, tree_sitter_zig},
};

// The view returned points into the embedded bytes; nothing is copied.
std::optional<std::string_view> embedded_query(std::string_view key) {
  for (const EmbeddedFile& f : embedded_highlight_queries()) {
    if (f.name == key) return f.text();
  }
  return std::nullopt;
}

// Dropping a trailing '\r' lets a first line with a Windows line ending yield the parent "b" and
// not "b\r".
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Works depth first. For "; inherits: a,b" the result is a's resolved text, then b's, then the
// whole of this text. The marker line stays in, which is harmless because ';' starts a comment in
// a query.
std::string resolve(std::string_view text,
                    const std::function<std::optional<std::string_view>(std::string_view)>& lookup,
                    std::unordered_set<std::string>& seen) {
  constexpr std::string_view kMarker = "; inherits:";
  std::string_view first = text.substr(0, text.find('\n'));
  if (!first.starts_with(kMarker)) return std::string(text);
  std::string out;
  std::string_view parents = first.substr(kMarker.size());
  while (!parents.empty()) {
    const std::size_t comma = parents.find(',');
    std::string_view parent = trim(parents.substr(0, comma));
    // The list moves on before the parent is examined, so a skipped parent cannot stall the loop.
    parents = comma == std::string_view::npos ? std::string_view() : parents.substr(comma + 1);
    // A parent met again along the chain would repeat its patterns forever.
    if (parent.empty() || !seen.insert(std::string(parent)).second) continue;
    if (auto parent_text = lookup(parent)) {
      // The set of seen names is shared by the whole recursion, so a parent reached by two routes
      // is added once, at its first place.
      out += resolve(*parent_text, lookup, seen);
      // Without the line break, a parent that ends in a comment would swallow the first line of
      // the text after it.
      if (!out.empty() && out.back() != '\n') out += '\n';
    }
  }
  out += text;
  return out;
}

}  // namespace

std::string_view language_display(Language l) { return kNames[static_cast<unsigned>(l)]; }

std::string language_key(Language l) {
  std::string key(language_display(l));
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char may hold.
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

std::span<const RegisteredLanguage> registered_languages() { return kRegistry; }

std::string resolve_query_inherits(std::string_view text,
                                   const std::function<std::optional<std::string_view>(std::string_view)>& lookup) {
  std::unordered_set<std::string> seen;
  return resolve(text, lookup, seen);
}

// An unknown key gives an empty string, not an error. Parents are looked up in the same embedded
// table as the key itself.
std::string highlight_query(std::string_view key) {
  auto own = embedded_query(key);
  if (!own) return {};
  return resolve_query_inherits(*own, embedded_query);
}

std::string fence_language_key(std::string_view info) {
  info = trim(info);
  // The word ends at a space, tab, '{' or ','. "JS {1,3}" gives "JS", then "js", then
  // "javascript"; "rust,ignore" gives "rust". An info string that starts with '{' gives an empty
  // word.
  std::string word(info.substr(0, std::min(info.find_first_of(" \t{,"), info.size())));
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
      {"sh", "bash"},        {"shell", "bash"},      {"zsh", "bash"},       {"shellscript", "bash"},
      {"console", "bash"},   {"h", "c"},             {"c++", "cpp"},        {"cc", "cpp"},
      {"cxx", "cpp"},        {"hpp", "cpp"},         {"hh", "cpp"},         {"ex", "elixir"},
      {"exs", "elixir"},     {"golang", "go"},       {"htm", "html"},       {"xhtml", "html"},
      {"js", "javascript"},  {"mjs", "javascript"},  {"cjs", "javascript"}, {"node", "javascript"},
      {"ts", "typescript"},  {"mts", "typescript"},  {"cts", "typescript"}, {"jsonc", "json"},
      {"json5", "json"},     {"md", "markdown"},     {"py", "python"},      {"python3", "python"},
      {"py3", "python"},     {"rb", "ruby"},         {"rs", "rust"},        {"sc", "scala"},
      {"yml", "yaml"},       {"postgres", "sql"},    {"postgresql", "sql"}, {"mysql", "sql"},
      {"sqlite", "sql"},     {"lua5", "lua"},        {"php5", "php"},       {"php8", "php"},
  };
  for (const auto& [alias, key] : kAliases) {
    if (word == alias) return std::string(key);
  }
  // The word may be empty or name no registered language, so callers must be ready for a key that
  // finds nothing.
  return word;
}

}  // namespace syntax
