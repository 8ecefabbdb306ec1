#pragma once
// The plain records that store rows become. They hold no entities: the conversation engine turns
// them into its models on the main thread. A thread's settings are the models' own value type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xmodels/thread/thread_settings.h"

namespace tovana_ai_chat::xdb {

// Stored as "User" and "Assistant".
enum class MessageRole { User, Assistant };

std::string_view message_role_text(MessageRole role);
MessageRole parse_message_role(std::string_view text);  // anything but "Assistant" is User

struct ConversationPreviewRecord {
  std::int64_t id = 0;
  std::optional<std::string> name;  // already made single-line and short
  std::optional<std::string> provider_id;
  std::optional<bool> is_pinned;
  std::optional<bool> is_temporary;
  friend bool operator==(const ConversationPreviewRecord&, const ConversationPreviewRecord&) = default;
};

struct PromptRecord {
  std::int64_t id = 0;
  std::string name;
  std::string content;
  friend bool operator==(const PromptRecord&, const PromptRecord&) = default;
};

struct MessageRecord {
  std::int64_t id = 0;
  std::int64_t thread_id = 0;
  MessageRole role = MessageRole::User;
  // The stored JSON text of the message's content; absent for NULL (a reply not yet begun) or an
  // unreadable value.
  std::optional<std::string> content;
  std::optional<bool> is_pinned;
  friend bool operator==(const MessageRecord&, const MessageRecord&) = default;
};

struct ThreadRecord {
  std::int64_t id = 0;
  std::int64_t conversation_id = 0;
  ThreadSettings settings;
  friend bool operator==(const ThreadRecord&, const ThreadRecord&) = default;
};

}  // namespace tovana_ai_chat::xdb
