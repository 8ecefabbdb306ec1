/*
 * Checks the path from a language key and a theme to coloured text: queries are compiled into a
 * registry, captures are matched to theme keys, code is parsed into spans, and spans are laid out
 * as runs that cover the whole text. Expected values are written by hand for small snippets; for
 * streamed text the uncached compute_syntax_highlights serves as the reference for what the
 * manager returns. Work that must not happen twice can't be seen in the spans, so it is measured
 * through debug log lines, per-thread byte counters and the idle parser count. Several tests share
 * one long-lived manager and with it its cache, so those counters are read as differences and not
 * as absolute values.
 */
#include "syntax/syntax_manager.h"

#include <gtest/gtest.h>

#include "syntax/language.h"
#include "syntax/parser_pool.h"
#include "syntax/syntax_highlight.h"
#include "syntax/syntax_highlight_fixture.h"
#include "syntax/syntax_themes.h"
#include "xlog/test_capture.h"
#include "xstd/str.h"

namespace syntax {
namespace {

using syntax::testing::Token;
using syntax_theme::Color;

// Sets foregrounds only, so a style from this theme never carries a background or a font setting.
// A key given twice keeps its last colour, because styles[k] finds the entry made the first time.
SyntaxTheme theme_with(std::initializer_list<std::pair<std::string, Color>> fgs) {
  SyntaxTheme t{"fixture", std::nullopt, {}};
  for (const auto& [k, c] : fgs) t.styles[k].fg = c;
  return t;
}

// Built on the first call and kept until the process ends, which spares compiling the 21 languages
// again in each test that uses it. Its highlight cache outlives a test as well, so a test that
// needs a cold cache or a theme change has to create a manager of its own.
const SyntaxManager& every_capture_manager() {
  static const SyntaxManager manager = *SyntaxManager::create(syntax::testing::every_capture_theme());
  return manager;
}

// Goes through the manager's cached path over the whole text, then turns the spans into pairs of
// source text and capture name. Colours are lost on the way, so tests about colours read the spans
// themselves.
std::vector<Token> highlight(const SyntaxManager& m, std::string_view lang, std::string_view text) {
  auto rope = ropex::Rope::from_str(text);
  return syntax::testing::tokens(syntax_highlights(m, lang, rope, 0, rope.len()), text);
}

// A registry of one language ("python") compiled from a query of the test's own.
SyntaxRegistry python_with_query(std::string_view query, const SyntaxTheme& theme) {
  // Index 14 is python in registration order, counting from bash at 0; TheTwentyOneKeysExactly
  // pins that order. If a language were inserted before it, the query would be compiled against
  // another grammar, so this index has to move with the list.
  auto syntax = compile_language_syntax("python", query, registered_languages()[14].entry_point(), theme);
  EXPECT_TRUE(syntax) << syntax.error();
  SyntaxRegistry r;
  r.emplace("python", std::move(*syntax));
  return r;
}

// Takes a bare registry and no manager, so nothing is kept between calls and two cases with the
// same code but different queries can't see each other's spans. The name "python" must match the
// key that python_with_query stores.
std::vector<Token> highlight_with(const SyntaxRegistry& r, std::string_view text) {
  auto rope = ropex::Rope::from_str(text);
  return syntax::testing::tokens(compute_syntax_highlights(r, "python", rope, 0, rope.len()), text);
}

// Pins both the set of keys and the order of registration. The order is read from
// registered_languages(), since the registry is an unordered map and has none to compare.
TEST(SyntaxRegistry, TheTwentyOneKeysExactly) {
  auto registry = build_syntax_registry(github_light_theme());
  ASSERT_TRUE(registry) << registry.error();
  std::vector<std::string> keys;
  for (const RegisteredLanguage& l : registered_languages()) keys.push_back(language_key(l.language));
  EXPECT_EQ(keys, (std::vector<std::string>{"bash", "c", "cpp", "css", "elixir", "go", "html", "java", "javascript",
                                            "typescript", "json", "lua", "markdown", "php", "python", "ruby", "rust",
                                            "scala", "sql", "yaml", "zig"}));
  // Together with the lookups on the next line this rules out extra entries: 21 listed keys found
  // in a map of size 21 leave no room for another.
  EXPECT_EQ(registry->size(), 21u);
  for (const std::string& k : keys) EXPECT_EQ(registry->at(k).name, k);
  // Registry keys are exact and case-sensitive. Aliases such as "rs" or "Bash" have to pass
  // through fence_language_key before a lookup, or the code is left without highlights.
  for (std::string_view k : {"Rust", "rs", "js", "ts", "py", "sh", "tsx", "toml", "Bash"})
    EXPECT_FALSE(registry->contains(std::string(k))) << k;
  // These three are registered with a grammar but no patterns. A lookup succeeds and the query
  // compiles, yet with 0 captures there is nothing to style, which is why EveryLanguage expects no
  // tokens for them.
  for (std::string_view k : {"css", "elixir", "go"})
    EXPECT_EQ(ts_query_capture_count(registry->at(std::string(k)).query.get()), 0u) << k;
}

TEST(SyntaxRegistry, QueriesJoinTheirBaseQuery) {
  // The C++ and TypeScript queries hold only their own patterns and name C and JavaScript as base.
  EXPECT_TRUE(highlight_query("cpp").find("\"return\" @keyword") != std::string::npos);
  EXPECT_TRUE(highlight_query("typescript").find("(this) @variable.builtin") != std::string::npos);
  // An empty query is the answer both for css, which is registered, and for toml, which is not, so
  // an empty result can't be used to tell whether a language exists.
  EXPECT_EQ(highlight_query("css"), "");
  EXPECT_EQ(highlight_query("toml"), "");

  auto lookup = [](std::string_view k) -> std::optional<std::string_view> {
    if (k == "a") return std::string_view("; inherits: b\n(a) @a\n");
    if (k == "b") return std::string_view("(b) @b");
    if (k == "loop") return std::string_view("; inherits: loop\n(l) @l\n");
    return std::nullopt;
  };
  // Bases come before the text that names them, and recursively so. Here "a" first pulls in "b",
  // whose text gains the newline it lacks so that two patterns don't run together; then a's own
  // text follows with its inherits line kept; "nosuch" adds nothing; the asking query comes last.
  EXPECT_EQ(resolve_query_inherits("; inherits: a, nosuch\n(c) @c\n", lookup),
            "(b) @b\n; inherits: b\n(a) @a\n; inherits: a, nosuch\n(c) @c\n");
  EXPECT_EQ(resolve_query_inherits("(c) @c", lookup), "(c) @c");
  // A query that names itself must not recurse without end: the text of "loop" is put in once, and
  // the inherits line inside it is not followed again.
  EXPECT_EQ(resolve_query_inherits("; inherits: loop\n", lookup), "; inherits: loop\n(l) @l\n; inherits: loop\n");
}

// The key is the first word of the fence info, lowercased and with aliases replaced. It need not
// be a registered language: "toml" comes back as it is and fails only at the registry lookup.
TEST(FenceLanguageKey, AliasesAndCase) {
  struct Case {
    std::string_view info;
    std::string_view key;
  };
  // The edge cases are in the last rows: leading blanks are skipped and the word ends at a space
  // (" python title=x") or at a brace ("json{1}"), while an empty info string gives an empty key.
  const Case cases[] = {
      {"js", "javascript"}, {"TS", "typescript"}, {"py", "python"},  {"sh", "bash"},    {"rs", "rust"},
      {"yml", "yaml"},      {"c++", "cpp"},       {"Rust", "rust"},  {"golang", "go"},  {" python title=x", "python"},
      {"json{1}", "json"},  {"toml", "toml"},     {"", ""},          {"md", "markdown"}, {"Bash", "bash"},
  };
  for (const Case& c : cases) EXPECT_EQ(fence_language_key(c.info), c.key) << c.info;
}

TEST(MapCapturesToStyles, LongestWholeSegmentKeyWins) {
  // "keyword.control" is styled but "keyword" is not, and "type" is styled beside a capture that
  // merely starts with the same letters, so both a wrong direction of fallback and a plain prefix
  // match would show.
  const SyntaxTheme theme = theme_with({{"string", Color::rgb(1, 0, 0)},
                                        {"string.special", Color::rgb(2, 0, 0)},
                                        {"type", Color::rgb(3, 0, 0)},
                                        {"keyword.control", Color::rgb(4, 0, 0)}});
  const std::vector<std::string> names = {"string", "string.special", "string.special.key", "typeface",
                                          "type.builtin", "keyword", "keyword.control.repeat", "strings"};
  // The result is keyed by a capture's index in `names`, the same number a query cursor reports
  // for it. The order of the names therefore has to be the query's own capture order.
  auto styles = map_captures_to_styles(names, theme);
  // A capture without a style has no entry at all, which reads here as nullopt. The name check
  // holds for fallbacks too: index 2 takes its colour from "string.special" but keeps the name
  // "string.special.key".
  auto fg = [&](std::uint32_t i) -> std::optional<color::Rgba> {
    auto f = styles.find(i);
    if (f == styles.end()) return std::nullopt;
    EXPECT_EQ(f->second.name, names[i]);
    return f->second.text_color;
  };
  EXPECT_EQ(fg(0), color::rgb_from_255(1, 0, 0));
  EXPECT_EQ(fg(1), color::rgb_from_255(2, 0, 0));
  EXPECT_EQ(fg(2), color::rgb_from_255(2, 0, 0));
  EXPECT_EQ(fg(3), std::nullopt);  // "type" is no segment of "typeface"
  EXPECT_EQ(fg(4), color::rgb_from_255(3, 0, 0));
  // Fallback goes from the longer name to the shorter only. "keyword" doesn't borrow from
  // "keyword.control", whereas "keyword.control.repeat" on the next line drops its last segment
  // and finds it.
  EXPECT_EQ(fg(5), std::nullopt);
  EXPECT_EQ(fg(6), color::rgb_from_255(4, 0, 0));
  EXPECT_EQ(fg(7), std::nullopt);
  EXPECT_TRUE(map_captures_to_styles(names, SyntaxTheme{}).empty());
}

// First the two theme colour getters, each of which reads one particular half of a style, then a
// recolouring of a live manager. The manager is created here and not shared, because
// set_syntax_manager_theme changes it in place.
TEST(SyntaxManager, ThemeColoursAndThemeChange) {
  SyntaxTheme theme{"t", std::nullopt, {}};
  theme.styles["ui.text"].bg = Color::rgb(9, 9, 9);        // a text colour needs fg
  theme.styles["ui.background"].fg = Color::rgb(9, 9, 9);  // a background needs bg
  theme.styles["keyword"].fg = Color::rgb(1, 2, 3);
  EXPECT_EQ(syntax_theme_text_color(theme), std::nullopt);
  EXPECT_EQ(syntax_theme_background_color(theme), std::nullopt);
  EXPECT_EQ(syntax_theme_text_color(SyntaxTheme{}), std::nullopt);
  theme.styles["ui.text"].fg = Color::rgb(10, 20, 30);
  // A named colour has to be resolved to RGB on the way out: White becomes 255, 255, 255 in the
  // check below.
  theme.styles["ui.background"].bg = Color::named(Color::Kind::White);
  EXPECT_EQ(syntax_theme_text_color(theme), color::rgb_from_255(10, 20, 30));
  EXPECT_EQ(syntax_theme_background_color(theme), color::rgb_from_255(255, 255, 255));

  auto manager = SyntaxManager::create(theme);
  ASSERT_TRUE(manager);
  const std::string code = "def f():\n    return 1\n";
  auto before = highlight(*manager, "python", code);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.front(), (Token{"def", "keyword"}));

