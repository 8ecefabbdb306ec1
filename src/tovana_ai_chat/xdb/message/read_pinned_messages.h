#pragma once
#include <vector>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// The bookmarked messages (at most 1000), in creation order.
DbResult<std::vector<MessageRecord>> read_pinned_messages(::xdb::Connection& conn);
DbResult<std::vector<MessageRecord>> read_pinned_messages(::xdb::Pool& pool);

}  // namespace tovana_ai_chat::xdb
