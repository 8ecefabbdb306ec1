#pragma once
#include <vector>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// The 1000 newest conversations that are not temporary, newest first.
DbResult<std::vector<ConversationPreviewRecord>> read_conversation_previews(::xdb::Connection& conn);
// The read task: takes a connection of `pool` for the read.
DbResult<std::vector<ConversationPreviewRecord>> read_conversation_previews(::xdb::Pool& pool);

}  // namespace tovana_ai_chat::xdb
