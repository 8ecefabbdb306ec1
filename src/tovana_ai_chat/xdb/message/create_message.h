#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// Inserts a message of a thread; `content` is its JSON text, NULL when absent. Returns the new id.
DbResult<std::int64_t> create_message(::xdb::Connection& conn, std::int64_t thread_id, MessageRole role,
                                      const std::optional<std::string>& content);

}  // namespace tovana_ai_chat::xdb
