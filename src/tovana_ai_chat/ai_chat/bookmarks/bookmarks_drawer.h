#pragma once
// The drawer "Bookmarked messages": one row per bookmarked message of any conversation (its
// markdown as plain text, three lines at most, with Copy and "Delete bookmark").
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ui/components/dialog.h"

namespace tovana_ai_chat {

zazi::Entity<tovana_ui::DrawerContent> open_bookmarks_drawer(zazi::App& app, const zazi::Entity<AIChatWindowState>& state);
zazi::Div message_bookmark(const Message& message, const zazi::App& app, const zazi::Entity<AIChatWindowState>& state);

}  // namespace tovana_ai_chat
