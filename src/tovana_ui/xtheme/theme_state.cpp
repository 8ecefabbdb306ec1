/*
 * Resolves the appearance setting and the windows' reports into one mode and applies it to the
 * themes. Each entry point first stores its input in ThemeState and then calls change_theme_mode,
 * which derives theme_mode from those fields and writes it to the kit theme and both family
 * globals. The select and the toggle also notify; window reports and start-up do not.
 */
#include "tovana_ui/xtheme/theme_state.h"

#include <string>

#include "radix_themes/theme.h"
#include "shadcn_ui/theme.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/log.h"
#include "zazi/platform/platform.h"

namespace tovana_ui {
namespace {

radix_themes::Appearance radix_appearance(ThemeMode mode) {
  return mode == ThemeMode::Dark ? radix_themes::Appearance::Dark : radix_themes::Appearance::Light;
}

AppThemeMode opposite(ThemeMode mode) { return mode == ThemeMode::Dark ? AppThemeMode::Light : AppThemeMode::Dark; }

}  // namespace

zazi::Entity<ThemeState> new_theme_state(zazi::App& app) {
  return app.new_entity<ThemeState>([](zazi::Context<ThemeState>&) { return ThemeState{}; });
}

ThemeMode theme_mode_of(zazi::WindowAppearance appearance) {
  return zizurez::appearance_from_window(static_cast<std::uint8_t>(appearance));
}

// Needs the kit, radix and shadcn globals, so kit_init must have run. With a dark window, System
// resolves to Dark while an explicit Light stays Light.
void change_theme_mode(ThemeState& state, zazi::App& app) {
  switch (state.app_theme_mode) {
    case AppThemeMode::Light: state.theme_mode = ThemeMode::Light; break;
    case AppThemeMode::Dark: state.theme_mode = ThemeMode::Dark; break;
    case AppThemeMode::System: state.theme_mode = state.window_appearance; break;
  }
  XLOG_DEBUG(kThemeStateTarget, std::string("change_theme_mode, theme_mode=") + std::string(zizurez::debug_name(state.theme_mode)));
  const radix_themes::Appearance appearance = radix_appearance(state.theme_mode);
  {
    Theme& kit = app.global_mut<Theme>();
    radix_themes::theme_set_appearance(kit.radix, appearance);
    // The shadcn parts follow too, or a dark window would draw its shadcn pieces light.
    shadcn_ui::shadcn_theme_set_appearance(kit.shadcn, appearance);
  }
  const Theme& kit = app.global<Theme>();
  // The kit's radix part must already have the new appearance, since the radix global is replaced
  // by a whole copy of it. Anything set on that global alone is lost here; the shadcn global is
  // changed in place instead.
  app.global_mut<radix_themes::Theme>() = kit.radix;
  shadcn_ui::shadcn_theme_set_appearance(app.global_mut<shadcn_ui::Theme>(), appearance);
  // After the update that called it: no window redraws while the state is leased.
  app.defer([](zazi::App& a) { a.refresh_windows(); });
}

void select_app_theme_mode(const zazi::Entity<ThemeState>& state, AppThemeMode mode, zazi::App& app) {
  app.update_entity(state, [mode](ThemeState& s, zazi::Context<ThemeState>& cx) {
    // The setting goes in first because change_theme_mode resolves from it.
    set_app_theme_mode(s, mode);
    change_theme_mode(s, cx);
    cx.notify();
  });
}

void change_binary_app_theme_mode(const zazi::Entity<ThemeState>& state, zazi::App& app) {
  app.update_entity(state, [](ThemeState& s, zazi::Context<ThemeState>& cx) {
    AppThemeMode next = AppThemeMode::Light;
    switch (s.app_theme_mode) {
      case AppThemeMode::Light: next = AppThemeMode::Dark; break;
      case AppThemeMode::Dark: next = AppThemeMode::Light; break;
      // Under System the mode in effect is the window's appearance, so its opposite makes the
      // toggle visible at once: a dark window gives Light, and the setting no longer follows the
      // desktop.
      case AppThemeMode::System: next = opposite(s.window_appearance); break;
    }
    XLOG_DEBUG(kThemeStateTarget,
               std::string("change_binary_app_theme_mode, app_theme_mode=") + std::string(zizurez::display_name(next)));
    set_app_theme_mode(s, next);
    change_theme_mode(s, cx);
    cx.notify();
  });
}

// The report is stored even when an explicit setting overrides it. With the setting Light and a
// report of Dark the answer is Light, but a later choice of System gives Dark without a new
// report.
ThemeMode set_window_appearance(const zazi::Entity<ThemeState>& state, ThemeMode appearance, zazi::App& app) {
  return app.update_entity(state, [appearance](ThemeState& s, zazi::Context<ThemeState>& cx) {
    s.window_appearance = appearance;
    change_theme_mode(s, cx);
    return s.theme_mode;
  });
}

ThemeMode set_window_appearance(const zazi::Entity<ThemeState>& state, const zazi::Window& window, zazi::App& app) {
  return set_window_appearance(state, theme_mode_of(window.appearance()), app);
}

void theme_state_start(const zazi::Entity<ThemeState>& state, std::optional<AppThemeMode> stored, zazi::App& app) {
  const ThemeMode desktop = theme_mode_of(app.platform()->window_appearance());
  app.update_entity(state, [stored, desktop](ThemeState& s, zazi::Context<ThemeState>& cx) {
    // With nothing stored the entity keeps the setting it has, which is System for a new one.
    if (stored) set_app_theme_mode(s, *stored);
    s.window_appearance = desktop;
    change_theme_mode(s, cx);
  });
}

zazi::Subscription observe_window_appearance(zazi::Window& window, const zazi::Entity<ThemeState>& state,
                                             std::function<void(ThemeMode, zazi::App&)> after) {
  return window.observe_appearance(
      [weak = state.downgrade(), after = std::move(after)](zazi::Window& w, zazi::App& app) -> bool {
        auto s = weak.upgrade();
        // Once the state is gone, `after` and the redraw are skipped too.
        if (!s) return false;
        const ThemeMode mode = set_window_appearance(*s, w, app);
        // No notification went out, so ThemeState's observers have not carried the new mode to the
        // code theme; `after` is the place to do that, before the window redraws.
        if (after) after(mode, app);
        w.refresh();
        return true;
      });
}

}  // namespace tovana_ui
