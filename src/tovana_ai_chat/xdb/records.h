#pragma once
// The plain records that store rows become, and the settings a thread is written with. They hold no
// entities: the conversation engine turns them into its models on the main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovana_ai_chat::xdb {

// Stored as "User" and "Assistant".
enum class MessageRole { User, Assistant };
// Stored as "ONE", "TWO" and "THREE".
enum class ReasoningEffort { One, Two, Three };

std::string_view message_role_text(MessageRole role);
MessageRole parse_message_role(std::string_view text);  // anything but "Assistant" is User
std::string_view reasoning_effort_text(ReasoningEffort effort);
std::optional<ReasoningEffort> parse_reasoning_effort(std::string_view text);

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

struct ThreadSettings {
  std::optional<std::string> provider_id;
  std::optional<std::string> model_id;
  std::optional<ReasoningEffort> reasoning_effort;
  std::optional<std::int64_t> message_context_limit;
  std::optional<std::string> system_prompt;
  std::optional<std::int64_t> output_token_limit;
  std::optional<double> temperature;
  std::optional<double> presence_penalty;
  std::optional<double> frequency_penalty;
  std::optional<double> top_p;
  std::optional<std::int64_t> top_k;
  friend bool operator==(const ThreadSettings&, const ThreadSettings&) = default;
};

struct ThreadRecord {
  std::int64_t id = 0;
  std::int64_t conversation_id = 0;
  ThreadSettings settings;
  friend bool operator==(const ThreadRecord&, const ThreadRecord&) = default;
};

}  // namespace tovana_ai_chat::xdb
