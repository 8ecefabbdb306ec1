/*
 * Replaces the name of one conversation and passes on a database error.
 */
#include "tovana_ai_chat/xdb/conversation/update_conversation_name.h"

namespace tovana_ai_chat::xdb {

DbResult<void> update_conversation_name(::xdb::Connection& conn, std::int64_t conversation_id, std::string_view name) {
  const ::xdb::Value params[] = {::xdb::text_value(name), ::xdb::int_value(conversation_id)};
  // The statement sets name alone, not updated_at, by which the conversation lists are sorted.
  auto r = conn.execute(R"sql(UPDATE "conversations" SET "name" = ? WHERE "conversations"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
