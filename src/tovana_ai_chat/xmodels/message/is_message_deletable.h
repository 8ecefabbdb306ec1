#pragma once
// Whether a message's Delete may remove it.
#include "tovana_ai_chat/xmodels/message/message.h"

namespace tovana_ai_chat {

// Every message with content; one without content unless it is a reply still awaited (its stream
// would write into it).
bool is_message_deletable(const Message& message);

}  // namespace tovana_ai_chat
