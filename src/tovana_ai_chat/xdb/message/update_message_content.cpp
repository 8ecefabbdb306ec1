/*
 * Overwrites the content of one message with a single UPDATE on the caller's connection. The
 * values are bound in placeholder order, content before id, and an id without a row still
 * succeeds.
 */
#include "tovana_ai_chat/xdb/message/update_message_content.h"

#include <utility>

namespace tovana_ai_chat::xdb {

DbResult<void> update_message_content(::xdb::Connection& conn, std::int64_t message_id, std::optional<std::string> content) {
  const ::xdb::Value params[] = {::xdb::opt_text(std::move(content)), ::xdb::int_value(message_id)};
  auto r = conn.execute(R"sql(UPDATE "messages" SET "content" = ? WHERE "messages"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
