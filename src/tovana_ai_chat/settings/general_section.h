#pragma once
// The General tab: the appearance (Light, Dark, System) and the code theme of each appearance, as
// the kit's three selects over the theme states. The section keeps no copy of a setting: each
// frame shows the states as they are, and a choice is applied and stored by their observers.
#include "headless/components/scroll_area/scroll_area.h"
#include "tovana_ui/xtheme/theme_selects.h"
#include "xstd/type_name.h"

namespace tovana_ai_chat::settings {

inline constexpr std::string_view kAppearanceText =
    "Choose whether Tovana AI Chat’s appearance should be light or dark, or follow your system’s settings.";
inline constexpr std::string_view kLightCodeThemeText = "Choose Tovana AI Chat’s code theme in light mode.";
inline constexpr std::string_view kDarkCodeThemeText = "Choose Tovana AI Chat’s code theme in dark mode.";

struct GeneralSection {
  zazi::StyleRefinement style;  // the owner's, applied last
  zazi::Entity<tovana_ui::ThemeModeSelect> theme_mode_select;
  zazi::Entity<tovana_ui::SyntaxThemeSelect> light_syntax_theme_select;
  zazi::Entity<tovana_ui::SyntaxThemeSelect> dark_syntax_theme_select;
  zazi::Entity<headless::ScrollArea> scroll_area;
  float title_bar_height = 0;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<GeneralSection>& cx);
};

// The appearance select, then the light and the dark code-theme select, then the scroll area.
zazi::Entity<GeneralSection> new_general_section(zazi::App& app, float title_bar_height,
                                                 const zazi::Entity<tovana_ui::ThemeState>& theme_state,
                                                 const zazi::Entity<tovana_ui::SyntaxThemeState>& syntax_theme_state);

// The scroll area over `content`, filling the pane.
zazi::AnyElement scrolled(const zazi::Entity<headless::ScrollArea>& area, zazi::Div content, zazi::App& app);
// A section's pane: its title bar, then the scrolled section, the owner's style last.
zazi::AnyElement section_pane(std::string_view title, float title_bar_height, const zazi::StyleRefinement& style,
                              const zazi::Entity<headless::ScrollArea>& area, zazi::Div content, zazi::App& app);

}  // namespace tovana_ai_chat::settings

XSTD_TYPE_NAME(tovana_ai_chat::settings::GeneralSection, "tovana_ai_chat::settings::general_section::GeneralSection");
