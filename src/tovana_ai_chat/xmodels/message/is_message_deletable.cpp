/*
 * Content alone permits deletion; without it, the awaiting status forbids it.
 */
#include "tovana_ai_chat/xmodels/message/is_message_deletable.h"

namespace tovana_ai_chat {

bool is_message_deletable(const Message& message) {
  return message.content.has_value() || message.async_status != AsyncStatus::Awaiting;
}

}  // namespace tovana_ai_chat
