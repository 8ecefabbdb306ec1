/*
 * Loads a conversation's threads and their messages in two reads and joins them in memory. The
 * thread rows are fetched and decoded first; their ids then select the messages, and each message
 * goes to the thread whose id it carries. An error at any step ends the load and is passed on, so
 * the caller gets the whole result or an error, not a partial list.
 */
#include "tovana_ai_chat/xdb/thread/read_conversation_threads_messages.h"

#include "tovana_ai_chat/xdb/message/read_messages.h"
#include "tovana_ai_chat/xdb/rows.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

namespace {
constexpr const char* kTarget = "tovana_ai_chat::xdb::thread::read_conversation_threads_messages";
}

DbResult<std::vector<::xdb::Row>> read_conversation_thread_rows(::xdb::Connection& conn, std::int64_t conversation_id) {
  // Bound by position: the conversation id fills the WHERE mark, 10 fills LIMIT.
  const ::xdb::Value params[] = {::xdb::int_value(conversation_id), ::xdb::int_value(10)};
  return conn.fetch_all(
      R"sql(SELECT "id", "conversation_id", "provider_id", "model_id", "message_context_limit", "system_prompt", "reasoning_effort", "output_token_limit", "temperature", "presence_penalty", "frequency_penalty", "top_p", "top_k" FROM "threads" WHERE "threads"."conversation_id" = ? ORDER BY "threads"."id" LIMIT ?)sql",
      params);
}

DbResult<std::vector<ThreadWithMessages>> read_conversation_threads_messages(::xdb::Pool& pool,
                                                                           std::int64_t conversation_id) {
  DbResult<std::vector<::xdb::Row>> rows;
  {
    // conn goes out of scope with this block, before read_messages is given the same pool, so this
    // function does not hold one connection while that call needs another.
    auto conn = pool.acquire();
    if (!conn) return tl::unexpected(conn.error());
    rows = read_conversation_thread_rows(conn->get(), conversation_id);
  }
  if (!rows) return tl::unexpected(rows.error());
  XLOG_DEBUG(kTarget, xstd::str("conversation_id=", conversation_id, ", rows.len=", rows->size()));
  auto threads = decode_rows(*rows, thread_from_row);
  if (!threads) return tl::unexpected(threads.error());

  std::vector<std::int64_t> ids;
  ids.reserve(threads->size());
  for (const auto& t : *threads) ids.push_back(t.id);
  XLOG_DEBUG(kTarget, xstd::str("thread_ids=", id_list_text(ids)));
  auto messages = read_messages(pool, ids);
  if (!messages) return tl::unexpected(messages.error());

  std::vector<ThreadWithMessages> out;
  out.reserve(threads->size());
  // Each message belongs to one thread: it is moved, not copied, into that thread's list.
  for (auto& t : *threads) {
    // t is moved from here, so the loop below reads the id from entry.thread. Scanning the
    // messages front to back keeps them in the order read_messages returned.
    ThreadWithMessages entry{std::move(t), {}};
    for (auto& m : *messages) {
      if (m.thread_id == entry.thread.id) entry.messages.push_back(std::move(m));
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace tovana_ai_chat::xdb
