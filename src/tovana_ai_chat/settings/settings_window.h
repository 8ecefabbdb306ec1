#pragma once
// The settings window: a fixed 250 px sidebar with one button per tab and the program's version,
// beside the selected tab's section (General, AI Providers, Prompts). At most one exists: its
// handle is kept in AppState from its construction until it closes, and open_settings_window
// brings it forward instead of opening another.
//
//   open_settings_window(app_state, themes, app);   // "Settings", "Open Settings"
#include <memory>
#include <string>
#include <vector>

#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/settings/ai_providers_section.h"
#include "tovana_ai_chat/settings/general_section.h"
#include "tovana_ai_chat/settings/prompts_section.h"
#include "tovana_ai_chat/settings/settings_layout.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ui/components/settings_entry.h"
#include "xstd/type_name.h"

namespace tovana_ai_chat::settings {

using tovana_ui::SettingsContentTab;

// The two kit states the General section edits (the start-up owns them).
struct SettingsThemes {
  zazi::Entity<tovana_ui::ThemeState> theme_state;
  zazi::Entity<tovana_ui::SyntaxThemeState> syntax_theme_state;
};

struct SettingsWindowState {
  zazi::Entity<SettingsContentTab> content_tab;
  // The window's failures ("Unable to save the API key", ...), shown in its corner.
  zazi::Entity<Toaster> toaster;
  float title_bar_height = kTitleBarHeight;
};

struct SettingsSidebar {
  xstd::SharedString version;
  std::vector<SettingsContentTab> tabs;
  zazi::Entity<SettingsContentTab> content_tab;
  float title_bar_height = kTitleBarHeight;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<SettingsSidebar>& cx);
};

struct SettingsContent {
  zazi::Entity<GeneralSection> general_section;
  zazi::Entity<AIProvidersSection> ai_providers_section;
  zazi::Entity<PromptsSection> prompts_section;
  zazi::Entity<SettingsContentTab> content_tab;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<SettingsContent>& cx);
};

struct SettingsWindow {
  std::vector<zazi::Subscription> subscriptions;
  zazi::Entity<SettingsSidebar> sidebar;
  zazi::Entity<SettingsContent> content;
  // The window's toasts: each one shown goes to the toaster's kit toasts in the top-right corner,
  // there until its close button is pressed.
  zazi::Entity<Toaster> toaster;

  // Stores the window's handle in AppState, builds the state, sidebar and sections, and observes
  // the window's appearance and the closing of windows (only its own clears the handle).
  static SettingsWindow create(const zazi::Entity<AppState>& app_state, const SettingsThemes& themes,
                               zazi::Window& window, zazi::Context<SettingsWindow>& cx);
  zazi::AnyElement render(zazi::Window& window, zazi::Context<SettingsWindow>& cx);
};

// What the kit's settings entry needs of the application: the handle in AppState and a root
// building a SettingsWindow.
tovana_ui::SettingsWindowEntry settings_window_entry(const zazi::Entity<AppState>& app_state, SettingsThemes themes);

// The chat window's "Settings" and "Open Settings".
void open_settings_window(const zazi::Entity<AppState>& app_state, const SettingsThemes& themes, zazi::App& app);

}  // namespace tovana_ai_chat::settings

XSTD_TYPE_NAME(tovana_ai_chat::settings::SettingsSidebar, "tovana_ui::xsettings::settings_sidebar::SettingsSidebar");
XSTD_TYPE_NAME(tovana_ai_chat::settings::SettingsContent, "tovana_ai_chat::settings::settings_content::SettingsContent");
XSTD_TYPE_NAME(tovana_ai_chat::settings::SettingsWindow, "tovana_ai_chat::settings::settings_window::SettingsWindow");
