/*
 * Deletes one conversations row by id and passes a database error on to the caller.
 */
#include "tovana_ai_chat/xdb/conversation/delete_conversation.h"

#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

DbResult<void> delete_conversation(::xdb::Connection& conn, std::int64_t conversation_id) {
  XLOG_DEBUG("tovana_ai_chat::xdb::conversation::delete_conversation",
             xstd::str("delete_conversation, conversation_id=", conversation_id));
  const ::xdb::Value params[] = {::xdb::int_value(conversation_id)};
  // Only the error in r is passed on, so the caller can't tell a deleted row from an id that
  // matched none.
  auto r = conn.execute(R"sql(DELETE FROM "conversations" WHERE "conversations"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
