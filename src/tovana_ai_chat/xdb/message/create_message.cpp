/*
 * Inserts one message into a thread and returns its new id from the same statement.
 */
#include "tovana_ai_chat/xdb/message/create_message.h"

namespace tovana_ai_chat::xdb {

DbResult<std::int64_t> create_message(::xdb::Connection& conn, std::int64_t thread_id, MessageRole role,
                                      const std::optional<std::string>& content) {
  // The role is stored as text; content may be absent, and no empty string is put in its place
  // here.
  const ::xdb::Value params[] = {::xdb::int_value(thread_id), ::xdb::text_value(message_role_text(role)),
                                 ::xdb::opt_text(content)};
  return conn.fetch_one_i64(
      R"sql(INSERT INTO "messages" ("thread_id", "role", "content") VALUES (?, ?, ?) RETURNING "id")sql", params);
}

}  // namespace tovana_ai_chat::xdb
