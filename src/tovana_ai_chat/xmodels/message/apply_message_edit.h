#pragma once
// One edited text put back into a message.
#include <cstddef>

#include "tovana_ai_chat/xmodels/message/message.h"

namespace tovana_ai_chat {

// No content becomes a plain text; a plain text is replaced; in a part list the part at the index
// takes the text when it is a text part, otherwise the text is dropped. True when it changed.
bool apply_message_edit(Message& message, std::size_t part_index, xstd::SharedString text);

}  // namespace tovana_ai_chat
