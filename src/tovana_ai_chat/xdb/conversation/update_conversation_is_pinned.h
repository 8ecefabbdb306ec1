#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"

namespace tovana_ai_chat::xdb {

// Stars (TRUE) or unstars (NULL, never FALSE) a conversation.
DbResult<void> update_conversation_is_pinned(::xdb::Connection& conn, std::int64_t conversation_id, bool is_pinned);

}  // namespace tovana_ai_chat::xdb
