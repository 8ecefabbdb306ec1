/*
 * Wraps the blocking store calls as awaitable tasks. Each function hands with_pool a lambda, which
 * waits for the process pool, runs the lambda as one job on the store's Runner and brings the
 * DbResult back to the awaiting task, so a database error arrives as a value.
 */
#include "tovana_ai_chat/xdb/tasks.h"

#include "tovana_ai_chat/xdb/conversation/read_conversation_previews.h"
#include "tovana_ai_chat/xdb/conversation/read_temporary_conversations.h"
#include "tovana_ai_chat/xdb/message/read_messages.h"
#include "tovana_ai_chat/xdb/message/read_pinned_messages.h"
#include "tovana_ai_chat/xdb/prompt/read_prompts.h"
#include "tovana_ai_chat/xdb/run.h"
#include "tovana_ai_chat/xdb/thread/add_thread.h"

namespace tovana_ai_chat::xdb {

zazi::Future<DbResult<std::vector<ConversationPreviewRecord>>> read_conversation_previews_task() {
  auto job = with_pool([](::xdb::Pool& pool) { return read_conversation_previews(pool); });
  co_return co_await std::move(job);
}

zazi::Future<DbResult<std::vector<std::int64_t>>> read_temporary_conversations_task() {
  auto job = with_pool([](::xdb::Pool& pool) { return read_temporary_conversations(pool); });
  co_return co_await std::move(job);
}

zazi::Future<DbResult<std::vector<PromptRecord>>> read_prompts_task() {
  auto job = with_pool([](::xdb::Pool& pool) { return read_prompts(pool); });
  co_return co_await std::move(job);
}

zazi::Future<DbResult<std::vector<MessageRecord>>> read_pinned_messages_task() {
  auto job = with_pool([](::xdb::Pool& pool) { return read_pinned_messages(pool); });
  co_return co_await std::move(job);
}

zazi::Future<DbResult<std::vector<MessageRecord>>> read_messages_task(std::vector<std::int64_t> thread_ids) {
  auto job = with_pool(
      [ids = std::move(thread_ids)](::xdb::Pool& pool) { return read_messages(pool, ids); });
  co_return co_await std::move(job);
}

zazi::Future<DbResult<std::vector<ThreadWithMessages>>> read_conversation_threads_messages_task(
    std::int64_t conversation_id) {
  auto job = with_pool(
      [conversation_id](::xdb::Pool& pool) { return read_conversation_threads_messages(pool, conversation_id); });
  co_return co_await std::move(job);
}

zazi::Future<DbResult<std::optional<std::int64_t>>> add_thread_task(std::int64_t conversation_id,
                                                                    ThreadSettings settings) {
  auto job = with_pool([conversation_id, settings = std::move(settings)](::xdb::Pool& pool) {
    // No limit is passed, so kMaxThreads applies: with 3 threads present the task yields an empty
    // optional, not an error.
    return add_thread(pool, conversation_id, settings);
  });
  co_return co_await std::move(job);
}

}  // namespace tovana_ai_chat::xdb
