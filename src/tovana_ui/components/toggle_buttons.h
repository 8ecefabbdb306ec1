#pragma once
// The ready-made buttons of the windows' bars: the sidebar toggle and the light/dark toggle of the
// chat title bar, the composers' round send button and the settings window's tab buttons. Each is
// built for one render.
#include <cstdint>
#include <optional>
#include <string_view>

#include "tovana_ui/components/button.h"
#include "tovana_ui/components/sidebar.h"
#include "tovana_ui/xtheme/theme_state.h"
#include "xstd/shared_string.h"

namespace tovana_ui {

// The button's tooltip: a new tooltip view of `text` at each showing (replacing one set before).
Button button_with_tooltip_text(Button button, xstd::SharedString text);

// "Sidebar": LayoutSidebar, size 3, gray, ghost, tooltip "Toggle sidebar"; a click plays the
// animator's next step and goes no further.
Button sidebar_toggle_button(const zazi::Entity<SidebarAnimator>& animator);

// ("ThemeMode", the appearance in effect): Sun while it is light, Moon while dark; tooltip "Dark
// mode" or "Light mode" (what a click switches to); a click stores the opposite explicit mode.
Button theme_mode_toggle_button(const zazi::App& app, const zazi::Entity<ThemeState>& state);
tabler_icons::TablerIcon theme_toggle_icon(const ThemeState& state);
xstd::SharedString theme_toggle_tooltip(const ThemeState& state);

// "Send": ArrowNarrowUp, size 2, fully round, the accent; the caller adds tooltip, state and click.
Button send_button();

}  // namespace tovana_ui

