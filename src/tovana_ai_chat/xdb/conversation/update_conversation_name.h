#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"

namespace tovana_ai_chat::xdb {

// Sets the name (title) of a conversation; an unknown id changes nothing.
DbResult<void> update_conversation_name(::xdb::Connection& conn, std::int64_t conversation_id, std::string_view name);

}  // namespace tovana_ai_chat::xdb
