#pragma once
#include <cstdint>

#include "tovana_ai_chat/xdb/query.h"

namespace tovana_ai_chat::xdb {

// Removes a prompt, a built-in one like any other; an unknown id changes nothing and is no error.
DbResult<void> delete_prompt(::xdb::Connection& conn, std::int64_t prompt_id);

}  // namespace tovana_ai_chat::xdb
