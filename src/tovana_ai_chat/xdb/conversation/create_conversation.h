#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "tovana_ai_chat/xdb/query.h"

namespace tovana_ai_chat::xdb {

// Inserts a conversation and returns its id; is_temporary is written TRUE or NULL.
DbResult<std::int64_t> create_conversation(::xdb::Connection& conn, const std::optional<std::string>& provider_id,
                                           bool is_temporary);

}  // namespace tovana_ai_chat::xdb
