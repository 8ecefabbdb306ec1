#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// Writes the reasoning level as "ONE", "TWO" or "THREE", or NULL for none.
DbResult<void> update_thread_reasoning_effort(::xdb::Connection& conn, std::int64_t thread_id, std::optional<ai::ReasoningEffort> effort);

}  // namespace tovana_ai_chat::xdb
