#pragma once
// The two views of a message in a thread column, rebuilt every frame from a snapshot of the
// message: the user's bubble at the column's right edge (its actions shown while the pointer is over
// it) and the assistant's reply across the column (dots while it is awaited, actions always). Both
// show the message's markdown through the rich-text view the column keeps for the message.
#include <cstdint>
#include <optional>

#include "ai/provider/provider.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ui/components/rich_text.h"

namespace tovana_ai_chat {

struct MessageSnapshot {
  std::optional<ai::Content> content;
  std::int64_t id = 0;
  std::int64_t thread_id = 0;
  ai::MessageRole role = ai::MessageRole::User;
  bool is_pinned = false;
  AsyncStatus async_status = AsyncStatus::Ready;
};
MessageSnapshot message_snapshot(const Message& message);

struct MessageViewParts {
  MessageSnapshot message;
  zazi::StyleRefinement style;
  zazi::Entity<tovana_ui::RichText> rich_text;
  zazi::Entity<AIChatWindowState> ai_chat_window_state;
  zazi::Entity<ai::Provider> provider;
};

struct UserMessage : MessageViewParts {
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};
struct AssistantMessage : MessageViewParts {
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

// The rich-text view a thread column keeps for a message, made showing the message's markdown (and
// selectable, as after the first setting that changed its text): the row that first shows it then
// changes no entity while the frame is drawn, which would cost a second frame.
zazi::Entity<tovana_ui::RichText> new_message_rich_text(zazi::App& app, const MessageSnapshot& message);

// Shows the message's markdown in its view (nothing changes when it shows it already).
void show_message_markdown(zazi::App& app, const zazi::Entity<tovana_ui::RichText>& view, const MessageSnapshot& message);

// The row of a message's actions: Copy, Bookmark, Edit, Speak (with a markdown only), Delete.
zazi::Div actions_section(std::int64_t thread_id, std::int64_t message_id, bool is_pinned,
                          const std::optional<xstd::SharedString>& markdown, const zazi::App& app,
                          const zazi::Entity<AIChatWindowState>& state, const zazi::Entity<ai::Provider>& provider);

// The markdown written to the clipboard as one text entry; nothing without a markdown.
void copy_markdown_to_clipboard(zazi::App& app, const std::optional<xstd::SharedString>& markdown);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::UserMessage, "tovana_ai_chat::ai_chat::messages_section::user_message::UserMessage");
XSTD_TYPE_NAME(tovana_ai_chat::AssistantMessage,
               "tovana_ai_chat::ai_chat::messages_section::assistant_message::AssistantMessage");
