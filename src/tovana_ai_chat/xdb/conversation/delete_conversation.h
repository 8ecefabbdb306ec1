#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"

namespace tovana_ai_chat::xdb {

// Deletes a conversation; its threads and their messages go with it (cascade).
DbResult<void> delete_conversation(::xdb::Connection& conn, std::int64_t conversation_id);

}  // namespace tovana_ai_chat::xdb
