#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

std::string_view message_role_text(MessageRole role) { return role == MessageRole::Assistant ? "Assistant" : "User"; }

MessageRole parse_message_role(std::string_view text) {
  return text == "Assistant" ? MessageRole::Assistant : MessageRole::User;
}

std::string_view reasoning_effort_text(ReasoningEffort effort) {
  switch (effort) {
    case ReasoningEffort::One:
      return "ONE";
    case ReasoningEffort::Two:
      return "TWO";
    case ReasoningEffort::Three:
      return "THREE";
  }
  return "ONE";
}

std::optional<ReasoningEffort> parse_reasoning_effort(std::string_view text) {
  if (text == "ONE") return ReasoningEffort::One;
  if (text == "TWO") return ReasoningEffort::Two;
  if (text == "THREE") return ReasoningEffort::Three;
  return std::nullopt;
}

}  // namespace tovana_ai_chat::xdb
