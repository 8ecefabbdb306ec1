/*
 * Builds the appearance select and the code-theme selects over their states. Rendering reads the
 * state for the trigger's text and passes a weak handle to a content builder, which fills the
 * popup's items. A click upgrades that handle again and goes through select_app_theme_mode or
 * choose_syntax_theme, which change the state and notify.
 */
#include "tovana_ui/xtheme/theme_selects.h"

#include <array>
#include <string>

#include "headless/components/popper/popper_root.h"
#include "tovana_ui/components/select_builders.h"
#include "xlog/log.h"
#include "zazi/elements/component.h"

namespace tovana_ui {
namespace {

// The order here is the order of the items, and the index chosen in the popup refers to it: System
// is 2.
constexpr std::array<AppThemeMode, 3> kModes = {AppThemeMode::Light, AppThemeMode::Dark, AppThemeMode::System};

xstd::SharedString display_text(AppThemeMode mode) { return xstd::SharedString::from_static(zizurez::display_name(mode)); }

}  // namespace

zazi::Entity<ThemeModeSelect> new_theme_mode_select(zazi::App& app, zazi::Entity<ThemeState> state) {
  return app.new_entity<ThemeModeSelect>([&](zazi::Context<ThemeModeSelect>&) { return ThemeModeSelect{std::move(state)}; });
}

zazi::Entity<SyntaxThemeSelect> new_syntax_theme_select(zazi::App& app, zazi::Entity<SyntaxThemeState> state,
                                                        ThemeMode mode) {
  return app.new_entity<SyntaxThemeSelect>(
      [&](zazi::Context<SyntaxThemeSelect>&) { return SyntaxThemeSelect{std::move(state), mode}; });
}

zazi::Entity<KitSelectContent> theme_mode_select_content(zazi::App& app, const zazi::WeakEntity<ThemeState>& state) {
  const auto held = state.upgrade();
  // With the state gone the popup still opens, with System marked as chosen.
  const AppThemeMode current = held ? held->read(app).app_theme_mode : AppThemeMode::System;
  std::optional<std::size_t> selected;
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    if (kModes[i] == current) {
      selected = i;
      break;
    }
  }
  const std::function<void(AppThemeMode, zazi::Window&, zazi::App&)> choose = [state](AppThemeMode mode, zazi::Window&,
                                                                                     zazi::App& a) {
    // The popup does not keep the state alive; a choice made after the state is gone does nothing.
    if (auto s = state.upgrade()) select_app_theme_mode(*s, mode, a);
  };
  return new_filled_select(app, [&](KitSelectContent& select) {
    select_content_set_kit_look(select, selected);
    for (AppThemeMode mode : kModes) {
      // The item's id is the mode's enum value, not its position in kModes.
      select_content_push_item(select, select_value_item<AppThemeMode>(zazi::ElementId(static_cast<std::uint64_t>(mode)),
                                                                       display_text(mode), mode, choose));
    }
  });
}

zazi::AnyElement ThemeModeSelect::render(zazi::Window&, zazi::Context<ThemeModeSelect>& cx) {
  // The trigger shows the setting, not the mode in effect: under System on a dark desktop it reads
  // as System.
  const AppThemeMode current = theme_state.read(cx).app_theme_mode;
  return select_popper_root("ThemeModeSelect", select_trigger_new("SelectTrigger", display_text(current)),
                     [weak = theme_state.downgrade()](zazi::App& app) { return theme_mode_select_content(app, weak); });
}

void choose_syntax_theme(const zazi::Entity<SyntaxThemeState>& state, ThemeMode mode, std::string_view name,
                         zazi::App& app) {
  const SyntaxThemeState& read = state.read(app);
  // Looked up before the update begins, so an unknown name returns without a notification. The
  // index stays valid below because nothing changes the list in between.
  const std::optional<std::size_t> ix = syntax_theme_position(read, name);
  if (!ix) return;
  app.update_entity(state, [&](SyntaxThemeState& s, zazi::Context<SyntaxThemeState>& cx) {
    const syntax::SyntaxTheme& theme = s.themes[*ix];
    XLOG_DEBUG("tovana_ui::xsyntax::syntax_theme_select::select_item",
               "theme_mode=" + std::string(zizurez::debug_name(mode)) + ", syntax_theme.name=" + std::string(theme.name.view()));
    // The slot gets a copy of its own, independent of the list entry it came from.
    syntax_theme_state_set_theme(s, mode, syntax::SyntaxTheme(theme));
    cx.notify();
  });
}

zazi::Entity<KitSelectContent> syntax_theme_select_content(zazi::App& app, std::optional<std::size_t> selected,
                                                           const zazi::WeakEntity<SyntaxThemeState>& state,
                                                           ThemeMode mode) {
  // The strong handle is held until the function returns, so the list read below stays alive while
  // the items are made.
  const auto held = state.upgrade();
  return new_filled_select(app, [&](KitSelectContent& select) {
    select_content_set_kit_look(select, selected);
    // With the state gone the popup has the kit look but no items.
    if (!held) return;
    const std::vector<syntax::SyntaxTheme>& themes = held->read(app).themes;
    for (std::size_t i = 0; i < themes.size(); ++i) {
      // The id is the list position, so it is unique even where two themes share a name. The click
      // carries the name instead and looks it up again, so it still finds its theme if the list
      // has been reordered since the popup was filled.
      SelectItem item = select_item_label(select_item_with_id(static_cast<std::uint64_t>(i)), themes[i].name);
      select_content_push_item(select, select_item_on_click(std::move(item), [state, mode, name = themes[i].name](
                                                                                 zazi::Window&, zazi::App& a) {
                                 if (auto s = state.upgrade()) choose_syntax_theme(*s, mode, name, a);
                               }));
    }
  });
}

zazi::AnyElement SyntaxThemeSelect::render(zazi::Window&, zazi::Context<SyntaxThemeSelect>& cx) {
  const SyntaxThemeState& s = syntax_theme_state.read(cx);
  const syntax::SyntaxTheme& current = syntax_theme_for(s, mode);
  // A slot theme that is not in the list still names the trigger, while the popup marks nothing as
  // chosen.
  const std::optional<std::size_t> position = syntax_theme_position(s, current.name);
  return select_popper_root("SyntaxThemeSelect", select_trigger_new("Trigger", current.name),
                     [position, weak = syntax_theme_state.downgrade(), mode = mode](zazi::App& app) {
                       // The position dates from this render, whereas the items are read from the
                       // state when the builder runs.
                       return syntax_theme_select_content(app, position, weak, mode);
                     });
}

}  // namespace tovana_ui
