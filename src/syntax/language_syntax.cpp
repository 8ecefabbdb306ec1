/*
 * Compiles highlight queries and gives their captures styles from a theme. compile_language_syntax
 * builds the query, prepares its text predicates and then calls set_language_syntax_theme, which
 * can be called again for another theme without compiling anew. capture_style does the lookup: a
 * capture name becomes one or more theme keys through the alias table, and each key is shortened
 * until the theme has a style for it. Compile failures come back as text in the result.
 */
#include "syntax/language_syntax.h"

#include <algorithm>

#include "xstd/str.h"

namespace syntax {

namespace {

// The view points into memory owned by the query and is valid only while the query lives.
std::string_view capture_name(const TSQuery* q, std::uint32_t id) {
  std::uint32_t len = 0;
  const char* s = ts_query_capture_name_for_id(q, id, &len);
  return {s, len};
}

std::string_view string_value(const TSQuery* q, std::uint32_t id) {
  std::uint32_t len = 0;
  const char* s = ts_query_string_value_for_id(q, id, &len);
  return {s, len};
}

std::string_view query_error_kind(TSQueryError e) {
  switch (e) {
    case TSQueryErrorSyntax: return "Syntax";
    case TSQueryErrorNodeType: return "NodeType";
    case TSQueryErrorField: return "Field";
    case TSQueryErrorCapture: return "Capture";
    case TSQueryErrorStructure: return "Structure";
    case TSQueryErrorLanguage: return "Language";
    default: return "None";
  }
}

// Row and column (from 1) of a byte offset, and the text of that line from the offset on.
std::string query_error_text(std::string_view name, std::string_view text, std::uint32_t offset, TSQueryError e) {
  // Clamped because the iterator arithmetic and substr below need an offset within the text.
  offset = std::min<std::uint32_t>(offset, static_cast<std::uint32_t>(text.size()));
  std::size_t row = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
  // The search starts one byte before the offset, so an error on a newline still belongs to the
  // line it ends. For "ab\ncd" and offset 4 the newline is found at 2, the line starts at 3, and
  // the result is row 2, column 2. Columns count bytes, not characters.
  std::size_t line_start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  line_start = line_start == std::string_view::npos || offset == 0 ? 0 : line_start + 1;
  std::size_t column = offset - line_start + 1;
  std::string_view rest = text.substr(offset);
  rest = rest.substr(0, std::min(rest.find('\n'), std::size_t{60}));
  return xstd::str("query error, name=", name, ", kind=", query_error_kind(e), ", row=", row, ", column=", column,
                   ", offset=", offset, ", at=", rest);
}

tl::expected<std::vector<std::vector<TextPredicate>>, std::string> read_predicates(const TSQuery* q,
                                                                                   std::string_view name) {
  const std::uint32_t patterns = ts_query_pattern_count(q);
  // Patterns without predicates keep an empty list, so the index always equals the pattern index.
  std::vector<std::vector<TextPredicate>> out(patterns);
  for (std::uint32_t p = 0; p < patterns; ++p) {
    std::uint32_t count = 0;
    // All predicates of a pattern come as one flat array, each closed by a Done step. (#eq? @a
    // "x") is the string "eq?", a capture, a string and Done.
    const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(q, p, &count);
    std::uint32_t i = 0;
    while (i < count) {
      std::uint32_t end = i;
      while (end < count && steps[end].type != TSQueryPredicateStepTypeDone) ++end;
      // steps[i] names the predicate; steps[i + 1 .. end] are its arguments.
      if (end > i && steps[i].type == TSQueryPredicateStepTypeString) {
        const std::string_view op = string_value(q, steps[i].value_id);
        const bool eq = op == "eq?", match = op == "match?" || op == "lua-match?", any_of = op == "any-of?";
        // Requires the name, a capture and at least one more argument. A predicate of another
        // shape is passed over without an error, and the pattern then applies without it.
        if ((eq || match || any_of) && end - i >= 3 && steps[i + 1].type == TSQueryPredicateStepTypeCapture) {
          TextPredicate pred;
          pred.kind = eq ? TextPredicate::Kind::Eq : match ? TextPredicate::Kind::Match : TextPredicate::Kind::AnyOf;
          pred.capture = steps[i + 1].value_id;
          for (std::uint32_t a = i + 2; a < end; ++a) {
            // With #eq? @a @b the second capture goes here and values stays empty; string
            // arguments, such as the list of #any-of?, go to values.
            if (steps[a].type == TSQueryPredicateStepTypeCapture) pred.other_capture = steps[a].value_id;
            else pred.values.emplace_back(string_value(q, steps[a].value_id));
          }
          if (match) {
            if (pred.values.size() != 1)
              return tl::unexpected(xstd::str("query error, name=", name, ", predicate #", op, " needs one pattern"));
            re2::RE2::Options options;
            // The error is returned to the caller, so RE2 need not write it to the log as well.
            options.set_log_errors(false);
            auto regex = std::make_shared<re2::RE2>(pred.values.front(), options);
            if (!regex->ok())
              return tl::unexpected(xstd::str("query error, name=", name, ", regex=", pred.values.front(),
                                              ", error=", regex->error()));
            // The pattern is compiled once here; copies of the predicate share the one regex.
            pred.regex = std::move(regex);
          }
          out[p].push_back(std::move(pred));
        }
        // Property predicates (#is-not?, #set!) and others have no effect on highlighting.
      }
      // Steps over the Done marker to the name of the next predicate.
      i = end + 1;
    }
  }
  return out;
}

}  // namespace

tl::expected<LanguageSyntax, std::string> compile_language_syntax(std::string name, std::string_view query_text,
                                                                  const TSLanguage* language,
                                                                  const SyntaxTheme& theme) {
  std::uint32_t error_offset = 0;
  TSQueryError error = TSQueryErrorNone;
  TSQuery* raw = ts_query_new(language, query_text.data(), static_cast<std::uint32_t>(query_text.size()),
                              &error_offset, &error);
  if (!raw) return tl::unexpected(query_error_text(name, query_text, error_offset, error));
  // Takes ownership before anything else can fail, so the early return below still frees the
  // query.
  std::unique_ptr<TSQuery, QueryDeleter> query(raw);

  auto predicates = read_predicates(query.get(), name);
  if (!predicates) return tl::unexpected(predicates.error());

  LanguageSyntax out;
  // The name is moved only now because both error paths above still need it.
  out.name = std::move(name);
  out.query = std::move(query);
  out.language = language;
  out.predicates = std::move(*predicates);
  // Comes after the query is in place, since the capture names are read from it.
  set_language_syntax_theme(out, theme);
  return out;
}

void set_language_syntax_theme(LanguageSyntax& syntax, const SyntaxTheme& theme, CaptureStyleMemo* memo) {
  // Cleared first, so no style of the former theme survives; a theme without styles leaves the map
  // empty.
  syntax.capture_styles.clear();
  if (theme.styles.empty()) return;
  for (std::uint32_t i = 0, n = ts_query_capture_count(syntax.query.get()); i < n; ++i) {
    const std::string_view name = capture_name(syntax.query.get(), i);
    std::optional<SyntaxHighlightStyle> style;
    if (memo) {
      // A name without a style is remembered too, as an empty optional, so it is not looked up
      // again. The key is a view into this query, so the query must outlive the use of the memo.
      auto [at, added] = memo->try_emplace(name);
      if (added) at->second = capture_style(name, theme);
      style = at->second;
    } else {
      style = capture_style(name, theme);
    }
    // What is moved is the local copy, so the memo's entry stays intact. Captures without a style
    // get no entry in the map.
    if (style) syntax.capture_styles.insert_or_assign(i, std::move(*style));
  }
}

namespace {

// Rows with one key leave the second empty, and theme_keys_for_capture skips it.
struct CaptureAlias {
  std::string_view segments;  // whole leading segments of a capture name
  std::string_view keys[2];   // the themes' names for them, tried in order
};

// Matched on whole leading segments of the name; the longest match wins.
constexpr CaptureAlias kCaptureAliases[] = {
    {"boolean", {"constant.builtin.boolean"}},
    {"character", {"constant.character"}},
    {"conditional", {"keyword.control.conditional"}},
    {"delimiter", {"punctuation.delimiter"}},
    {"escape", {"constant.character.escape"}},
    {"exception", {"keyword.control.exception"}},
    {"field", {"variable.other.member"}},
    {"float", {"constant.numeric.float"}},
    {"import", {"keyword.control.import"}},
    {"include", {"keyword.control.import"}},
    {"keyword.conditional", {"keyword.control.conditional"}},
    {"keyword.coroutine", {"keyword.control"}},
    {"keyword.exception", {"keyword.control.exception"}},
    {"keyword.import", {"keyword.control.import"}},
    {"keyword.modifier", {"keyword.storage.modifier"}},
    {"keyword.repeat", {"keyword.control.repeat"}},
    {"keyword.return", {"keyword.control.return"}},
    {"keyword.type", {"keyword.storage.type"}},
    {"method", {"function.method"}},
    {"module", {"namespace"}},
    {"number", {"constant.numeric"}},
    {"parameter", {"variable.parameter"}},
    {"preproc", {"keyword.directive"}},
    {"property", {"variable.other.member"}},
    {"repeat", {"keyword.control.repeat"}},
    {"storageclass", {"keyword.storage.modifier"}},
    {"string.escape", {"constant.character.escape"}},
    {"text.literal", {"markup.raw"}},
    // A link label; most themes colour only the link's text.
    {"text.reference", {"markup.link.label", "markup.link.text"}},
    {"text.title", {"markup.heading"}},
    {"text.uri", {"markup.link.url"}},
    {"variable.member", {"variable.other.member"}},
};

// The longest whole-segment prefix of `key` that the theme styles.
const syntax_theme::Style* find_style(const SyntaxTheme& theme, std::string_view key) {
  // Cuts one segment from the end per round: "function.method.call" is tried first, then
  // "function.method", then "function". The pointer returned refers into the theme's map and must
  // not outlive it.
  while (!key.empty()) {
    if (auto found = theme.styles.find(std::string(key)); found != theme.styles.end()) return &found->second;
    const std::size_t dot = key.rfind('.');
    if (dot == std::string_view::npos) break;
    key = key.substr(0, dot);
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> theme_keys_for_capture(std::string_view capture_name) {
  const CaptureAlias* best = nullptr;
  for (const CaptureAlias& alias : kCaptureAliases) {
    const std::string_view head = alias.segments;
    // The next character must be a dot or the end, so "field" matches "field.name" but not
    // "fieldset". The size is tested first, which keeps the index within the name.
    bool whole = capture_name.starts_with(head) &&
                 (capture_name.size() == head.size() || capture_name[head.size()] == '.');
    if (whole && (!best || head.size() > best->segments.size())) best = &alias;
  }
  if (!best) return {std::string(capture_name)};
  std::vector<std::string> keys;
  // What follows the alias is kept: "number.float" matches "number", leaves ".float" and becomes
  // "constant.numeric.float".
  const std::string_view rest = capture_name.substr(best->segments.size());
  for (std::string_view key : best->keys) {
    if (!key.empty()) keys.push_back(xstd::str(key, rest));
  }
  return keys;
}

std::optional<SyntaxHighlightStyle> capture_style(std::string_view capture_name, const SyntaxTheme& theme) {
  const syntax_theme::Style* style = nullptr;
  for (const std::string& key : theme_keys_for_capture(capture_name)) {
    // A key is shortened all the way before the next one is tried. For "text.reference" a theme's
    // "markup.link" or "markup" therefore wins over "markup.link.text".
    if ((style = find_style(theme, key))) break;
  }
  if (!style) return std::nullopt;
  SyntaxHighlightStyle s;
  s.name = xstd::SharedString(std::string(capture_name));
  // Each colour is set only when the theme gives it, so a style may carry a background alone.
  if (style->fg) s.text_color = syntax_theme::color_to_rgba(*style->fg);
  if (style->bg) s.text_bg = syntax_theme::color_to_rgba(*style->bg);
  return s;
}

// The map's keys are positions in capture_names, so they match a query's capture ids only if the
// names are listed in id order.
std::unordered_map<std::uint32_t, SyntaxHighlightStyle> map_captures_to_styles(
    const std::vector<std::string>& capture_names, const SyntaxTheme& theme) {
  std::unordered_map<std::uint32_t, SyntaxHighlightStyle> out;
  if (theme.styles.empty()) return out;
  for (std::uint32_t i = 0; i < capture_names.size(); ++i) {
    if (auto s = capture_style(capture_names[i], theme)) out.insert_or_assign(i, std::move(*s));
  }
  return out;
}

}  // namespace syntax
