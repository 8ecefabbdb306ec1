#pragma once
#include <cstdint>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"

namespace tovana_ai_chat::xdb {

// Replaces a prompt's name and content; an unknown id changes nothing and is no error.
DbResult<void> update_prompt(::xdb::Connection& conn, std::int64_t prompt_id, std::string_view name,
                             std::string_view content);

}  // namespace tovana_ai_chat::xdb
