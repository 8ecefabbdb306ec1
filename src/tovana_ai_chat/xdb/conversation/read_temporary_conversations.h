#pragma once
#include <cstdint>
#include <vector>

#include "tovana_ai_chat/xdb/query.h"

namespace tovana_ai_chat::xdb {

// The ids of the (at most 1000 newest) temporary conversations, newest first.
DbResult<std::vector<std::int64_t>> read_temporary_conversations(::xdb::Connection& conn);
DbResult<std::vector<std::int64_t>> read_temporary_conversations(::xdb::Pool& pool);

}  // namespace tovana_ai_chat::xdb
