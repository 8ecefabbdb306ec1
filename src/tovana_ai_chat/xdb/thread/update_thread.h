#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// Writes a thread's settings as a whole (absent values as NULL); the reasoning level is left as it is.
DbResult<void> update_thread(::xdb::Connection& conn, std::int64_t thread_id, const ThreadSettings& s);

}  // namespace tovana_ai_chat::xdb
