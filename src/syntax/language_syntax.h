#pragma once
// One registered language: its grammar, its compiled highlight query with the query's text
// predicates prepared, and the theme style of each capture.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <re2/re2.h>
#include <tl/expected.hpp>
#include <tree_sitter/api.h>

#include "syntax/syntax_highlight_style.h"
#include "syntax/syntax_theme.h"

namespace syntax {

// A text predicate of one pattern: #eq?, #match? (#lua-match? is read the same way) or #any-of?.
struct TextPredicate {
  enum class Kind : std::uint8_t { Eq, Match, AnyOf };
  Kind kind = Kind::Eq;
  std::uint32_t capture = 0;
  // #eq? against another capture instead of a string.
  std::optional<std::uint32_t> other_capture;
  std::vector<std::string> values;
  std::shared_ptr<const re2::RE2> regex;
};

struct QueryDeleter {
  void operator()(TSQuery* q) const noexcept { ts_query_delete(q); }
};

struct LanguageSyntax {
  std::string name;
  std::unique_ptr<TSQuery, QueryDeleter> query;
  std::unordered_map<std::uint32_t, SyntaxHighlightStyle> capture_styles;
  const TSLanguage* language = nullptr;
  // Indexed by pattern.
  std::vector<std::vector<TextPredicate>> predicates;
};

// Compiles `query_text` against `language`; the error names the kind of fault and where it is.
tl::expected<LanguageSyntax, std::string> compile_language_syntax(std::string name, std::string_view query_text,
                                                                  const TSLanguage* language,
                                                                  const SyntaxTheme& theme);
// The style of each capture name already looked up in one theme (languages share most names); the
// names point into the compiled queries.
using CaptureStyleMemo = std::unordered_map<std::string_view, std::optional<SyntaxHighlightStyle>>;

// The styles of the captures of a compiled language mapped again for `theme` (through `memo`, when
// given, filled for that theme only); the query stays.
void set_language_syntax_theme(LanguageSyntax& syntax, const SyntaxTheme& theme, CaptureStyleMemo* memo = nullptr);

// The names under which the themes style a capture, in the order they are tried. The grammar
// packages' queries name several captures in another vocabulary than the themes ("number",
// "property", "conditional", markdown's "text.title"); their leading segments are read as the
// themes' word for the same thing ("constant.numeric", "variable.other.member", ...). Any other
// name is its own key.
std::vector<std::string> theme_keys_for_capture(std::string_view capture_name);

// The style of each capture index: for the first of its theme keys that finds one, the theme key
// that is the longest run of whole dot-separated segments at the start of that key
// ("keyword.control" for "keyword.control.repeat", never "type" for "typeface").
std::unordered_map<std::uint32_t, SyntaxHighlightStyle> map_captures_to_styles(
    const std::vector<std::string>& capture_names, const SyntaxTheme& theme);
// The style of one capture name as map_captures_to_styles finds it; none when the theme has none.
std::optional<SyntaxHighlightStyle> capture_style(std::string_view capture_name, const SyntaxTheme& theme);

}  // namespace syntax