  SyntaxTheme recoloured = theme;
  recoloured.name = "t2";
  recoloured.styles["keyword"].fg = Color::rgb(7, 7, 7);
  // The same code was highlighted just above under the old theme, so its spans are in the cache.
  // If the change left them there, the lookup below would return the keyword in 1, 2, 3 where 7,
  // 7, 7 is expected.
  ASSERT_TRUE(set_syntax_manager_theme(*manager, recoloured));
  EXPECT_EQ(manager->theme().name, "t2");
  auto rope = ropex::Rope::from_str(code);
  auto spans = syntax_highlights(*manager, "python", rope, 0, rope.len());
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans.front().style.name, "keyword");
  EXPECT_EQ(spans.front().style.text_color, color::rgb_from_255(7, 7, 7));
}

// Switching themes back and forth only restyles: every language highlights as it does in a manager
// made for the theme switched to, captures the new theme leaves unstyled included.
TEST(SyntaxManager, AThemeChangeHighlightsAsAManagerMadeForTheNewTheme) {
  const std::pair<std::string_view, std::string_view> snippets[] = {
      {"cpp", "int main() { return 0; }\n"},
      {"python", "def f(x):\n    return x + 1  # one\n"},
      {"rust", "fn main() { let s = \"hi\"; }\n"},
      {"markdown", "# Title\n\nSome *text* and `code`.\n"},
      {"json", "{\"a\": [1, true, null]}\n"},
  };
  // Gives one list of spans per snippet, in snippet order, so two managers compare with a single
  // ==. Spans compare by offsets and by full style, so a wrong colour fails as surely as a wrong
  // position.
  auto all = [&](const SyntaxManager& m) {
    std::vector<std::vector<HighlightSpan>> out;
    for (const auto& [lang, code] : snippets) {
      const auto rope = ropex::Rope::from_str(code);
      out.push_back(syntax_highlights(m, lang, rope, 0, rope.len()));
    }
    return out;
  };
  const SyntaxTheme first = github_light_theme();
  auto manager = SyntaxManager::create(first);
  ASSERT_TRUE(manager);
  const auto at_start = all(*manager);
  // The order matters: the empty theme strips the style from every capture, and the keyword-only
  // theme that follows must bring one back. A restyle that touched only captures styled at that
  // moment would fail on this step.
  const SyntaxTheme themes[] = {github_dark_theme(), SyntaxTheme{}, theme_with({{"keyword", Color::rgb(1, 2, 3)}})};
  for (const SyntaxTheme& theme : themes) {
    SCOPED_TRACE(std::string(theme.name.view()));
    ASSERT_TRUE(set_syntax_manager_theme(*manager, theme));
    auto fresh = SyntaxManager::create(theme);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(all(*manager), all(*fresh));
  }
  // Returning to the first theme after the sparse ones shows that no capture was lost along the
  // way, since the spans must equal those taken before any change.
  ASSERT_TRUE(set_syntax_manager_theme(*manager, first));
  EXPECT_EQ(all(*manager), at_start);
}

