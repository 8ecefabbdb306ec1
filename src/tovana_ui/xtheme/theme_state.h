#pragma once
// ThemeState: the appearance setting (Light, Dark, System), the appearance the windows last
// reported, and the one in effect. change_theme_mode applies it: the radix colours of the kit theme
// and of the radix global are rebuilt for the appearance in effect, both shadcn themes follow it,
// and every window draws a new frame.
//
// Who drives it: the appearance select and the title-bar toggle (both notify, so the setting is
// written back), and the windows' appearance observers (no notify: a desktop change never rewrites
// the setting). At start-up theme_state_start applies the stored setting once against the
// appearance the window layer already has from the desktop, so the first frame is right.
#include <optional>
#include <string_view>

#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/window/window.h"
#include "zizurez/appearance.h"

namespace tovana_ui {

// Light or Dark; its debug text is "Light" or "Dark".
using ThemeMode = zizurez::Appearance;
// Light, Dark, System; written "LIGHT", "DARK", "SYSTEM" in the configuration.
using AppThemeMode = zizurez::ThemeMode;

inline constexpr std::string_view kThemeStateTarget = "tovana_ui::xtheme::theme_state";

struct ThemeState {
  ThemeMode window_appearance = ThemeMode::Light;
  ThemeMode theme_mode = ThemeMode::Light;
  AppThemeMode app_theme_mode = AppThemeMode::System;
};

zazi::Entity<ThemeState> new_theme_state(zazi::App& app);

inline ThemeMode theme_mode(const ThemeState& s) { return s.theme_mode; }
inline AppThemeMode app_theme_mode(const ThemeState& s) { return s.app_theme_mode; }
// Stores the setting and nothing else.
inline void set_app_theme_mode(ThemeState& s, AppThemeMode mode) { s.app_theme_mode = mode; }

// Dark for a window that reports a dark appearance, Light otherwise.
ThemeMode theme_mode_of(zazi::WindowAppearance appearance);

// Resolves theme_mode (the setting, or the window's appearance under System), rebuilds both
// themes' colours for it and refreshes every window after the current update.
void change_theme_mode(ThemeState& state, zazi::App& app);

// The appearance select's choice: stores it, applies it, notifies.
void select_app_theme_mode(const zazi::Entity<ThemeState>& state, AppThemeMode mode, zazi::App& app);
// The light/dark toggle: Light ↔ Dark; under System the opposite of the window's appearance. The
// setting is explicit afterwards. Applies and notifies.
void change_binary_app_theme_mode(const zazi::Entity<ThemeState>& state, zazi::App& app);
// A window's report: stores it and applies it without notifying; answers the mode in effect.
ThemeMode set_window_appearance(const zazi::Entity<ThemeState>& state, ThemeMode appearance, zazi::App& app);
ThemeMode set_window_appearance(const zazi::Entity<ThemeState>& state, const zazi::Window& window, zazi::App& app);

// Start-up: the stored setting (when the configuration had one) and the appearance the window
// layer has from the desktop, applied once without notifying.
void theme_state_start(const zazi::Entity<ThemeState>& state, std::optional<AppThemeMode> stored, zazi::App& app);

// A window's appearance observer: each report goes through set_window_appearance, then `after`
// (given the mode in effect; the chat window moves the code theme there) and a redraw of the
// window. Holds the state weakly and stays for the window's life.
zazi::Subscription observe_window_appearance(zazi::Window& window, const zazi::Entity<ThemeState>& state,
                                             std::function<void(ThemeMode, zazi::App&)> after = {});

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::ThemeState, "tovana_ui::xtheme::theme_state::ThemeState");
