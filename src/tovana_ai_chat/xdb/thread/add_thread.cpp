/*
 * Counts and inserts within one transaction, which is committed only after the insert succeeded;
 * every earlier return leaves it uncommitted.
 */
#include "tovana_ai_chat/xdb/thread/add_thread.h"

#include "tovana_ai_chat/xdb/thread/count_threads.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"

namespace tovana_ai_chat::xdb {

DbResult<std::optional<std::int64_t>> add_thread(::xdb::Pool& pool, std::int64_t conversation_id,
                                                 const ThreadSettings& settings, std::int64_t max_threads) {
  // Immediate takes SQLite's write lock before the count, so no other writer can add a row between
  // count and insert.
  auto tx = pool.begin(::xdb::TransactionMode::Immediate);
  if (!tx) return tl::unexpected(tx.error());
  auto count = count_threads(tx->connection(), conversation_id);
  if (!count) return tl::unexpected(count.error());
  if (*count >= max_threads) return std::optional<std::int64_t>{};  // rolled back when dropped
  auto id = create_thread(tx->connection(), conversation_id, settings);
  if (!id) return tl::unexpected(id.error());
  if (auto c = tx->commit(); !c) return tl::unexpected(c.error());
  return std::optional<std::int64_t>{*id};
}

}  // namespace tovana_ai_chat::xdb
