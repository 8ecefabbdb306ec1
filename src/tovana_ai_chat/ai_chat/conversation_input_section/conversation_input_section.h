#pragma once
// The composer of an open conversation: the attachment row, the window's text area and the
// actions (for a single thread its model, settings and reasoning; quick prompts and web search
// always) with Send, which sends one message to every thread. It lies over the conversation page
// and moves with the window state's ConversationInputAnimator: from the middle of the page to its
// bottom, widening, then a separator line above it.
#include <vector>

#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"

namespace tovana_ai_chat {

struct ConversationInputSection {
  zazi::StyleRefinement style;
  std::vector<zazi::Subscription> subscriptions;
  zazi::Entity<tovana_ui::TextArea> message_text_area;
  zazi::Entity<ProviderModelSelect> provider_model_select;
  zazi::VecEntity<Prompt> prompt_vec_entity;
  zazi::Entity<AIChatWindowState> ai_chat_window_state;
  zazi::Entity<AppState> app_state;
  zazi::WeakEntity<ConversationInputSection> self;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<ConversationInputSection>& cx);
};

// The window state must hold its text area (the chat window makes it).
zazi::Entity<ConversationInputSection> new_conversation_input_section(zazi::App& app,
                                                                      const zazi::Entity<AIChatWindowState>& state,
                                                                      const zazi::Entity<AppState>& app_state);

// Send from the composer: the message to every thread; once it went, the focus back in the text
// area (the Send button took it).
void conversation_input_send(zazi::Window& window, zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                             const zazi::Entity<AppState>& app_state);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::ConversationInputSection,
               "tovana_ai_chat::ai_chat::conversation_input_section::conversation_input_section::ConversationInputSection");
