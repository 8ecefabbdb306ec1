/*
 * Runs the theme loader over the embedded files and over small hand-made ones, and checks which
 * themes come out, under which names and with what on standard error. Some tests read the shared
 * list that syntax_themes() builds once; the ones about messages call load_syntax_themes
 * themselves, between the start and the end of a capture. The family filter and the naming rule
 * are also tested alone, on bare file stems.
 */
#include "syntax/syntax_themes.h"

#include <gtest/gtest.h>

#include "xlog/test_capture.h"

namespace syntax {
namespace {

std::vector<std::string> names_of(const std::vector<SyntaxTheme>& themes) {
  std::vector<std::string> out;
  for (const SyntaxTheme& t : themes) out.push_back(t.name.str());
  return out;
}

EmbeddedFile file(std::string_view name, std::string_view text) {
  // The entry is given a pointer to the caller's characters, so the characters must outlive it;
  // the string literals used below do.
  return {name, reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(SyntaxThemes, TheSixteenInOrderWithoutMessages) {
  // Both captures start before the load, or a message written during it would be missed.
  xlog::testing::LogCapture logs("warn");
  testing::internal::CaptureStderr();
  const std::vector<SyntaxTheme> themes = load_syntax_themes(embedded_theme_files());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The files' "rainbow" arrays (bracket colours) are no styles: they are left out without a word.
  EXPECT_EQ(logs.messages("WARN"), std::vector<std::string>{});
  EXPECT_EQ(names_of(themes), (std::vector<std::string>{
                                  "Catppuccin Frappe", "Catppuccin Latte", "Catppuccin Macchiato", "Catppuccin Mocha",
                                  "Dracula", "Github Dark", "Github Light", "Monokai", "Monokai Aqua", "Monokai Pro",
                                  "Monokai Soda", "Nord", "Nord Light", "Nord Night", "Solarized Dark",
                                  "Solarized Light"}));
  for (const SyntaxTheme& t : themes) {
    EXPECT_FALSE(t.theme_mode) << t.name.view();
    EXPECT_FALSE(t.styles.empty()) << t.name.view();
    EXPECT_FALSE(t.styles.contains("rainbow")) << t.name.view();
  }
  EXPECT_EQ(names_of(syntax_themes()), names_of(themes));
}

TEST(SyntaxThemes, DefaultsAndLookups) {
  EXPECT_EQ(github_light_theme().name, "Github Light");
  EXPECT_EQ(github_dark_theme().name, "Github Dark");
  EXPECT_EQ(github_light_theme(), github_light_theme());
  EXPECT_TRUE(github_light_theme().styles.contains("ui.background"));
  // Names compare whole and case-sensitively.
  const auto& themes = syntax_themes();
  EXPECT_TRUE(std::none_of(themes.begin(), themes.end(), [](const SyntaxTheme& t) { return t.name == "github light"; }));
}

TEST(SyntaxThemes, InheritedThemesCarryTheirParentsStyles) {
  const auto& themes = syntax_themes();
  // The lambda returns a copy, which the const references below keep alive to the end of the test.
  // The iterator is dereferenced at once, so `n` must name a theme that is present.
  auto by_name = [&](std::string_view n) {
    return *std::find_if(themes.begin(), themes.end(), [&](const SyntaxTheme& t) { return t.name == n; });
  };
  const SyntaxTheme& frappe = by_name("Catppuccin Frappe");
  const SyntaxTheme& mocha = by_name("Catppuccin Mocha");
  // The flavours redefine the palette only: the same keys, other colours.
  EXPECT_EQ(frappe.styles.size(), mocha.styles.size());
  // An assertion that ends the test on failure, since the next step dereferences both optional
  // colours.
  ASSERT_TRUE(frappe.styles.at("keyword").fg && mocha.styles.at("keyword").fg);
  EXPECT_NE(*frappe.styles.at("keyword").fg, *mocha.styles.at("keyword").fg);
  EXPECT_GE(by_name("Nord Night").styles.size(), by_name("Nord").styles.size());
}

TEST(SyntaxThemes, FamilyFilter) {
  struct Case {
    std::string_view stem;
    bool offered;
  };
  // The match is case-sensitive and lets a prefix through, as in "my_dracula", yet a family name
  // in the stem is not enough: "github_light_colorblind" and "monokai_pro_spectrum" are turned
  // down.
  const Case cases[] = {
      {"github_light", true},          {"nord-night", true},       {"github_light_colorblind", false},
      {"monokai_pro_spectrum", false}, {"gruvbox", false},         {"Nord", false},
      {"my_dracula", true},            {"solarized", true},
  };
  for (const Case& c : cases) EXPECT_EQ(offered_theme_stem(c.stem), c.offered) << c.stem;
}

TEST(SyntaxThemes, DisplayNames) {
  struct Case {
    std::string_view stem;
    std::string_view name;
  };
  // A run of capitals is one word up to the capital that begins the next, so "HTMLParser" splits
  // into HTML and Parser. A digit after a letter starts a word too, and two separators in a row
  // give one space.
  const Case cases[] = {
      {"github_light", "Github Light"}, {"nord-night", "Nord Night"}, {"catppuccin_mocha", "Catppuccin Mocha"},
      {"camelCase", "Camel Case"},      {"HTMLParser", "Html Parser"}, {"base16", "Base 16"},
      {"a__b", "A B"},
  };
  for (const Case& c : cases) EXPECT_EQ(theme_display_name(c.stem), c.name) << c.stem;
}

TEST(SyntaxThemes, BrokenFilesAndFailedResolutions) {
  // Two themes survive, and come back sorted although nord_b stands before dracula here. A parent
  // outside the families cannot be inherited from, and a theme cannot be its own parent.
  const EmbeddedFile files[] = {
      file("nord_b.toml", "\"keyword\" = \"red\""),
      file("nord_a.toml", "inherits = \"gruvbox\"\n\"keyword\" = \"blue\""),  // parent filtered out
      file("gruvbox.toml", "\"keyword\" = \"green\""),
      file("github_bad.toml", "this is not toml"),
      file("monokai_c.toml", "inherits = \"monokai_c\""),
      file("dracula.toml", "\"ui.text\" = \"white\""),
      file(".toml", "\"keyword\" = \"red\""),
  };
  testing::internal::CaptureStderr();
  const std::vector<SyntaxTheme> themes = load_syntax_themes(files);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("compute syntax theme error, name=nord_a\n"), std::string::npos) << err;
  EXPECT_NE(err.find("compute syntax theme error, name=monokai_c\n"), std::string::npos) << err;
  // Two lines in all: the file that does not parse, the one outside the families and the one with
  // an empty stem are dropped silently.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
  EXPECT_EQ(names_of(themes), (std::vector<std::string>{"Dracula", "Nord B"}));
}

TEST(SyntaxThemesDeathTest, MissingDefaultIsFatal) {
  const std::vector<SyntaxTheme> none;
  // The call runs in a child process, which must die with this message on its standard error; the
  // test itself goes on.
  EXPECT_DEATH(find_syntax_theme_or_die(none, "Github Light", "syntax theme github light should be present"),
               "syntax theme github light should be present");
  EXPECT_DEATH(find_syntax_theme_or_die(none, "Github Dark", "syntax theme github dark should be present"),
               "syntax theme github dark should be present");
}

}  // namespace
}  // namespace syntax
