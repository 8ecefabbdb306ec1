#pragma once
#include <cstdint>
#include <optional>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

inline constexpr std::int64_t kMaxThreads = 3;

// Adds a thread to an existing conversation unless it already has `max_threads`: the count and the
// insert run in one BEGIN IMMEDIATE transaction, so two additions at the same moment cannot both
// pass the limit. Returns the new id, or nothing when the limit was reached.
DbResult<std::optional<std::int64_t>> add_thread(::xdb::Pool& pool, std::int64_t conversation_id,
                                                 const ThreadSettings& settings,
                                                 std::int64_t max_threads = kMaxThreads);

}  // namespace tovana_ai_chat::xdb
