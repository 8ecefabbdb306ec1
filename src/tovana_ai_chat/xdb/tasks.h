#pragma once
// The store's reads and the thread addition as tasks over the process pool: what the engine and
// the windows await. Each is one job on the store's Runner.
#include <cstdint>
#include <optional>
#include <vector>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"
#include "tovana_ai_chat/xdb/thread/read_conversation_threads_messages.h"
#include "zazi/future/future.h"

namespace tovana_ai_chat::xdb {

zazi::Future<DbResult<std::vector<ConversationPreviewRecord>>> read_conversation_previews_task();
zazi::Future<DbResult<std::vector<std::int64_t>>> read_temporary_conversations_task();
zazi::Future<DbResult<std::vector<PromptRecord>>> read_prompts_task();
zazi::Future<DbResult<std::vector<MessageRecord>>> read_pinned_messages_task();
zazi::Future<DbResult<std::vector<MessageRecord>>> read_messages_task(std::vector<std::int64_t> thread_ids);
zazi::Future<DbResult<std::vector<ThreadWithMessages>>> read_conversation_threads_messages_task(
    std::int64_t conversation_id);
zazi::Future<DbResult<std::optional<std::int64_t>>> add_thread_task(std::int64_t conversation_id,
                                                                    ThreadSettings settings);

}  // namespace tovana_ai_chat::xdb
