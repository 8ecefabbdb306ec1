/*
 * Inserts one row into conversations and hands back the id that the same statement returns, so no
 * second query is needed to learn it.
 */
#include "tovana_ai_chat/xdb/conversation/create_conversation.h"

#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

DbResult<std::int64_t> create_conversation(::xdb::Connection& conn, const std::optional<std::string>& provider_id,
                                           bool is_temporary) {
  XLOG_DEBUG("tovana_ai_chat::xdb::conversation::create_conversation",
             xstd::str("create_conversation, provider_id=", optional_text_debug(provider_id)));
  const ::xdb::Value params[] = {::xdb::opt_text(provider_id), ::xdb::flag_value(is_temporary)};
  // Columns not listed here, such as name and is_pinned, take the table's defaults.
  return conn.fetch_one_i64(
      R"sql(INSERT INTO "conversations" ("provider_id", "is_temporary") VALUES (?, ?) RETURNING "id")sql", params);
}

}  // namespace tovana_ai_chat::xdb
