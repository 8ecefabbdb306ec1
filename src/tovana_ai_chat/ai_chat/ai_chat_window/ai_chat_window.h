#pragma once
// The chat window: its root view (the title bar, the resizable sidebar beside the content area,
// the toasts over both), the state every view of it shares, and what it keeps in step while it is
// open (the stored bounds and sidebar width, the appearance, the update notice).
//
//   auto handle = open_ai_chat_window(app, app_state);   // the program's start-up
#include <array>
#include <vector>

#include <tl/expected.hpp>

#include "tovana_ai_chat/ai_chat/ai_chat_content/ai_chat_content.h"
#include "tovana_ai_chat/ai_chat/ai_chat_sidebar/ai_chat_sidebar.h"
#include "tovana_ai_chat/ai_chat/ai_chat_title_bar/ai_chat_title_bar.h"
#include "tovana_ui/xsyntax/syntax_theme_state.h"
#include "tovana_ui/xtheme/theme_state.h"
#include "zazi/window/window_layer.h"

namespace tovana_ai_chat {

// The appearance and code-theme states of the application's windows, made once from the stored
// settings.
struct ChatThemeStates {
  zazi::Entity<tovana_ui::ThemeState> theme_state;
  zazi::Entity<tovana_ui::SyntaxThemeState> syntax_theme_state;
};
const ChatThemeStates& chat_theme_states(zazi::App& app, const zazi::Entity<AppState>& app_state);
// What keeps the configuration and the highlighter in step with those states, for the App's life.
struct ChatThemeSettingsObservers {
  std::array<zazi::Subscription, 2> subscriptions;
};

struct AIChatWindow {
  std::vector<zazi::Subscription> subscriptions;
  zazi::Entity<AIChatTitleBar> title_bar;
  zazi::Entity<AIChatSidebar> sidebar;
  zazi::Entity<AIChatContent> content;
  zazi::Entity<AIChatWindowState> state;
  zazi::Entity<AppState> app_state;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<AIChatWindow>& cx);
};

// Builds the view inside its entity's creation (the window's root builder).
AIChatWindow ai_chat_window_new(const zazi::Entity<AppState>& app_state, zazi::Window& window, zazi::Context<AIChatWindow>& cx);

// The kit's set-up must have run (kit_init). Opens the window at the stored bounds (else the
// first-window bounds) with the kit window root over AIChatWindow; shows the toasts of the App as
// kit toasts.
tl::expected<zazi::AnyWindowHandle, zazi::Error> open_ai_chat_window(zazi::App& app, const zazi::Entity<AppState>& app_state);

// The window's root view in an open chat window.
std::optional<zazi::Entity<AIChatWindow>> ai_chat_window_view(zazi::App& app, zazi::AnyWindowHandle handle);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::ChatThemeSettingsObservers, "tovana_ai_chat::ai_chat::ai_chat_window::ChatThemeSettingsObservers");
XSTD_TYPE_NAME(tovana_ai_chat::ChatThemeStates, "tovana_ai_chat::ai_chat::ai_chat_window::ChatThemeStates");
XSTD_TYPE_NAME(tovana_ai_chat::AIChatWindow, "tovana_ai_chat::ai_chat::ai_chat_window::ai_chat_window::AIChatWindow");
