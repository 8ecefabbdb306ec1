#pragma once
// The settings' appearance select (Light, Dark, System) and the two code-theme selects (the light
// and the dark appearance's code theme). Each is a kit select in a popper root whose popup is
// filled anew at every opening; a choice changes ThemeState or SyntaxThemeState and notifies it,
// and the application's observers store it.
#include "tovana_ui/components/select.h"
#include "tovana_ui/xsyntax/syntax_theme_state.h"
#include "tovana_ui/xtheme/theme_state.h"

namespace tovana_ui {

struct ThemeModeSelect {
  zazi::Entity<ThemeState> theme_state;
  zazi::AnyElement render(zazi::Window& window, zazi::Context<ThemeModeSelect>& cx);
};

struct SyntaxThemeSelect {
  zazi::Entity<SyntaxThemeState> syntax_theme_state;
  ThemeMode mode = ThemeMode::Light;  // the slot it edits
  zazi::AnyElement render(zazi::Window& window, zazi::Context<SyntaxThemeSelect>& cx);
};

zazi::Entity<ThemeModeSelect> new_theme_mode_select(zazi::App& app, zazi::Entity<ThemeState> state);
zazi::Entity<SyntaxThemeSelect> new_syntax_theme_select(zazi::App& app, zazi::Entity<SyntaxThemeState> state,
                                                        ThemeMode mode);

// The popups, as the selects' content builders make them: the appearance's three modes with the
// setting chosen; every code theme of the list in list order with the slot's theme chosen (none
// when its name is not in the list).
zazi::Entity<KitSelectContent> theme_mode_select_content(zazi::App& app, const zazi::WeakEntity<ThemeState>& state);
zazi::Entity<KitSelectContent> syntax_theme_select_content(zazi::App& app, std::optional<std::size_t> selected,
                                                           const zazi::WeakEntity<SyntaxThemeState>& state,
                                                           ThemeMode mode);

// A code theme chosen by name: a name not in the list changes nothing; otherwise the slot takes it
// and the state is notified.
void choose_syntax_theme(const zazi::Entity<SyntaxThemeState>& state, ThemeMode mode, std::string_view name,
                         zazi::App& app);

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::ThemeModeSelect, "tovana_ui::xtheme::theme_mode_select::ThemeModeSelect");
XSTD_TYPE_NAME(tovana_ui::SyntaxThemeSelect, "tovana_ui::xsyntax::syntax_theme_select::SyntaxThemeSelect");
