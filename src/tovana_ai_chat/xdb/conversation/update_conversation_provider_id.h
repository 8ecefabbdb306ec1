#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"

namespace tovana_ai_chat::xdb {

// Sets the provider a conversation is bound to.
DbResult<void> update_conversation_provider_id(::xdb::Connection& conn, std::int64_t conversation_id, std::string_view provider_id);

}  // namespace tovana_ai_chat::xdb
