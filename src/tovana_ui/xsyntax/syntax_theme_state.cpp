/*
 * Creates the entity that holds the light and dark code themes with their list, and reads or
 * replaces the slot of a mode. Replacing a slot neither checks the list nor notifies; both are
 * left to the caller.
 */
#include "tovana_ui/xsyntax/syntax_theme_state.h"

namespace tovana_ui {

zazi::Entity<SyntaxThemeState> new_syntax_theme_state(zazi::App& app, syntax::SyntaxTheme light,
                                                      syntax::SyntaxTheme dark, std::vector<syntax::SyntaxTheme> themes,
                                                      ThemeMode mode) {
  return app.new_entity<SyntaxThemeState>([&](zazi::Context<SyntaxThemeState>&) {
    return SyntaxThemeState{std::move(light), std::move(dark), std::move(themes), mode};
  });
}

void syntax_theme_state_set_theme(SyntaxThemeState& state, ThemeMode mode, const syntax::SyntaxTheme& theme) {
  (mode == ThemeMode::Dark ? state.dark_theme : state.light_theme) = theme;
}

const syntax::SyntaxTheme& syntax_theme_for(const SyntaxThemeState& state, ThemeMode mode) {
  return mode == ThemeMode::Dark ? state.dark_theme : state.light_theme;
}

// The first match wins: with the names A, B, B a lookup of B gives 1. An empty list gives nullopt.
std::optional<std::size_t> syntax_theme_position(const SyntaxThemeState& state, std::string_view name) {
  for (std::size_t i = 0; i < state.themes.size(); ++i) {
    if (std::string_view(state.themes[i].name) == name) return i;
  }
  return std::nullopt;
}

}  // namespace tovana_ui
