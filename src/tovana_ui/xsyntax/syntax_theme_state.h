#pragma once
// SyntaxThemeState: the code themes of the light and the dark appearance, the list they are chosen
// from, and which of the two is current (the appearance in effect).
#include <optional>
#include <vector>

#include "syntax/syntax_theme.h"
#include "tovana_ui/xtheme/theme_state.h"
#include "xstd/type_name.h"

namespace tovana_ui {

struct SyntaxThemeState {
  syntax::SyntaxTheme light_theme;
  syntax::SyntaxTheme dark_theme;
  std::vector<syntax::SyntaxTheme> themes;
  ThemeMode theme_mode = ThemeMode::Light;
};

zazi::Entity<SyntaxThemeState> new_syntax_theme_state(zazi::App& app, syntax::SyntaxTheme light,
                                                      syntax::SyntaxTheme dark, std::vector<syntax::SyntaxTheme> themes,
                                                      ThemeMode mode = ThemeMode::Light);

// Replaces the slot of `mode` with a copy of `theme`.
void syntax_theme_state_set_theme(SyntaxThemeState& state, ThemeMode mode, const syntax::SyntaxTheme& theme);
const syntax::SyntaxTheme& syntax_theme_for(const SyntaxThemeState& state, ThemeMode mode);
inline const syntax::SyntaxTheme& current_syntax_theme(const SyntaxThemeState& state) {
  return syntax_theme_for(state, state.theme_mode);
}
// The position in the list of the theme named `name` (names compared byte for byte).
std::optional<std::size_t> syntax_theme_position(const SyntaxThemeState& state, std::string_view name);

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::SyntaxThemeState, "tovana_ui::xsyntax::syntax_theme_state::SyntaxThemeState");
