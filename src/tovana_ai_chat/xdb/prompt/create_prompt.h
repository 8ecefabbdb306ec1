#pragma once
#include <cstdint>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"

namespace tovana_ai_chat::xdb {

// Inserts a prompt; the store assigns the id, which is the result. Empty texts are stored as they are.
DbResult<std::int64_t> create_prompt(::xdb::Connection& conn, std::string_view name, std::string_view content);

}  // namespace tovana_ai_chat::xdb