TEST(SyntaxManager, EmptyThemeGivesNoHighlights) {
  auto manager = SyntaxManager::create(SyntaxTheme{});
  ASSERT_TRUE(manager);
  // Unstyled captures leave no entry in capture_styles, rather than an entry with nothing set, so
  // an empty theme leaves the map empty in every language.
  for (const auto& [_, l] : manager->registry()) EXPECT_TRUE(l.capture_styles.empty()) << l.name;
  EXPECT_TRUE(highlight(*manager, "python", "def f(): pass\n").empty());
}

// For each language a snippet and captures its highlights must hold, in text order.
struct LanguageCase {
  std::string_view lang;
  std::string_view code;
  // A subsequence, not the full result: other tokens may stand between those listed. An empty list
  // is the stricter case and demands that the snippet gives no tokens at all.
  std::vector<Token> want;
};

TEST(SyntaxHighlights, EveryLanguage) {
  // The names on the right are the grammar's own captures, which differ between languages: a
  // function is "function.method" in Java and Ruby but "method" in Scala. A grammar or query
  // update can therefore change this table without any change to the highlighting code.
  const LanguageCase cases[] = {
      {"bash", "# note\nif [ -f \"$HOME/x\" ]; then echo hi; fi\n",
       {{"# note", "comment"}, {"if", "keyword"}, {"HOME", "property"}, {"echo", "function"}, {"fi", "keyword"}}},
      {"c", "#include <stdio.h>\nint main(void) { return 42; } // c\n",
       {{"#include", "keyword"}, {"<stdio.h>", "string"}, {"int", "type"}, {"main", "function"}, {"42", "number"},
        {"// c", "comment"}}},
      {"cpp", "namespace n { template <class T> auto f() -> T { return nullptr; } } // c\n",
       {{"namespace", "keyword"}, {"template", "keyword"}, {"auto", "type"}, {"return", "keyword"},
        {"nullptr", "constant"}, {"// c", "comment"}}},
      {"css", "a { color: red; }\n", {}},
      {"elixir", "defmodule A do\nend\n", {}},
      {"go", "package main\nfunc main() {}\n", {}},
      {"html", "<div class=\"x\">hi</div><!-- c -->\n",
       {{"div", "tag"}, {"class", "attribute"}, {"x", "string"}, {"<!-- c -->", "comment"}}},
      {"java", "public class A { int f() { return 1; } } // c\n",
       {{"public", "keyword"}, {"A", "type"}, {"int", "type.builtin"}, {"f", "function.method"}, {"1", "number"},
        {"// c", "comment"}}},
      {"javascript", "const x = require('y'); function f(a) { return this; } // c\n",
       {{"const", "keyword"}, {"require", "function.builtin"}, {"'y'", "string"}, {"f", "function"},
        {"this", "variable.builtin"}, {"// c", "comment"}}},
      {"typescript", "interface P { n: number }\nlet v: Array<string> = [];\n",
       {{"interface", "keyword"}, {"P", "type"}, {"number", "type.builtin"}, {"let", "keyword"}, {"Array", "type"},
        {"<", "punctuation.bracket"}, {"string", "type.builtin"}, {">", "punctuation.bracket"}}},
      {"json", "{\"k\": [1, true, null, \"s\"]}\n",
       {{"\"k\"", "string"}, {"1", "number"}, {"true", "constant.builtin"}, {"null", "constant.builtin"}}},
      {"lua", "local function f(a) return nil end -- c\n",
       {{"local", "keyword"}, {"f", "function"}, {"a", "parameter"}, {"nil", "constant.builtin"}, {"-- c", "comment"}}},
      {"markdown", "# Title\n\n- item\n", {{"#", "punctuation.special"}, {"Title", "text.title"}, {"- ", "punctuation.special"}}},
      {"php", "<?php\nfunction f($a) { return true; } // c\n",
       {{"<?php", "tag"}, {"function", "keyword"}, {"f", "function"}, {"true", "constant.builtin"}, {"// c", "comment"}}},
      {"python", "import os\ndef f(a):\n    return None  # c\nCONST = print(\"s\")\n",
       {{"import", "keyword"}, {"def", "keyword"}, {"f", "function"}, {"None", "constant.builtin"}, {"# c", "comment"},
        {"CONST", "constant"}, {"print", "function.builtin"}, {"\"s\"", "string"}}},
      {"ruby", "def f(a)\n  puts :sym, \"s\"\nend # c\n",
       {{"def", "keyword"}, {"f", "function.method"}, {"a", "variable.parameter"}, {":sym", "string.special.symbol"},
        {"\"s\"", "string"}, {"# c", "comment"}}},
      {"rust", "fn main() { let mut x: u32 = 1; println!(\"{}\", x); } // c\n",
       {{"fn", "keyword"}, {"main", "function"}, {"u32", "type.builtin"}, {"println!", "function.macro"},
        {"\"{}\"", "string"}, {"// c", "comment"}}},
      {"scala", "object A { def f(x: Int): Int = x + 1 } // c\n",
       {{"object", "keyword"}, {"def", "keyword.function"}, {"f", "method"}, {"x", "parameter"}, {"Int", "type"},
        {"1", "number"}, {"// c", "comment"}}},
      {"sql", "SELECT id FROM users WHERE id = 1;\n",
       {{"SELECT", "keyword"}, {"id", "field"}, {"FROM", "keyword"}, {"users", "type"}, {"WHERE", "keyword"}}},
      {"yaml", "key: value # c\nlist:\n  - 1\n",
       {{"key", "property"}, {"value", "string"}, {"# c", "comment"}, {"1", "number"}}},
      {"zig", "const std = @import(\"std\");\npub fn main() void {}\n",
       {{"const", "keyword"}, {"std", "module"}, {"@import", "keyword.import"}, {"\"std\"", "string"},
        {"fn", "keyword.function"}, {"main", "function"}, {"void", "type.builtin"}}},
  };
  for (const LanguageCase& c : cases) {
    const std::vector<Token> got = highlight(every_capture_manager(), c.lang, c.code);
    if (c.want.empty()) {
      EXPECT_TRUE(got.empty()) << c.lang;
      continue;
    }
    // Each wanted token appears, in order.
    auto at = got.begin();
    // The search resumes at the token just matched, so tokens found out of text order fail. It is
    // not moved past that token, so the same pair wanted twice in a row would be met by one
    // occurrence.
    for (const Token& w : c.want) {
      at = std::find(at, got.end(), w);
      EXPECT_NE(at, got.end()) << c.lang << ": no " << w.first << " as " << w.second;
      // Once the end is reached, every later token would fail too; stopping here leaves one
      // message that names the first token missing.
      if (at == got.end()) break;
    }
  }
}

