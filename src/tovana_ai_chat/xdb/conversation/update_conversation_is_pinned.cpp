/*
 * Writes the is_pinned flag of one conversation, found by its id.
 */
#include "tovana_ai_chat/xdb/conversation/update_conversation_is_pinned.h"

namespace tovana_ai_chat::xdb {

DbResult<void> update_conversation_is_pinned(::xdb::Connection& conn, std::int64_t conversation_id, bool is_pinned) {
  // The values follow the order of the placeholders: the flag for SET, then the id for WHERE.
  const ::xdb::Value params[] = {::xdb::flag_value(is_pinned), ::xdb::int_value(conversation_id)};
  auto r = conn.execute(R"sql(UPDATE "conversations" SET "is_pinned" = ? WHERE "conversations"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
