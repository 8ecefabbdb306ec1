#pragma once
// The language names of code blocks, the 21 registered grammars, their highlight queries, and the
// mapping from a fence's info string to a registry key.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct TSLanguage;

namespace syntax {

enum class Language : unsigned char {
  Plain, Bash, C, CMake, CSharp, Cpp, Css, Diff, Ejs, Elixir, Erb, Go, GraphQL, Html, Java, JavaScript, JsDoc,
  Json, Lua, Make, Markdown, MarkdownInline, Php, Proto, Python, Ruby, Rust, Scala, Sql, Swift, Toml, Tsx,
  TypeScript, Yaml, Zig,
};

// The member's own name ("JavaScript").
std::string_view language_display(Language l);
// The display text lower-cased: the registry key ("javascript").
std::string language_key(Language l);

struct RegisteredLanguage {
  Language language;
  const TSLanguage* (*entry_point)();
};

// The 21 registered grammars, in registry order.
std::span<const RegisteredLanguage> registered_languages();

// The highlight query of a registry key, its "; inherits:" line resolved; empty for css, elixir, go
// and for keys without a query.
std::string highlight_query(std::string_view key);

// Resolves a first line "; inherits: a,b" by putting the (resolved) queries of a and b before the text;
// `lookup` gives a key's own query text, or nothing for an unknown key, which is skipped.
std::string resolve_query_inherits(std::string_view text,
                                   const std::function<std::optional<std::string_view>(std::string_view)>& lookup);

// The registry key for a code fence's info string: its first word, lower-cased, with the common
// aliases ("js", "py", "c++", "yml", ...) mapped; the word itself when it is no alias.
std::string fence_language_key(std::string_view info);

}  // namespace syntax
