#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// Deletes a thread; its messages go with it (cascade).
DbResult<void> delete_thread(::xdb::Connection& conn, std::int64_t thread_id);

}  // namespace tovana_ai_chat::xdb
