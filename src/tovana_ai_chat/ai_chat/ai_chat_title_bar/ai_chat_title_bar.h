#pragma once
// The chat window's title bar: the sidebar toggle, "New conversation" and the product name at the
// left; the thread buttons of the page shown, the bookmarks, the light/dark toggle and "Settings"
// at the right; the window's caption buttons at the end.
#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ui/xtheme/theme_state.h"

namespace tovana_ai_chat {

struct AIChatTitleBar {
  zazi::Entity<AIChatWindowState> state;
  zazi::Entity<AppState> app_state;
  zazi::Entity<tovana_ui::ThemeState> theme_state;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<AIChatTitleBar>& cx);
};

// The provider and model of the first enabled entry of the list, else none.
std::pair<std::optional<xstd::SharedString>, std::optional<xstd::SharedString>> first_enabled_model(
    const zazi::App& app, const zazi::VecEntity<ai::ProviderModelItem>& models);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::AIChatTitleBar, "tovana_ai_chat::ai_chat::ai_chat_title_bar::ai_chat_title_bar::AIChatTitleBar");
