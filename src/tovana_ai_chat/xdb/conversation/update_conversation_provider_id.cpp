/*
 * Rewrites the provider_id of one conversation, found by its id.
 */
#include "tovana_ai_chat/xdb/conversation/update_conversation_provider_id.h"

namespace tovana_ai_chat::xdb {

DbResult<void> update_conversation_provider_id(::xdb::Connection& conn, std::int64_t conversation_id, std::string_view provider_id) {
  // The parameter is not optional as in create_conversation, so a caller has no way to ask for a
  // missing provider here.
  const ::xdb::Value params[] = {::xdb::text_value(provider_id), ::xdb::int_value(conversation_id)};
  auto r = conn.execute(R"sql(UPDATE "conversations" SET "provider_id" = ? WHERE "conversations"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
