#pragma once
// One chat message as the window shows it. The reply status is not stored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ai/api/content.h"
#include "ai/api/message_role.h"
#include "headless/components/async_/async_status.h"
#include "xstd/type_name.h"

namespace tovana_ai_chat {

using headless::AsyncStatus;

struct Message {
  std::int64_t id = 0;
  std::int64_t thread_id = 0;
  ai::MessageRole role = ai::MessageRole::User;
  std::optional<ai::Content> content;  // absent: a reply not begun
  std::optional<bool> is_pinned;
  AsyncStatus async_status = AsyncStatus::Ready;
};

// Appends a piece of reply text: no content becomes a text; a text grows; a parts list grows its
// last text part, or gains a new text part when the last part is no text (or there is none).
void append_text(Message& message, std::string_view text);

// true becomes false; false or absent becomes true. Returns the new value.
bool toggle_flag(std::optional<bool>& flag);

// Message { id: 1, thread_id: 2, role: User, content: Some(...), is_pinned: None, async_status: Ready }
// The content is shown in its shortened log form.
std::string debug_string(const Message& message);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::Message, "tovana_ai_chat::xmodels::message::message::Message");