// Under the default theme the grammar packages' own capture names ("number", "property",
// "conditional", markdown's "text.title" ...) get the theme's colours: per language a number, a
// string and a keyword wherever its query captures them.
TEST(SyntaxHighlights, GithubLightColoursTheGrammarsCaptures) {
  struct Case {
    std::string_view lang;
    std::string_view code;
    // Tokens are located by their first occurrence in the snippet, so a snippet has to be written
    // with the wanted token ahead of any other place where the same letters appear. In the html
    // row "a" is the tag name at byte 1, before the one in "href" could matter.
    std::vector<std::string_view> coloured;
  };
  // The languages with an empty query (css, elixir, go) have no row, as nothing in them can be
  // coloured.
  const Case cases[] = {
      {"bash", "if true; then echo \"s\" 2>/dev/null; fi\n", {"if", "\"s\"", "2"}},
      {"c", "int f(void) { return 42; }\nchar *s = \"s\";\n", {"return", "42", "\"s\""}},
      {"cpp", "int f() { return 42; }\nauto s = \"s\";\n", {"return", "42", "\"s\""}},
      {"html", "<a href=\"x\">hi</a>\n", {"a", "href", "x"}},
      {"java", "class A { int f() { return 42; } String s = \"s\"; }\n", {"return", "42", "\"s\""}},
      {"javascript", "const n = 42; const s = \"s\"; if (n) {}\n", {"const", "if", "42", "\"s\""}},
      {"typescript", "const n = 42; const s = \"s\";\n", {"const", "42", "\"s\""}},
      {"json", "{\"k\": 42, \"s\": true}\n", {"\"k\"", "42", "true"}},
      {"lua", "local n = 42\nif n then print(\"s\") end\n", {"local", "if", "42", "\"s\""}},
      {"php", "<?php\n$n = 42; if ($n) { echo \"s\"; }\n", {"if", "42", "\"s\""}},
      {"python", "n = 42\nif n:\n    s = \"s\"\n", {"if", "42", "\"s\""}},
      {"ruby", "n = 42\nif n then s = \"s\" end\n", {"if", "42", "\"s\""}},
      {"rust", "fn main() { let n = 42; let s = \"s\"; }\n", {"fn", "let", "42", "\"s\""}},
      {"scala", "object A { val n = 42; if (true) println(\"s\") }\n", {"val", "if", "42", "\"s\""}},
      // The package's query matches numbers with a Lua pattern, which no regex engine reads.
      {"sql", "SELECT 'a' FROM t WHERE id = 1;\n", {"SELECT", "WHERE", "'a'"}},
      {"yaml", "n: 42\ns: \"s\"\nb: true\n", {"n", "42", "\"s\"", "true"}},
      {"zig", "const n = 42;\nfn f() void { if (true) {} _ = \"s\"; }\n", {"const", "if", "fn", "42", "\"s\""}},
      // Heading text, an indented code block and a link reference definition's label.
      {"markdown", "# Title\n\n    code\n\n[label]: https://example.com\n", {"Title", "    code", "[label]"}},
  };
  const auto manager = SyntaxManager::create(github_light_theme());
  ASSERT_TRUE(manager);
  for (const Case& c : cases) {
    auto rope = ropex::Rope::from_str(c.code);
    const std::vector<HighlightSpan> spans = syntax_highlights(*manager, c.lang, rope, 0, rope.len());
    // Every byte of the token's first occurrence lies in a span with a text colour.
    for (std::string_view token : c.coloured) {
      const std::size_t at = c.code.find(token);
      ASSERT_NE(at, std::string_view::npos) << c.lang << ": " << token;
      // Checked byte by byte because one token may be covered by several adjacent spans, for
      // instance quotes and contents apart, or a cut at a rope chunk. Asking for a single span
      // around the token would fail on such cuts.
      for (std::size_t i = at; i < at + token.size(); ++i) {
        bool coloured = std::any_of(spans.begin(), spans.end(), [&](const HighlightSpan& s) {
          return s.start <= i && i < s.end && s.style.text_color.has_value();
        });
        if (!coloured) {
          // Only built on failure: lists the text of each span so that the message shows what was
          // captured in place of the token.
          std::string all;
          for (const HighlightSpan& s : spans) all += xstd::str(" [", c.code.substr(s.start, s.end - s.start), "]");
          ADD_FAILURE() << c.lang << ": " << token << " is not coloured; the spans:" << all;
          break;
        }
      }
    }
  }
}

TEST(MapCapturesToStyles, GrammarNamesReadAsTheThemesWords) {
  struct Case {
    std::string_view capture;
    // Keys to try in order of preference. Only "text.reference" has two here; each key can still
    // fall back to its shorter forms when the theme is searched.
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"number", {"constant.numeric"}},
      {"number.float", {"constant.numeric.float"}},
      {"property", {"variable.other.member"}},
      {"field", {"variable.other.member"}},
      {"parameter", {"variable.parameter"}},
      {"module.builtin", {"namespace.builtin"}},
      {"boolean", {"constant.builtin.boolean"}},
      {"conditional", {"keyword.control.conditional"}},
      {"repeat", {"keyword.control.repeat"}},
      {"keyword.return", {"keyword.control.return"}},
      {"keyword", {"keyword"}},
      {"keyword.function", {"keyword.function"}},
      {"text.title", {"markup.heading"}},
      {"text.literal", {"markup.raw"}},
      {"text.uri", {"markup.link.url"}},
      {"text.reference", {"markup.link.label", "markup.link.text"}},
      {"numbers", {"numbers"}},  // whole segments only
      {"string.special.key", {"string.special.key"}},
  };
  // Only the leading words are translated and the rest is carried over: "number.float" becomes
  // "constant.numeric.float". A name with no translation, such as "string.special.key", is its own
  // key.
  for (const Case& c : cases) EXPECT_EQ(theme_keys_for_capture(c.capture), c.keys) << c.capture;

  // The first key the theme styles wins; the style keeps the capture's own name.
  const SyntaxTheme theme = theme_with({{"markup.link.text", Color::rgb(1, 0, 0)}, {"constant", Color::rgb(2, 0, 0)}});
  // Traced: "text.reference" finds no label style and takes its second key, "markup.link.text".
  // "number" becomes "constant.numeric" and falls back to "constant". "text.uri" becomes
  // "markup.link.url", for which the sibling "markup.link.text" is no fallback, so it gets no
  // entry and the map holds 2.
  auto styles = map_captures_to_styles({"text.reference", "number", "text.uri"}, theme);
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles.at(0).name, "text.reference");
  EXPECT_EQ(styles.at(0).text_color, color::rgb_from_255(1, 0, 0));
  EXPECT_EQ(styles.at(1).text_color, color::rgb_from_255(2, 0, 0));
}

