/*
 * Saves a thread's settings through one keyed store write. The caller's thread is only read: the
 * job works on copies and reports each failing step as an engine error.
 */
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xdb/thread/update_thread.h"
#include "tovana_ai_chat/xdb/thread/update_thread_reasoning_effort.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

void update_thread(zazi::App& app, const Thread& thread) {
  constexpr const char* kTarget = "tovana_ai_chat::xai_chat::thread::update_thread";
  std::int64_t id = thread.id;
  // Copied because the job captures the settings by value; it holds no reference to `thread`,
  // which may change or go away before the job runs.
  ThreadSettings settings = thread.settings;
  XLOG_DEBUG(kTarget, xstd::str("update_thread, thread_id=", id));
  // The settings hold the system prompt: the user's text.
  if (xlog::enabled(xlog::Level::Trace, kTarget)) XLOG_TRACE(kTarget, "update_thread, thread=" + debug_string(thread));
  // Every setting in one transaction, so the newest write alone decides the whole row.
  write_store_row(app, {xstd::str("threads/", id, "/settings"),
                        [id, settings](::xdb::Pool& pool) -> EngineResult<void> {
                          // Two updates make up one save: the general settings, then the reasoning
                          // effort. The commit is reached only when both succeeded, so an error in
                          // the second never commits the first alone. The write's key names the
                          // thread: id 7 gives "threads/7/settings" for each save of it.
                          auto tx = pool.begin();
                          if (!tx) return tl::unexpected(store_error(tx.error()));
                          auto all = xdb::update_thread(tx->connection(), id, settings);
                          if (!all) return tl::unexpected(store_error(all.error()));
                          auto level = xdb::update_thread_reasoning_effort(tx->connection(), id, settings.reasoning_effort);
                          if (!level) return tl::unexpected(store_error(level.error()));
                          auto committed = tx->commit();
                          if (!committed) return tl::unexpected(store_error(committed.error()));
                          return {};
                        },
                        std::nullopt, {}});
}

}  // namespace tovana_ai_chat
