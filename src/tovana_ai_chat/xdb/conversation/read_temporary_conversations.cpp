/*
 * Lists the ids of conversations flagged temporary, on a given connection or on one taken from a
 * pool. The pool overload only acquires and forwards; the other runs the query and decodes each
 * row to its id.
 */
#include "tovana_ai_chat/xdb/conversation/read_temporary_conversations.h"

#include "tovana_ai_chat/xdb/rows.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

namespace {
constexpr const char* kTarget = "tovana_ai_chat::xdb::conversation::read_temporary_conversations";
// Equality with 1 leaves out rows whose flag is NULL, and the id breaks ties in updated_at.
constexpr const char* kSql =
    R"sql(SELECT "id" FROM "conversations" WHERE "conversations"."is_temporary" = ? ORDER BY "updated_at" DESC, "id" DESC LIMIT ?)sql";
}  // namespace

DbResult<std::vector<std::int64_t>> read_temporary_conversations(::xdb::Connection& conn) {
  const ::xdb::Value params[] = {::xdb::int_value(1), ::xdb::int_value(1000)};
  auto rows = conn.fetch_all(kSql, params);
  if (!rows) return tl::unexpected(rows.error());
  XLOG_DEBUG(kTarget, xstd::str("rows.len=", rows->size()));
  return decode_rows(*rows, [](const ::xdb::Row& row) { return row_get<kind::Integer>(row, ConversationIden::Id); });
}

DbResult<std::vector<std::int64_t>> read_temporary_conversations(::xdb::Pool& pool) {
  XLOG_DEBUG(kTarget, "read_temporary_conversation_ids");
  // conn is a local, so it outlives the query run through it.
  auto conn = pool.acquire();
  if (!conn) return tl::unexpected(conn.error());
  return read_temporary_conversations(conn->get());
}

}  // namespace tovana_ai_chat::xdb