TEST(SyntaxHighlights, UnregisteredNamesAndEmptyInput) {
  // Read before the lookups, so the comparison after them covers only what they did. The language
  // is looked up by name first, and a miss must return before the parser pool is touched.
  const std::size_t idle = idle_parsers();
  for (std::string_view name : {"toml", "Bash", "rs", ""}) EXPECT_TRUE(highlight(every_capture_manager(), name, "x = 1").empty());
  EXPECT_EQ(idle_parsers(), idle);  // no parser taken
  EXPECT_TRUE(highlight(every_capture_manager(), "python", "").empty());
  auto rope = ropex::Rope::from_str("x = 1\n");
  // An empty range inside a text that isn't empty: start equal to end gives no spans, even though
  // the whole rope would have some.
  EXPECT_TRUE(syntax_highlights(every_capture_manager(), "python", rope, 3, 3).empty());
}

TEST(SyntaxHighlights, Predicates) {
  // "same2" is left out on purpose. As a whole segment it doesn't match the key "same", so in the
  // second case only the left-hand `a` gets a span, although both captures took part in the
  // comparison.
  const SyntaxTheme theme = theme_with({{"eq", Color::rgb(1, 0, 0)},
                                        {"same", Color::rgb(2, 0, 0)},
                                        {"caps", Color::rgb(3, 0, 0)},
                                        {"listed", Color::rgb(4, 0, 0)},
                                        {"any", Color::rgb(5, 0, 0)}});
  struct Case {
    std::string_view query;
    std::string_view code;
    std::vector<Token> want;
  };
  // The match case turns on its anchors: `low` starts in lower case, `Mixed` has lower-case
  // letters after the first, and `TOP_2` ends in a digit, so only `MAX` fits from start to end.
  // Without the closing `$`, the last two could pass as well.
  const Case cases[] = {
      {R"(((identifier) @eq (#eq? @eq "self")))", "self.x = other\n", {{"self", "eq"}}},
      {R"((assignment left: (identifier) @same right: (identifier) @same2 (#eq? @same @same2)))",
       "a = a\nb = c\n", {{"a", "same"}}},
      {R"(((identifier) @caps (#match? @caps "^[A-Z][A-Z_]*$")))", "MAX = low + Mixed + TOP_2\n", {{"MAX", "caps"}}},
      {R"(((identifier) @listed (#any-of? @listed "foo" "bar")))", "foo + baz + bar\n", {{"foo", "listed"}, {"bar", "listed"}}},
      // A property predicate is not evaluated.
      {R"(((identifier) @any (#is-not? local)))", "p + q\n", {{"p", "any"}, {"q", "any"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(highlight_with(python_with_query(c.query, theme), c.code), c.want) << c.query;
}

TEST(SyntaxHighlights, NestingAndGaps) {
  // In `f(x)` the call capture covers all four characters and the identifier captures lie inside
  // it, so the two themes differ only in whether the inner one has a colour.
  const SyntaxTheme both = theme_with({{"outer", Color::rgb(1, 0, 0)}, {"inner", Color::rgb(2, 0, 0)}});
  const SyntaxTheme outer_only = theme_with({{"outer", Color::rgb(1, 0, 0)}});
  const std::string_view query = "(call) @outer\n(identifier) @inner\n";
  // The innermost capture decides, also when it has no style.
  EXPECT_EQ(highlight_with(python_with_query(query, both), "f(x)\n"),
            (std::vector<Token>{{"f", "inner"}, {"(", "outer"}, {"x", "inner"}, {")", "outer"}}));
  // The identifiers become gaps here instead of taking the call's colour: a capture without a
  // style still hides the one around it.
  EXPECT_EQ(highlight_with(python_with_query(query, outer_only), "f(x)\n"),
            (std::vector<Token>{{"(", "outer"}, {")", "outer"}}));
}

TEST(SyntaxHighlights, SpansSplitAtRopeChunksAndCountFromTheRangeStart) {
  const SyntaxRegistry r = python_with_query("(string) @str\n(module) @whole\n(identifier) @id\n",
                                             theme_with({{"str", Color::rgb(1, 0, 0)}, {"whole", Color::rgb(2, 0, 0)},
                                                         {"id", Color::rgb(3, 0, 0)}}));
  // A token across the 32-byte chunk boundary gives two adjacent spans, not merged.
  const std::string code = "x = \"" + std::string(40, 'a') + "\"\n";
  // The text is 47 bytes: `x = ` fills 0 to 4, the string with its quotes 4 to 46, the newline the
  // last byte. The cut at 32 falls inside the string, which is why it appears below as 4 to 32 and
  // 32 to 46.
  auto rope = ropex::Rope::from_str(code);
  auto spans = compute_syntax_highlights(r, "python", rope, 0, rope.len());
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> got;
  for (const auto& s : spans) got.emplace_back(s.start, s.end, s.style.name.str());
  EXPECT_EQ(got, (std::vector<std::tuple<std::size_t, std::size_t, std::string>>{
                     {0, 1, "id"}, {1, 4, "whole"}, {4, 32, "str"}, {32, 46, "str"}, {46, 47, "whole"}}));

  // Offsets count from the range start; the module capture that began before it styles its first text.
  const std::string two = "aa = 1\nbb = 2\n";
  auto rope2 = ropex::Rope::from_str(two);
  // The second line starts at byte 7, so `bb` at 7 to 9 is reported as 0 to 2, and the rest of the
  // line, 9 to 14, as 2 to 7. A caller that draws into the whole rope has to add the start back.
  auto ranged = compute_syntax_highlights(r, "python", rope2, 7, two.size());
  // An assertion that stops the test, because the two lines after it index the vector.
  ASSERT_GE(ranged.size(), 2u);
  EXPECT_EQ(std::make_tuple(ranged[0].start, ranged[0].end, ranged[0].style.name.str()), std::make_tuple(0, 2, "id"));
  EXPECT_EQ(std::make_tuple(ranged[1].start, ranged[1].end, ranged[1].style.name.str()), std::make_tuple(2, 7, "whole"));
}

TEST(SyntaxHighlights, ZeroWidthCaptureGivesAnEmptySpan) {
  // The parser completes the broken definition with a node that holds no bytes.
  const SyntaxRegistry r = python_with_query("(_) @node\n", theme_with({{"node", Color::rgb(1, 0, 0)}}));
  auto rope = ropex::Rope::from_str("def f(:\n");
  auto spans = compute_syntax_highlights(r, "python", rope, 0, rope.len());
  auto empty = std::find_if(spans.begin(), spans.end(), [](const HighlightSpan& s) { return s.start == s.end; });
  ASSERT_NE(empty, spans.end());
  // Byte 7 is just after the colon of `def f(:`, where the parser puts the node it had to make up.
  EXPECT_EQ(empty->start, 7u);
  // The empty span must survive as a styled run of length 0 and must not disturb the layout: the
  // lengths still add up to the rope's length, which is what text shaping relies on.
  auto runs = highlight_runs(spans, rope.len());
  EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [](const HighlightRun& h) { return h.len == 0 && h.style; }));
  std::size_t total = 0;
  for (const HighlightRun& h : runs) total += h.len;
  EXPECT_EQ(total, rope.len());
}

TEST(SyntaxHighlights, UnchangedTextsAreNotParsedAgain) {
  // Has to be in place before the first highlight, with debug level on for this target, since the
  // counts below are taken from captured lines. "syntax_chunk=" is logged only when a text is
  // really highlighted, so an unchanged count means a cache hit.
  xlog::testing::LogCapture logs("syntax=debug");
  auto manager = SyntaxManager::create(theme_with({{"keyword", Color::rgb(1, 0, 0)}}));
  ASSERT_TRUE(manager);
  auto rope = ropex::Rope::from_str("def f(): pass\n");
  auto first = syntax_highlights(*manager, "python", rope, 0, rope.len());
  const std::size_t parsed = logs.count("syntax_chunk=");
  EXPECT_GT(parsed, 0u);
  EXPECT_EQ(syntax_highlights(*manager, "python", rope, 0, rope.len()), first);
  EXPECT_EQ(logs.count("syntax_chunk="), parsed);
  // The call itself is logged every time, on a hit as well: two calls so far give 2 lines, though
  // only the first one parsed.
  EXPECT_EQ(logs.count("syntax_highlights, name=python"), 2u);
  auto shared = syntax_highlights_shared(*manager, "python", rope, 0, rope.len());
  EXPECT_EQ(*shared, first);
  // The same pointer, not merely equal contents: a hit hands out the vector already kept, so a
  // block drawn on each frame costs no copy.
  EXPECT_EQ(syntax_highlights_shared(*manager, "python", rope, 0, rope.len()).get(), shared.get());
  EXPECT_EQ(logs.count("syntax_chunk="), parsed);
  // A theme change drops what was kept: the styles of the spans change with it.
  ASSERT_TRUE(set_syntax_manager_theme(*manager, theme_with({{"keyword", Color::rgb(9, 0, 0)}})));
  auto recoloured = syntax_highlights_shared(*manager, "python", rope, 0, rope.len());
  // `shared` still holds the old vector at this point, so its address can't be reused and
  // differing pointers do mean a new result. It also shows that a caller's spans stay valid after
  // the cache has dropped them.
  EXPECT_NE(recoloured.get(), shared.get());
  ASSERT_FALSE(recoloured->empty());
  EXPECT_EQ(recoloured->front().style.text_color, color::rgb_from_255(9, 0, 0));
  const std::size_t after_theme = logs.count("syntax_chunk=");
  EXPECT_GT(after_theme, parsed);
  // Another text, range or language is highlighted afresh.
  auto other = ropex::Rope::from_str("def g(): pass\n");
  syntax_highlights(*manager, "python", other, 0, other.len());
  EXPECT_GT(logs.count("syntax_chunk="), after_theme);
  const std::size_t after = logs.count("syntax_chunk=");
  // Text and range equal those highlighted before; only the language differs, so the name has to
  // be part of what a kept result is found by.
  syntax_highlights(*manager, "ruby", rope, 0, rope.len());
  EXPECT_GT(logs.count("syntax_chunk="), after);
}

TEST(HighlightRuns, GapsAndLengths) {
  // The two styles complement each other: `a` has a text colour and nothing else, `b` everything
  // except a text colour. That lets the refinement checks below see which fields are left alone.
  SyntaxHighlightStyle a{"a", color::rgb_from_255(1, 2, 3), std::nullopt, std::nullopt, std::nullopt};
  SyntaxHighlightStyle b{"b", std::nullopt, color::rgb_from_255(4, 5, 6), zazi::FontWeight{700}, zazi::FontStyle::Italic};
  const std::vector<HighlightSpan> spans = {{2, 5, a}, {5, 9, b}};
  // Spans at 2 to 5 and 5 to 9 in 12 bytes give runs of 2, 3, 4 and 3. The gaps at both ends
  // become runs with a null style, the touching spans have none between them, and the lengths add
  // up to 12.
  auto runs = highlight_runs(spans, 12);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], (HighlightRun{2, nullptr}));
  EXPECT_EQ(runs[1].len, 3u);
  EXPECT_EQ(runs[2].len, 4u);
  EXPECT_EQ(runs[3], (HighlightRun{3, nullptr}));
  EXPECT_TRUE(highlight_runs({}, 0).empty());
  EXPECT_EQ(highlight_runs({}, 7), (std::vector<HighlightRun>{{7, nullptr}}));
  // A span that ends before it starts counts as length 0. Subtracting the unsigned offsets as they
  // stand would wrap to a huge length.
  const std::vector<HighlightSpan> backwards = {{5, 3, a}};
  EXPECT_EQ(highlight_runs(backwards, 6)[1].len, 0u);

  // Through a stand-in text style: refinements set only what the span's style has.
  struct Style {
    std::optional<color::Hsla> color;
    std::optional<color::Hsla> background;
    float weight = 400;
  };
  const Style base{color::black(), std::nullopt, 400};
  // Works on a copy of the base, so nothing carries over from one span's run to the next; a field
  // the refinement lacks keeps the base's value.
  auto refine = [](Style s, const HighlightRefinement& r) {
    if (r.color) s.color = r.color;
    if (r.background_color) s.background = r.background_color;
    if (r.font_weight) s.weight = r.font_weight->value;
    return s;
  };
  auto make_run = [](std::size_t len, const Style& s) { return std::make_pair(len, s); };
  auto styled = syntax_highlight_runs(spans, base, 12, refine, make_run);
  ASSERT_EQ(styled.size(), 4u);
  EXPECT_EQ(styled[0].second.color, color::black());
  EXPECT_EQ(styled[1].second.color, color::rgba_to_hsla(color::rgb_from_255(1, 2, 3)));
  // This span has a background but no text colour, so the base's black must still be there.
  EXPECT_EQ(styled[2].second.color, color::black());
  EXPECT_EQ(styled[2].second.background, color::rgba_to_hsla(color::rgb_from_255(4, 5, 6)));
  EXPECT_EQ(styled[2].second.weight, 700);

  // Cut from a later span, after the runs kept of the spans before it: the whole cut, gaps between
  // spans and a trailing gap included, and each span seen as its run is appended.
  const std::vector<HighlightSpan> gapped = {{1, 3, a}, {5, 6, b}, {6, 6, a}, {8, 10, b}};
  const auto whole = highlight_runs(gapped, 13);
  // Tries each point at which a stream may resume, the end included: with `from` equal to the span
  // count there is no span left to append, only the trailing gap.
  for (std::size_t from = 0; from <= gapped.size(); ++from) {
    SCOPED_TRACE(from);
    std::vector<HighlightRun> runs;
    std::size_t kept_spans = 0;
    // Copies runs until `from` styled ones are taken, then stops before any gap that follows. For
    // `from` = 1 that keeps the gap of 1 and the span of 2; the gap from 3 to 5 is left for the
    // append to produce.
    for (const HighlightRun& r : whole) {
      if (kept_spans == from) break;
      runs.push_back(r);
      if (r.style) ++kept_spans;
    }
    std::vector<std::size_t> seen;
    // The last callback must run before the refinement of the same span: it pushes the index that
    // seen.back() then reads, and on an empty vector that read would be undefined. Returning the
    // address of the span's own style makes the runs comparable with `whole`, which points into
    // the same spans; the null base marks a gap.
    append_syntax_highlight_runs(
        runs, gapped, from, static_cast<const SyntaxHighlightStyle*>(nullptr), 13,
        [&](const SyntaxHighlightStyle*, const HighlightRefinement&) { return &gapped[seen.back()].style; },
        [](std::size_t len, const SyntaxHighlightStyle* style) { return HighlightRun{len, style}; },
        [&](std::size_t i) { seen.push_back(i); });
    EXPECT_EQ(runs, whole);
    // Spans before `from` must not be visited again, and each later one exactly once, the empty
    // span at 6 included.
    EXPECT_EQ(seen.size(), gapped.size() - from);
    // With all spans kept nothing was seen, and front() on an empty vector is undefined.
    if (!seen.empty()) {
      EXPECT_EQ(seen.front(), from);
    }
  }
}

