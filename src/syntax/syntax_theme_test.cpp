/*
 * Checks the theme code from the bottom up: colour and modifier strings first, then style and
 * palette tables, then inheritance and merging, and last the finished styles with their warnings
 * and debug text. Inputs are small TOML snippets written inline. The inheritance case runs
 * compute_syntax_theme before compute_syntax_theme_styles, because colour names have to be looked
 * up in the merged palette. Failures are compared by exact error text, so rewording a message in
 * the implementation breaks these tests. The tests share helpers but no mutable state.
 */
#include "syntax/syntax_theme.h"

#include <gtest/gtest.h>

#include "xlog/test_capture.h"

namespace syntax::syntax_theme {
namespace {

using Kind = Color::Kind;

// Malformed TOML throws toml::parse_error, so a typo in a snippet fails the test instead of
// yielding an empty table.
toml::table parse(std::string_view text) { return toml::parse(text); }

// The names are what `inherits` refers to. If a name is listed twice, emplace keeps the first
// table.
Sources sources_of(std::initializer_list<std::pair<std::string, std::string_view>> files) {
  Sources out;
  for (const auto& [name, text] : files) out.emplace(name, parse(text));
  return out;
}

// Each resolution gets its own empty visited set, so names met while resolving one theme cannot
// count as a cycle in the next.
tl::expected<toml::table, std::string> resolve(const Sources& sources, const std::string& name) {
  std::unordered_set<std::string> visited;
  return compute_syntax_theme(name, sources, visited);
}

TEST(ParsePaletteColor, Table) {
  struct Case {
    std::string_view text;
    // Holds either the colour or the error text, so one EXPECT_EQ covers both outcomes.
    tl::expected<Color, std::string> want;
  };
  // A leading '#' selects hex, read as byte pairs at offsets 1, 3 and 5; in "#12345" the third
  // pair is one digit short. Other text must be a decimal index from 0 to 255, which is why "red"
  // fails here: colour names belong to resolve_color, not to this parser.
  const Case cases[] = {
      {"#1a2B3c", Color::rgb(0x1a, 0x2b, 0x3c)},
      {"#1a2b3cff", Color::rgb(0x1a, 0x2b, 0x3c)},  // an alpha pair is ignored
      {"#+a+b+c", Color::rgb(10, 11, 12)},          // the unsigned parser takes a plus sign
      {"#12345", tl::unexpected(std::string("hex should be valid, str=#12345"))},
      {"#12zz56", tl::unexpected(std::string("hex should be valid, str=#12zz56"))},
      {"#\xc3\xa9" "12345", tl::unexpected(std::string("hex should be valid, str=#\xc3\xa9" "12345"))},
      {"12", Color::indexed(12)},
      {"+7", Color::indexed(7)},
      {"255", Color::indexed(255)},
      {"256", tl::unexpected(std::string("ansi should be valid, str=256"))},
      {"", tl::unexpected(std::string("ansi should be valid, str="))},
      {"red", tl::unexpected(std::string("ansi should be valid, str=red"))},
      {"-1", tl::unexpected(std::string("ansi should be valid, str=-1"))},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_palette_color(c.text), c.want) << c.text;
}

// Names are lower case with underscores and matched exactly. "Bold" fails on its capital, and a
// bare "blink" fails although the enum has a slow and a rapid blink.
TEST(ParseModifierAndUnderline, NamesAndErrors) {
  EXPECT_EQ(parse_modifier("bold"), Modifier::Bold);
  EXPECT_EQ(parse_modifier("crossed_out"), Modifier::CrossedOut);
  EXPECT_EQ(parse_modifier("Bold").error(), "Invalid modifier");
  EXPECT_EQ(parse_modifier("blink").error(), "Invalid modifier");
  EXPECT_EQ(parse_underline_style("double_line"), UnderlineStyle::DoubleLine);
  EXPECT_EQ(parse_underline_style("wavy").error(), "Invalid underline style");
}

// The table index is not the enum value at a fixed offset: index 1 is Red (enum value 2), index 8
// is Gray (value 8) and index 15 is White (value 16). Reordering Kind or deriving one from the
// other would break this.
TEST(ColorToRgba, NamedRgbAndIndexed) {
  // Reset has no colour of its own and becomes zero in all four channels, alpha included.
  EXPECT_EQ(color_to_rgba(Color::named(Kind::Reset)), (color::Rgba{0, 0, 0, 0}));
  EXPECT_EQ(color_to_rgba(Color::named(Kind::LightBlue)), color::rgb_from_255(128, 128, 255));
  EXPECT_EQ(color_to_rgba(Color::rgb(1, 2, 3)), color::rgb_from_255(1, 2, 3));
  // Indexed colours go through the terminal table instead of stopping the program.
  EXPECT_EQ(color_to_rgba(Color::indexed(1)), color_to_rgba(Color::named(Kind::Red)));
  EXPECT_EQ(color_to_rgba(Color::indexed(8)), color_to_rgba(Color::named(Kind::Gray)));
  EXPECT_EQ(color_to_rgba(Color::indexed(15)), color_to_rgba(Color::named(Kind::White)));
  // Indexes 16 to 231 form a 6x6x6 cube, index = 16 + 36r + 6g + b, with channel levels 0, 95,
  // 135, 175, 215 and 255.
  EXPECT_EQ(color_to_rgba(Color::indexed(16)), color::rgb_from_255(0, 0, 0));
  EXPECT_EQ(color_to_rgba(Color::indexed(196)), color::rgb_from_255(255, 0, 0));
  // 110 - 16 = 94 = 2*36 + 3*6 + 4, so the levels are numbers 2, 3 and 4: 135, 175, 215.
  EXPECT_EQ(color_to_rgba(Color::indexed(110)), color::rgb_from_255(135, 175, 215));
  // The last 24 entries are a grey ramp, 8 + 10 * (index - 232), ending at 8 + 230 = 238 for index
  // 255.
  EXPECT_EQ(color_to_rgba(Color::indexed(232)), color::rgb_from_255(8, 8, 8));
  EXPECT_EQ(color_to_rgba(Color::indexed(255)), color::rgb_from_255(238, 238, 238));
}

// One style value parsed against a palette with one entry; the error text, or none.
struct StyleCase {
  std::string_view toml;  // "k = <value>"
  // The style as parse_style leaves it, also after a failure, when attributes set before the
  // faulty one remain.
  Style want;
  // nullopt means that parsing has to succeed.
  std::optional<std::string> error;
};

TEST(ParseStyle, Table) {
  Palette palette = default_palette();
  // Added to the 17 defaults, so both "accent" and "red" resolve by name, while "nosuch" falls
  // through to the index parser and reports its error.
  palette.insert_or_assign("accent", Color::rgb(1, 2, 3));
  // "underlined" in a modifier list is no Modifier flag: it sets underline_style to Line and
  // leaves no entry in the list, while the two "bold" entries around it are both kept.
  const StyleCase cases[] = {
      {R"(k = "accent")", {.fg = Color::rgb(1, 2, 3)}, std::nullopt},
      {R"(k = "red")", {.fg = Color::named(Kind::Red)}, std::nullopt},
      {R"(k = { fg = "#010203", bg = "blue" })", {.fg = Color::rgb(1, 2, 3), .bg = Color::named(Kind::Blue)}, std::nullopt},
      {R"(k = { fg = "nosuch" })", {}, "ansi should be valid, str=nosuch"},
      {R"(k = { bg = "red", modifiers = ["blink"] })", {.bg = Color::named(Kind::Red)},
       "modifier should be valid, value=\"blink\""},
      {R"(k = { modifiers = ["bold", "underlined", "bold"] })",
       {.underline_style = UnderlineStyle::Line, .modifiers = {Modifier::Bold, Modifier::Bold}}, std::nullopt},
      {R"(k = { modifiers = [1] })", {}, "modifier should be valid, value=1"},
      {R"(k = { modifiers = "bold" })", {}, "Modifiers should be an array"},
      {R"(k = { underline = { style = "wavy" } })", {}, "underline style shouble be valid, value=\"wavy\""},
      {R"(k = { underline = "line" })", {}, "underline should be table"},
      {R"(k = { underline = { color = "accent", style = "curl" } })",
       {.underline_color = Color::rgb(1, 2, 3), .underline_style = UnderlineStyle::Curl}, std::nullopt},
      {R"(k = { underline = { width = 2 } })", {}, "unknown underline attribute: width"},
      {R"(k = { foreground = "red" })", {}, "style attribute invalid: name=foreground"},
      {R"(k = 3)", {}, "value is invalid, value=3"},
      // Attributes go in key order: "bg" is set before "foreground" fails.
      {R"(k = { foreground = "red", bg = "red" })", {.bg = Color::named(Kind::Red)},
       "style attribute invalid: name=foreground"},
  };
  for (const StyleCase& c : cases) {
    // Has to stay alive through the parse_style call, which reads a node owned by this table.
    toml::table t = parse(c.toml);
    Style got;
    auto ok = parse_style(palette, got, *t.get("k"));
    // Compared before the outcome is looked at, so the partly filled style is checked for failing
    // cases too.
    EXPECT_EQ(got, c.want) << c.toml << ": " << debug_string(got);
    if (c.error) {
      ASSERT_FALSE(ok) << c.toml;
      EXPECT_EQ(ok.error(), *c.error);
    } else {
      // The streamed text is evaluated only when the check fails, so error() is not called on a
      // successful result.
      EXPECT_TRUE(ok) << c.toml << ": " << ok.error();
    }
  }
}

TEST(ParsePalette, EntriesOverDefaultsAndErrors) {
  auto ok = parse_palette(*parse(R"(p = { red = "#010101", mine = "12" })").get("p"));
  ASSERT_TRUE(ok);
  // 17 defaults plus "mine"; "red" replaces its default entry instead of adding one.
  EXPECT_EQ(ok->size(), 18u);
  EXPECT_EQ(ok->at("red"), Color::rgb(1, 1, 1));
  EXPECT_EQ(ok->at("mine"), Color::indexed(12));
  EXPECT_EQ(ok->at("blue"), Color::named(Kind::Blue));
  // A palette value is never looked up in the palette itself.
  EXPECT_EQ(parse_palette(*parse(R"(p = { a = "red" })").get("p")).error(), "ansi should be valid, str=red");
  EXPECT_EQ(parse_palette(*parse(R"(p = { a = 1 })").get("p")).error(), "value is invalid, value=1");
  // A palette that is not a table is no error and yields just the defaults.
  EXPECT_EQ(parse_palette(*parse(R"(p = "x")").get("p"))->size(), 17u);
}

// Covers the two merge depths that themes rely on: a style in the child replaces the parent's
// style as a whole, while palettes are merged entry by entry.
TEST(ComputeSyntaxTheme, ChildReplacesWholeStylesAndMergesPalettes) {
  Sources sources = sources_of({
      {"base", R"(
        "ui.text" = { fg = "shade", modifiers = ["bold"] }
        "keyword" = "tone"
        [palette]
        shade = "#101010"
        tone = "#202020"
      )"},
      {"child", R"(
        inherits = "base"
        "ui.text" = { fg = "shade" }
        [palette]
        shade = "#303030"
      )"},
  });
  // The merged table still holds colour names. They turn into colours in the next step, so the
  // child's "shade" wins and the parent's "tone" is still found.
  auto resolved = resolve(sources, "child");
  ASSERT_TRUE(resolved) << resolved.error();
  Styles styles = compute_syntax_theme_styles("child", *resolved);
  EXPECT_EQ(styles.at("ui.text"), (Style{.fg = Color::rgb(0x30, 0x30, 0x30)}));  // no modifiers from the parent
  EXPECT_EQ(styles.at("keyword"), (Style{.fg = Color::rgb(0x20, 0x20, 0x20)}));  // parent-only palette name
  EXPECT_EQ(styles.size(), 2u);  // inherits and palette are no styles
  // The merged table keeps the key, so the style step has to skip it.
  EXPECT_EQ(resolved->get("inherits")->value<std::string>(), "base");
}

// Each fault comes back as an error value, not an exception.
TEST(ComputeSyntaxTheme, ResolutionErrors) {
  Sources sources = sources_of({
      {"self", R"(inherits = "self")"},
      {"a", R"(inherits = "b")"},
      {"b", R"(inherits = "a")"},
      {"number", R"(inherits = 3)"},
      {"orphan", R"(inherits = "gone")"},
  });
  EXPECT_EQ(resolve(sources, "self").error(), "syntax theme, cycle inherits, name=self");
  // The walk goes a, b, a; the message names the theme that is reached a second time.
  EXPECT_EQ(resolve(sources, "a").error(), "syntax theme, cycle inherits, name=a");
  EXPECT_EQ(resolve(sources, "number").error(), "Expected 'inherits' to be a string: 3");
  // Names the absent parent, not the theme that was asked for.
  EXPECT_EQ(resolve(sources, "orphan").error(), "syntax theme, not found, name=gone");
  EXPECT_EQ(resolve(sources, "missing").error(), "syntax theme, not found, name=missing");
}

TEST(MergeThemeValues, TablesArraysAndDepth) {
  toml::table left = parse(R"(
    t = { a = 1, n = { x = 1, y = 2 } }
    arr = [ { name = "one", v = 1, w = 1 }, { name = "two", v = 2 }, 5 ]
  )");
  toml::table right = parse(R"(
    t = { b = 2, n = { y = 3 } }
    arr = [ { name = "two", v = 20 }, 6 ]
  )");
  // One level of depth is spent per nested table: the root, `t` and `t.n` use up all three. The
  // references below point into `merged`, which owns the tree.
  auto merged = merge_theme_values(left, right, 3);
  const toml::table& m = *merged->as_table();
  EXPECT_EQ(m.at_path("t.a").value<int>(), 1);
  EXPECT_EQ(m.at_path("t.b").value<int>(), 2);
  EXPECT_EQ(m.at_path("t.n.x").value<int>(), 1);
  EXPECT_EQ(m.at_path("t.n.y").value<int>(), 3);
  // Unmatched left elements first, then the right ones, named tables merged.
  const toml::array& arr = *m.get_as<toml::array>("arr");
  // The left array leaves "one" and 5, because its "two" has a partner on the right; then come the
  // merged "two" and 6.
  ASSERT_EQ(arr.size(), 4u);
  EXPECT_EQ(arr[0].as_table()->get("name")->value<std::string>(), "one");
  EXPECT_EQ(arr[1].value<int>(), 5);
  EXPECT_EQ(arr[2].as_table()->get("v")->value<int>(), 20);
  EXPECT_EQ(arr[3].value<int>(), 6);
  // At depth 1 the nested tables are replaced whole.
  auto shallow = merge_theme_values(left, right, 1);
  // The root uses up the only level, so the right `t` replaces the left one and `a` is gone.
  EXPECT_FALSE(shallow->as_table()->at_path("t.a"));
  EXPECT_EQ(shallow->as_table()->at_path("t.b").value<int>(), 2);
  // For plain values the right side wins, even when the types differ.
  EXPECT_EQ(merge_theme_values(toml::value<int64_t>(1), toml::value<std::string>("x"), 5)->value<std::string>(), "x");
}

TEST(ComputeSyntaxThemeStyles, FaultsAreLoggedAndPartialStylesKept) {
  // Has to exist before the styles are computed, or their warnings would not be captured.
  xlog::testing::LogCapture logs("warn");
  toml::table theme = parse(R"(
    "a" = { fg = "nosuch" }
    "b" = { bg = "red", modifiers = ["blink"] }
    "c" = "mine"
    [palette]
    mine = "#0a0b0c"
  )");
  Styles styles = compute_syntax_theme_styles("fixture", theme);
  EXPECT_EQ(styles.at("a"), Style{});
  EXPECT_EQ(styles.at("b"), (Style{.bg = Color::named(Kind::Red)}));
  EXPECT_EQ(styles.at("c"), (Style{.fg = Color::rgb(10, 11, 12)}));
  // The whole list is compared, which also proves that "c" logs nothing and that the warnings come
  // in key order.
  EXPECT_EQ(logs.messages("WARN"), (std::vector<std::string>{
                                       "style should be valid, name=fixture, key=a, error=ansi should be valid, str=nosuch",
                                       "style should be valid, name=fixture, key=b, error=modifier should be valid, value=\"blink\"",
                                   }));
}

// One faulty entry discards the whole palette, not just that entry: "worse" is no hex or index, so
// the valid "mine" is lost as well, while "blue" still resolves from the defaults.
TEST(ComputeSyntaxThemeStyles, BadPaletteFallsBackSilently) {
  xlog::testing::LogCapture logs("warn");
  toml::table theme = parse(R"(
    "a" = "mine"
    "b" = "blue"
    [palette]
    mine = "#0a0b0c"
    worse = "red"
  )");
  Styles styles = compute_syntax_theme_styles("fixture", theme);
  EXPECT_EQ(styles.at("b"), (Style{.fg = Color::named(Kind::Blue)}));
  EXPECT_EQ(styles.at("a"), Style{});
  // The palette fault itself leaves no warning; it shows only through the styles that needed the
  // lost names.
  EXPECT_EQ(logs.messages("WARN"),
            (std::vector<std::string>{"style should be valid, name=fixture, key=a, error=ansi should be valid, str=mine"}));
}

TEST(DebugForms, StyleAndTheme) {
  Style s{.fg = Color::rgb(1, 2, 3), .underline_style = UnderlineStyle::Dotted, .modifiers = {Modifier::Bold, Modifier::Italic}};
  EXPECT_EQ(debug_string(s),
            "Style { fg: Some(Rgb(1, 2, 3)), bg: None, underline_color: None, underline_style: Some(Dotted), "
            "modifiers: [BOLD, ITALIC] }");
  // "b" is listed first on purpose: the styles sit in a hash map, so the output is stable only
  // because debug_string sorts the keys.
  SyntaxTheme theme{"T", std::nullopt, {{"b", Style{}}, {"a", Style{.bg = Color::named(Kind::Red)}}}};
  EXPECT_EQ(syntax::debug_string(theme),
            "SyntaxTheme { name: \"T\", theme_mode: None, styles: {\"a\": Style { fg: None, bg: Some(Red), "
            "underline_color: None, underline_style: None, modifiers: [] }, \"b\": Style { fg: None, bg: None, "
            "underline_color: None, underline_style: None, modifiers: [] }} }");
}

}  // namespace
}  // namespace syntax::syntax_theme
