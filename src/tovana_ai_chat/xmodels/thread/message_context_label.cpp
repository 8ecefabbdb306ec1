/*
 * Words a message limit and finds its place in the option list, where an absent limit comes first.
 */
#include "tovana_ai_chat/xmodels/thread/message_context_label.h"

namespace tovana_ai_chat {

std::string message_context_label(std::optional<std::int64_t> limit) {
  if (!limit) return "All previous messages";
  if (*limit == 0) return "No messages";
  if (*limit == 1) return "Last 1 message";
  return "Last " + std::to_string(*limit) + " messages";
}

std::optional<std::size_t> message_context_option_index(std::optional<std::int64_t> limit) {
  if (!limit) return 0;
  if (*limit < 0 || *limit > kMaxMessageContextOption) return std::nullopt;
  // Index 0 belongs to the absent limit, so 0 gives 1 and 10 gives 11.
  return static_cast<std::size_t>(*limit) + 1;
}

}  // namespace tovana_ai_chat