TEST(SyntaxHighlightStyle, DebugForm) {
  SyntaxHighlightStyle s{"keyword", color::rgb_from_255(255, 0, 0), std::nullopt, std::nullopt, std::nullopt};
  // Fields that are set print as Some and unset ones as None; the colour is written as eight hex
  // digits with the alpha last, so an opaque red ends in ff.
  EXPECT_EQ(debug_string(s),
            "SyntaxHighlightStyle { name: \"keyword\", text_color: Some(rgba(0xff0000ff)), text_bg: None, "
            "font_weight: None, font_style: None }");
}

// EXPECT_DEATH runs its block in a child process, so the misuse leaves the pools of this process
// as they were. Each pattern has to match what the dying child writes to stderr, which ties the
// test to the wording of the fatal messages.
TEST(ParserPoolDeathTest, InvariantsAreFatal) {
  EXPECT_DEATH(
      {
        ParserHandle h = take_parser();
        return_parser(h);
        return_parser(h);
      },
      "parser should exist");
  EXPECT_DEATH(
      {
        QueryCursorHandle h = take_query_cursor();
        return_query_cursor(h);
        return_query_cursor(h);
      },
      "query cursor should exist");
  // A grammar of a version the runtime does not load.
  EXPECT_DEATH(
      {
        alignas(8) static unsigned char zeroed[4096] = {};
        SyntaxRegistry r;
        LanguageSyntax bad;
        bad.name = "bad";
        bad.language = reinterpret_cast<const TSLanguage*>(zeroed);
        r.emplace("bad", std::move(bad));
        auto rope = ropex::Rope::from_str("x");
        compute_syntax_highlights(r, "bad", rope, 0, 1);
      },
      "parser language should be set");
}

