/*
 * Rewrites the is_temporary flag of one conversation.
 */
#include "tovana_ai_chat/xdb/conversation/update_conversation_is_temporary.h"

namespace tovana_ai_chat::xdb {

DbResult<void> update_conversation_is_temporary(::xdb::Connection& conn, std::int64_t conversation_id, bool is_temporary) {
  // NULL passes the filter of the preview query and fails the "= 1" of the temporary one, so this
  // moves a conversation between the two lists.
  const ::xdb::Value params[] = {::xdb::flag_value(is_temporary), ::xdb::int_value(conversation_id)};
  auto r = conn.execute(R"sql(UPDATE "conversations" SET "is_temporary" = ? WHERE "conversations"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
