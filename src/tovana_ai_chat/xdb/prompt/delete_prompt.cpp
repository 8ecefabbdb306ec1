/*
 * Logs the id, then runs one DELETE with the id bound; the result carries only success or the
 * error, not whether a row matched.
 */
#include "tovana_ai_chat/xdb/prompt/delete_prompt.h"

#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

DbResult<void> delete_prompt(::xdb::Connection& conn, std::int64_t prompt_id) {
  XLOG_DEBUG("tovana_ai_chat::xdb::prompt::delete_prompt", xstd::str("delete_prompt, prompt_id=", prompt_id));
  const ::xdb::Value params[] = {::xdb::int_value(prompt_id)};
  auto r = conn.execute(R"sql(DELETE FROM "prompts" WHERE "prompts"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