// The style of every byte: the same highlighting whatever stretches it was cut into.
std::vector<std::optional<SyntaxHighlightStyle>> styles_by_byte(const std::vector<HighlightSpan>& spans,
                                                                 std::size_t len) {
  // Bytes that no span covers stay nullopt, and where spans overlap the later one wins. Empty
  // spans leave no trace, and ends past `len` are cut off, so the comparison is only about what
  // each byte looks like.
  std::vector<std::optional<SyntaxHighlightStyle>> out(len);
  for (const HighlightSpan& s : spans)
    for (std::size_t i = s.start; i < s.end && i < len; ++i) out[i] = s.style;
  return out;
}

// Code that streams in is highlighted from where its tree changed: at every length reached,
// delta by delta, the highlighting equals a fresh parse of that text (comments, strings and
// blocks that open in one delta and close many deltas later among them).
TEST(SyntaxHighlights, AStreamedTextHighlightsAsAFreshParseAtEveryLength) {
  const struct {
    const char* lang;
    std::string text;
  } cases[] = {
      {"rust", "/* a block\n comment */\nfn main() {\n    let s = \"a string\\n over\";\n    // done\n"
               "    match x { Some(v) => v, None => 0 }\n}\n#[derive(Debug)]\nstruct P { x: u32 }\n"},
      {"python", "def f(a, b=1):\n    \"\"\"doc\n    string\"\"\"\n    return a + b  # sum\n\nclass C:\n"
                 "    x = [1, 2, 3]\n    def g(self): return print(f'{self.x}')\n"},
      {"javascript", "const a = `template ${x}\nline`;\nfunction f(b) {\n  return b ? 'y' : \"n\";\n}\n"
                     "/* c */ class K extends Array { get n() { return this.length; } }\n"},
  };
  const SyntaxManager& manager = every_capture_manager();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    std::size_t end = 0, step = 0;
    while (end < c.text.size()) {
      // The steps run 1, 3, 5, 2, 4 and then repeat, so a delta may split an operator, a quote or
      // a comment marker. The minimum makes the last step land exactly on the full text.
      end = std::min(c.text.size(), end + 1 + (step++ * 7) % 5);
      const std::string prefix = c.text.substr(0, end);
      // A new rope is made for every length, so the manager can recognise the text as a
      // continuation only by its contents, not by the rope it comes in.
      const auto rope = ropex::Rope::from_str(prefix);
      const auto streamed = syntax_highlights_shared(manager, c.lang, rope, 0, rope.len());
      const auto fresh = compute_syntax_highlights(manager.registry(), c.lang, rope, 0, rope.len());
      // Compared per byte because the incremental result may be cut into other stretches than a
      // fresh one while looking the same. The assertion stops at the first length that differs,
      // and the prefix printed with it reproduces the failure.
      ASSERT_EQ(styles_by_byte(*streamed, end), styles_by_byte(fresh, end)) << "at " << end << ": " << prefix;
    }
  }
}

