#pragma once
// The pieces every settings section is built from: the section's content pane, its title bar (the
// window's own caption buttons at the right end), the scrolled section column and its subsections
// with their name and bordered description. Each reads the kit theme when it is built, so a change
// of appearance shows at the next frame.
//
//   setting_content(app).child(settings_title_bar("General", height)).child(scroll_area)
//   section(theme).child(subsection(theme).child(subsection_name(theme).child("Appearance")) ...)
#include "tovana_ui/xtheme/theme.h"
#include "xstd/shared_string.h"
#include "zazi/elements/div.h"

namespace tovana_ai_chat::settings {

inline constexpr float kTitleBarHeight = 48.0f;

// The kit theme's space step n (1 to 9: 4, 8, 12, 16, 24, 32, 40, 48, 64 px in the normal scale).
float space_step(const tovana_ui::Theme& theme, std::size_t n);
// The kit theme's gray step n (1 to 12).
zazi::Hsla gray_step(const tovana_ui::Theme& theme, std::size_t n);

zazi::Div section(const tovana_ui::Theme& theme);
zazi::Div subsection(const tovana_ui::Theme& theme);
zazi::Div subsection_name(const tovana_ui::Theme& theme);
zazi::Div subsection_description(const tovana_ui::Theme& theme);
zazi::Div subsection_description_text();
// A section's pane: a column filling the window's height beside the sidebar, on gray step 1.
zazi::Div setting_content(const tovana_ui::Theme& theme);

// The window's title bar over a section: the title, then the caption buttons.
zazi::AnyElement settings_title_bar(xstd::SharedString title, float height, const tovana_ui::Theme& theme);

}  // namespace tovana_ai_chat::settings
