/*
 * Removes one row by primary key on the caller's connection and passes any database error on. An
 * id that matches no row still succeeds, because the number of affected rows is not looked at.
 */
#include "tovana_ai_chat/xdb/message/delete_message.h"

#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

DbResult<void> delete_message(::xdb::Connection& conn, std::int64_t message_id) {
  XLOG_DEBUG("tovana_ai_chat::xdb::message::delete_message", xstd::str("delete_message, message_id=", message_id));
  const ::xdb::Value params[] = {::xdb::int_value(message_id)};
  auto r = conn.execute(R"sql(DELETE FROM "messages" WHERE "messages"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
