#pragma once
#include <cstdint>
#include <vector>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// The thread rows of a conversation (at most 10, in creation order), undecoded: the caller decodes
// them with thread_from_row where it builds its models.
DbResult<std::vector<::xdb::Row>> read_conversation_thread_rows(::xdb::Connection& conn, std::int64_t conversation_id);

struct ThreadWithMessages {
  ThreadRecord thread;
  std::vector<MessageRecord> messages;  // oldest first
};

// The whole load: the thread rows on one pooled connection, decoded, then their messages through
// read_messages on another, each thread getting its own messages in creation order.
DbResult<std::vector<ThreadWithMessages>> read_conversation_threads_messages(::xdb::Pool& pool,
                                                                           std::int64_t conversation_id);

}  // namespace tovana_ai_chat::xdb
