/*
 * Maps roles to their stored words and back; matching is exact, so "assistant" in lower case reads
 * as User.
 */
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

std::string_view message_role_text(MessageRole role) { return role == MessageRole::Assistant ? "Assistant" : "User"; }

MessageRole parse_message_role(std::string_view text) {
  return text == "Assistant" ? MessageRole::Assistant : MessageRole::User;
}

}  // namespace tovana_ai_chat::xdb
