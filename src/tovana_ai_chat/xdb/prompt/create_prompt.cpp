/*
 * Binds both texts in column order and takes the new id from the INSERT's own RETURNING clause, so
 * no second query is needed.
 */
#include "tovana_ai_chat/xdb/prompt/create_prompt.h"

namespace tovana_ai_chat::xdb {

DbResult<std::int64_t> create_prompt(::xdb::Connection& conn, std::string_view name, std::string_view content) {
  const ::xdb::Value params[] = {::xdb::text_value(name), ::xdb::text_value(content)};
  return conn.fetch_one_i64(R"sql(INSERT INTO "prompts" ("name", "content") VALUES (?, ?) RETURNING "id")sql", params);
}

}  // namespace tovana_ai_chat::xdb
