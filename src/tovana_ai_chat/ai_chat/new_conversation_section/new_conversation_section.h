#pragma once
// The page of a conversation not yet created: a serif heading over the composer card that stands
// in the middle of the content area. The composer edits the window state's message being composed
// and the settings of the thread-to-be; its Send (the button or "enter") starts the conversation.
#include <vector>

#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace tovana_ai_chat {

struct NewConversationInputSection {
  zazi::StyleRefinement style;  // set by the page before each draw
  std::vector<zazi::Subscription> subscriptions;
  zazi::Entity<tovana_ui::TextArea> message_text_area;
  zazi::Entity<AIChatWindowState> state;
  zazi::Entity<AppState> app_state;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<NewConversationInputSection>& cx);
};

struct NewConversationSection {
  zazi::StyleRefinement style;
  zazi::Entity<NewConversationInputSection> new_conversation_input_section;
  zazi::Entity<AIChatWindowState> state;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<NewConversationSection>& cx);
};

// The window state must hold its text area.
zazi::Entity<NewConversationInputSection> create_new_conversation_input_section(zazi::App& app,
                                                                                const zazi::Entity<AIChatWindowState>& state,
                                                                                const zazi::Entity<AppState>& app_state);
zazi::Entity<NewConversationSection> create_new_conversation_section(zazi::App& app,
                                                                     const zazi::Entity<AIChatWindowState>& state,
                                                                     const zazi::Entity<AppState>& app_state);

// The composer's Send, from the button or "enter": starts the conversation (one creation at a
// time) and then puts the focus back into the text area. An "enter" that ends an input method's
// composition is the composition's, not a Send.
void new_conversation_send(zazi::Window& window, zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                           const zazi::Entity<AppState>& app_state, bool from_enter);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::NewConversationInputSection,
               "tovana_ai_chat::ai_chat::new_conversation_input_section::new_conversation_input_section::"
               "NewConversationInputSection");
XSTD_TYPE_NAME(tovana_ai_chat::NewConversationSection,
               "tovana_ai_chat::ai_chat::new_conversation_section::new_conversation_section::NewConversationSection");
