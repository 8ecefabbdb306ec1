#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// Deletes one message.
DbResult<void> delete_message(::xdb::Connection& conn, std::int64_t message_id);

}  // namespace tovana_ai_chat::xdb