// A long file streamed in deltas that end inside a line: the tail often fails to parse, and the
// tree's root turns into an error node and back. The top-level items before it keep their
// highlights, so each delta queries only near its end, and every length still highlights as a
// fresh parse.
TEST(SyntaxHighlights, AStreamedFileWhoseTailFailsToParseIsQueriedOnlyNearItsEnd) {
  std::string code;
  // Each item is numbered, so the text is not periodic and a span reused from the wrong item would
  // not match by chance. Whole items are added, so the size ends a little above 24000.
  for (int i = 0; code.size() < 24000; ++i) {
    code += "/// Adds the " + std::to_string(i) + "th term.\nfn term_" + std::to_string(i) +
            "(x: u64) -> u64 {\n    let label = \"term " + std::to_string(i) +
            "\"; // a comment\n    if x % 2 == 0 { x / 2 } else { 3 * x + " + std::to_string(i) + " }\n}\n\n";
  }
  const SyntaxManager& manager = every_capture_manager();
  // Both counters are running totals for this thread, to which earlier tests have added, so only
  // the difference from here counts.
  const std::size_t queried = syntax_highlight_requeried_bytes();
  const std::size_t parsed = syntax_highlight_reparsed_bytes();
  std::size_t deltas = 0;
  // A delta is 137 bytes, so the limit of 6 × the file's size checked below allows about 6 × 137 =
  // 822 queried bytes per delta on average. The fresh parses in the loop don't count toward it,
  // since they are not incremental highlights.
  for (std::size_t end = 137; end < code.size(); end += 137, ++deltas) {
    const std::string prefix = code.substr(0, end);
    const auto rope = ropex::Rope::from_str(prefix);
    const auto streamed = syntax_highlights_shared(manager, "rust", rope, 0, rope.len());
    const auto fresh = compute_syntax_highlights(manager.registry(), "rust", rope, 0, rope.len());
    ASSERT_EQ(styles_by_byte(*streamed, end), styles_by_byte(fresh, end)) << "at " << end;
  }
  // Re-querying from the start whenever the root changed kind would cost about deltas × length / 2
  // (some 30 times the file here).
  EXPECT_LT(syntax_highlight_requeried_bytes() - queried, 6 * code.size()) << deltas << " deltas";
  // The finished functions leave the parsed tree: a delta reparses a bounded tail (the whole text
  // so far would average 12 KB here, and grow with the file).
  EXPECT_LT((syntax_highlight_reparsed_bytes() - parsed) / deltas, 8000u) << deltas << " deltas";
}

// Long texts in languages whose scanners keep state (indentation, heredocs, templates, nested
// blocks), streamed in deltas of varied sizes: once their finished top-level items leave the
// parsed tree, every length still highlights as a fresh parse of the whole text.
TEST(SyntaxHighlights, LongStreamsHighlightAsAFreshParseOnceTheirHeadLeavesTheTree) {
  // Each unit is repeated to at least 6000 bytes, so constructs that carry scanner state, such as
  // the bash heredoc or the yaml block scalar, come round again after earlier copies have left the
  // tree. Cutting the tree at a wrong place would then show as a difference from the fresh parse.
  const struct {
    const char* lang;
    std::string unit;
  } cases[] = {
      {"python", "@dec\ndef f(a, b=1):\n    \"\"\"doc\n    string\"\"\"\n    if a:\n        return [a,\n  b]  # sum\n\n"
                 "class C:\n    x = f'{1}'\n\nprint(1)\n"},
      {"javascript", "const a = `template ${x}\nline`;\nlet b = a\n(c)\n/* c\n */ function f(b) {\n  return b ? 'y' : 1;\n}\n"},
      {"c", "#define M(x) \\\n  (x + 1)\n/* block\n */\nstatic int f(void) {\n  return M(2); // c\n}\nstruct S { int a; };\n"},
      {"bash", "cat <<EOF\nbody $HOME\nEOF\nif [ -f x ]; then\n  echo \"hi\"\nfi\nf() { echo 1; }\n"},
      {"ruby", "def f(a)\n  puts <<~T\n    text\n  T\nend\nclass K; end # c\n"},
      {"markdown", "# Title\n\nSome *text*\nover lines.\n\n```js\nlet x = 1;\n```\n\n- item\n- two\n\n"},
      {"yaml", "key: value # c\nlist:\n  - 1\n  - |\n    block\n---\n"},
      {"html", "<div class=\"x\">\n<script>let a = 1;</script>\n<!-- c\n -->\n</div>\n"},
      {"rust", "/* a block\n comment */\nfn main() {\n    let s = r#\"raw\"#;\n}\n#[derive(Debug)]\nstruct P { x: u32 }\n"},
  };
  const SyntaxManager& manager = every_capture_manager();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    std::string text;
    while (text.size() < 6000) text += c.unit;
    const std::size_t parsed = syntax_highlight_reparsed_bytes();
    std::size_t end = 0, step = 0, whole = 0;
    while (end < text.size()) {
      // Steps vary from 40 to 129 bytes: 40, 77, 114, 61 and so on. As they don't keep pace with
      // the length of a unit, the cuts fall at different places in successive copies.
      end = std::min(text.size(), end + 40 + (step++ * 37) % 90);
      // Sums the length reached at each step, which is what parsing from the start every time
      // would cost. The limit below is 85 percent of that, loose enough for languages whose
      // finished items can leave the tree only late.
      whole += end;
      const std::string prefix = text.substr(0, end);
      const auto rope = ropex::Rope::from_str(prefix);
      const auto streamed = syntax_highlights_shared(manager, c.lang, rope, 0, rope.len());
      const auto fresh = compute_syntax_highlights(manager.registry(), c.lang, rope, 0, rope.len());
      ASSERT_EQ(styles_by_byte(*streamed, end), styles_by_byte(fresh, end)) << "at " << end << ": " << prefix;
    }
    // Reparsing the whole text at every delta would hand the parser `whole` bytes.
    EXPECT_LT(syntax_highlight_reparsed_bytes() - parsed, whole * 85 / 100);
  }
}

TEST(ParserPool, ItemsAreReused) {
  { ParserHandle warm = take_parser(); }
  // The scope above takes a parser and lets go of its handle, so at least one is idle now
  // whichever tests ran before. With none idle, `idle - 1` would wrap around, the type being
  // unsigned.
  const std::size_t idle = idle_parsers();
  ParserHandle h = take_parser();
  EXPECT_EQ(idle_parsers(), idle - 1);
  // Given back explicitly and counted while `h` is still in scope, so the count shows the effect
  // of return_parser and not of the handle's end.
  return_parser(h);
  EXPECT_EQ(idle_parsers(), idle);
}

}  // namespace
}  // namespace syntax
