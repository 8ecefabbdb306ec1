/*
 * Overwrites both texts of one prompt in a single statement and passes on only success or the
 * error.
 */
#include "tovana_ai_chat/xdb/prompt/update_prompt.h"

namespace tovana_ai_chat::xdb {

DbResult<void> update_prompt(::xdb::Connection& conn, std::int64_t prompt_id, std::string_view name,
                             std::string_view content) {
  // The values follow the question marks, so the id comes last, for the WHERE clause.
  const ::xdb::Value params[] = {::xdb::text_value(name), ::xdb::text_value(content), ::xdb::int_value(prompt_id)};
  auto r = conn.execute(R"sql(UPDATE "prompts" SET "name" = ?, "content" = ? WHERE "prompts"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
