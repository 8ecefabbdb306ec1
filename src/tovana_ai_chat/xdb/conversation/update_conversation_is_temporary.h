#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"

namespace tovana_ai_chat::xdb {

// Marks a conversation temporary (TRUE) or permanent (NULL, never FALSE).
DbResult<void> update_conversation_is_temporary(::xdb::Connection& conn, std::int64_t conversation_id, bool is_temporary);

}  // namespace tovana_ai_chat::xdb
