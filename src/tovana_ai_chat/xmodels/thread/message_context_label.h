#pragma once
// The message context limit's texts and its place in the option list ("All previous messages",
// then 0 to 10).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tovana_ai_chat {

inline constexpr std::int64_t kMaxMessageContextOption = 10;

// "All previous messages", "No messages", "Last 1 message", "Last <n> messages".
std::string message_context_label(std::optional<std::int64_t> limit);

// 0 when absent, n + 1 for 0 to 10, none for a limit the list does not offer.
std::optional<std::size_t> message_context_option_index(std::optional<std::int64_t> limit);

}  // namespace tovana_ai_chat
