#include "ai/api/message_role.h"

namespace ai {

std::string_view message_role_as_str(MessageRole role) noexcept {
  return role == MessageRole::User ? "User" : "Assistant";
}

tl::expected<MessageRole, ParseError> parse_message_role(std::string_view text) noexcept {
  if (text == "User") return MessageRole::User;
  if (text == "Assistant") return MessageRole::Assistant;
  return tl::unexpected(ParseError{});
}

}  // namespace ai
