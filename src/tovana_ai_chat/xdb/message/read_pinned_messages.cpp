/*
 * Reads the pinned messages in two layers: the pool overload logs the call, borrows a connection
 * and hands over to the connection overload, which runs the query and decodes the rows.
 */
#include "tovana_ai_chat/xdb/message/read_pinned_messages.h"

#include "tovana_ai_chat/xdb/rows.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

namespace {
constexpr const char* kTarget = "tovana_ai_chat::xdb::message::read_pinned_messages";
}

DbResult<std::vector<MessageRecord>> read_pinned_messages(::xdb::Connection& conn) {
  // Matching on 1 leaves out both NULL and FALSE rows. The ascending order makes the limit cut off
  // the highest ids, so beyond 1000 pins the newest are missing.
  const ::xdb::Value params[] = {::xdb::int_value(1), ::xdb::int_value(1000)};
  auto rows = conn.fetch_all(
      R"sql(SELECT "id", "thread_id", "role", "content", "is_pinned" FROM "messages" WHERE "messages"."is_pinned" = ? ORDER BY "messages"."id" LIMIT ?)sql",
      params);
  if (!rows) return tl::unexpected(rows.error());
  XLOG_DEBUG(kTarget, xstd::str("rows.len=", rows->size()));
  return decode_rows(*rows, message_from_row);
}

DbResult<std::vector<MessageRecord>> read_pinned_messages(::xdb::Pool& pool) {
  XLOG_DEBUG(kTarget, "read_pinned_messages");
  auto conn = pool.acquire();
  if (!conn) return tl::unexpected(conn.error());
  return read_pinned_messages(conn->get());
}

}  // namespace tovana_ai_chat::xdb
