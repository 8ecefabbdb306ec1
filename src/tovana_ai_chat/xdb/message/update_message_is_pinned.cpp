/*
 * Sets or clears the pin of one message with a single UPDATE. A cleared pin is stored as NULL,
 * which the pinned read does not match.
 */
#include "tovana_ai_chat/xdb/message/update_message_is_pinned.h"

namespace tovana_ai_chat::xdb {

DbResult<void> update_message_is_pinned(::xdb::Connection& conn, std::int64_t message_id, bool is_pinned) {
  const ::xdb::Value params[] = {::xdb::flag_value(is_pinned), ::xdb::int_value(message_id)};
  auto r = conn.execute(R"sql(UPDATE "messages" SET "is_pinned" = ? WHERE "messages"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
