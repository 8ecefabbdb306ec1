#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// Bookmarks (TRUE) or unbookmarks (NULL, never FALSE) a message.
DbResult<void> update_message_is_pinned(::xdb::Connection& conn, std::int64_t message_id, bool is_pinned);

}  // namespace tovana_ai_chat::xdb
