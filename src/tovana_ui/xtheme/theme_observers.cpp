/*
 * Chains the two theme states through two observers. A ThemeState notification copies the mode in
 * effect into SyntaxThemeState and notifies that in turn, which brings in the second observer to
 * give the current code theme to the syntax manager.
 */
#include "tovana_ui/xtheme/theme_observers.h"

#include <memory>
#include <string>

#include "syntax/syntax_manager.h"
#include "xlog/log.h"

namespace tovana_ui {
namespace {

constexpr std::string_view kTarget = "tovana_ui::xtheme::theme_observers";

}  // namespace

std::array<zazi::Subscription, 2> observe_theme_settings(zazi::App& app, const zazi::Entity<ThemeState>& theme,
                                                         const zazi::Entity<SyntaxThemeState>& syntax,
                                                         ThemeSettingsWriter writer) {
  // Both callbacks share one writer, which lives as long as either of them.
  auto shared = std::make_shared<ThemeSettingsWriter>(std::move(writer));
  zazi::Subscription on_theme = app.observe(
      theme, [shared, weak_syntax = syntax.downgrade()](zazi::Entity<ThemeState> t, zazi::App& a) -> bool {
        // A copy, because s is still read after the update below has changed the app.
        const ThemeState s = a.read_entity(t);
        XLOG_DEBUG(kTarget, "theme_mode=" + std::string(zizurez::debug_name(s.theme_mode)));
        if (auto syntax_state = weak_syntax.upgrade()) {
          a.update_entity(*syntax_state, [&](SyntaxThemeState& st, zazi::Context<SyntaxThemeState>& cx) {
            st.theme_mode = s.theme_mode;
            // Without this the syntax manager would keep the theme of the former mode.
            cx.notify();
          });
        }
        // Either writer function may be left empty, and calling an empty std::function throws.
        if (shared->app_theme_mode) shared->app_theme_mode(s.app_theme_mode, a);
        return true;
      });
  zazi::Subscription on_syntax = app.observe(syntax, [shared](zazi::Entity<SyntaxThemeState> e, zazi::App& a) -> bool {
    const SyntaxThemeState& st = a.read_entity(e);
    const syntax::SyntaxTheme current = current_syntax_theme(st);
    const xstd::SharedString light = st.light_theme.name;
    const xstd::SharedString dark = st.dark_theme.name;
    XLOG_DEBUG(kTarget, "syntax_theme.name=" + std::string(current.name.view()));
    auto applied = syntax::set_syntax_manager_theme(a.global_mut<syntax::SyntaxManager>(), current);
    // A refused theme is only logged; the names still go to the writer.
    if (!applied) XLOG_ERROR(kTarget, "syntax theme not applied: " + applied.error());
    if (shared->syntax_theme_names) shared->syntax_theme_names(light, dark, a);
    return true;
  });
  return {std::move(on_theme), std::move(on_syntax)};
}

}  // namespace tovana_ui
