#pragma once
#include <vector>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// The first 1000 prompts in ascending id order: the built-in ones, then the user's.
DbResult<std::vector<PromptRecord>> read_prompts(::xdb::Connection& conn);
DbResult<std::vector<PromptRecord>> read_prompts(::xdb::Pool& pool);

}  // namespace tovana_ai_chat::xdb
