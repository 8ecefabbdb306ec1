#pragma once
#include <cstdint>

#include "tovana_ai_chat/xdb/query.h"

namespace tovana_ai_chat::xdb {

// The number of threads of a conversation (0 for an unknown id).
DbResult<std::int64_t> count_threads(::xdb::Connection& conn, std::int64_t conversation_id);

}  // namespace tovana_ai_chat::xdb
