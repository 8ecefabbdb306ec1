#pragma once
#include <cstdint>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// Inserts a thread of a conversation with its settings (absent values as NULL); returns its id.
DbResult<std::int64_t> create_thread(::xdb::Connection& conn, std::int64_t conversation_id, const ThreadSettings& s);

}  // namespace tovana_ai_chat::xdb
