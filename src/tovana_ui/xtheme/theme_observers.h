#pragma once
// The application's side of the two theme states: after each notification of ThemeState the code
// theme follows the appearance in effect and the setting is handed to the application to store;
// after each notification of SyntaxThemeState its current theme goes to the syntax manager and the
// two theme names are handed over likewise. The kit stores nothing itself: the writers are the
// application's (its configuration file).
#include <array>
#include <functional>

#include "tovana_ui/xsyntax/syntax_theme_state.h"
#include "tovana_ui/xtheme/theme_state.h"
#include "xstd/shared_string.h"

namespace tovana_ui {

struct ThemeSettingsWriter {
  std::function<void(AppThemeMode, zazi::App&)> app_theme_mode;
  std::function<void(const xstd::SharedString& light, const xstd::SharedString& dark, zazi::App&)> syntax_theme_names;
};

// Both observers hold the states weakly; the first answers for ThemeState, the second for
// SyntaxThemeState. A missing syntax manager is fatal when the code theme changes.
std::array<zazi::Subscription, 2> observe_theme_settings(zazi::App& app, const zazi::Entity<ThemeState>& theme,
                                                         const zazi::Entity<SyntaxThemeState>& syntax,
                                                         ThemeSettingsWriter writer);

}  // namespace tovana_ui
