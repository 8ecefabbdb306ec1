#pragma once
// Who wrote a stored chat message; kept in the store as "User" or "Assistant".
#include <cstdint>
#include <string_view>

#include <tl/expected.hpp>

#include "ai/parse_error.h"

namespace ai {

enum class MessageRole : std::uint8_t { User, Assistant };

std::string_view message_role_as_str(MessageRole role) noexcept;
// Exact, case-sensitive: only "User" and "Assistant".
tl::expected<MessageRole, ParseError> parse_message_role(std::string_view text) noexcept;

}  // namespace ai
