#pragma once
// The page of an open conversation: its thread columns (under a banner for a temporary
// conversation) and, over them, the layer that holds the conversation's composer. The columns end
// the composer's height above the page's bottom, which follows the composer's rows.
#include <array>
#include <cstddef>

#include "tovana_ai_chat/ai_chat/conversation_input_section/conversation_input_section.h"
#include "tovana_ai_chat/ai_chat/threads_section/threads_section.h"
#include "tovana_ui/xsyntax/syntax_theme_state.h"

namespace tovana_ai_chat {

struct ConversationSection {
  zazi::StyleRefinement style;
  zazi::WeakEntity<ConversationSection> self;
  zazi::Entity<ThreadsSection> threads_section;
  // The composer, over the columns; the columns end its height above the page's bottom.
  zazi::Entity<ConversationInputSection> conversation_input_section;
  zazi::Entity<AIChatWindowState> ai_chat_window_state;
  std::array<zazi::Subscription, 2> subscriptions;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<ConversationSection>& cx);
};

// rows × 26 px + 130 px, rows at least 1.
geometry::Pixels composer_height_reserve(std::size_t rows);

zazi::Entity<ConversationSection> new_conversation_section(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                           const zazi::Entity<AppState>& app_state,
                                                           const zazi::Entity<tovana_ui::SyntaxThemeState>& syntax);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::ConversationSection,
               "tovana_ai_chat::ai_chat::conversation_section::conversation_section::ConversationSection");
