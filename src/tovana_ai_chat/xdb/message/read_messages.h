#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

inline constexpr std::int64_t kMessagesPerThread = 1000;

// The newest 1000 messages of each of the threads, oldest first (ascending id).
DbResult<std::vector<MessageRecord>> read_messages(::xdb::Connection& conn, std::span<const std::int64_t> thread_ids);
DbResult<std::vector<MessageRecord>> read_messages(::xdb::Pool& pool, std::span<const std::int64_t> thread_ids);

}  // namespace tovana_ai_chat::xdb
