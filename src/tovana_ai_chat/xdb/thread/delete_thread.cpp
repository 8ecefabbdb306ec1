/*
 * Logs the id, then deletes the row by primary lookup on "id", passing on just success or the
 * error.
 */
#include "tovana_ai_chat/xdb/thread/delete_thread.h"

#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

DbResult<void> delete_thread(::xdb::Connection& conn, std::int64_t thread_id) {
  XLOG_DEBUG("tovana_ai_chat::xdb::thread::delete_thread", xstd::str("delete_thread, thread_id=", thread_id));
  const ::xdb::Value params[] = {::xdb::int_value(thread_id)};
  auto r = conn.execute(R"sql(DELETE FROM "threads" WHERE "threads"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  // An id that matches no row also ends here as success.
  return {};
}

}  // namespace tovana_ai_chat::xdb
