/*
 * Overwrites ten settings columns of one thread in a single UPDATE and passes on the error if the
 * statement fails.
 */
#include "tovana_ai_chat/xdb/thread/update_thread.h"

namespace tovana_ai_chat::xdb {

DbResult<void> update_thread(::xdb::Connection& conn, std::int64_t thread_id, const ThreadSettings& s) {
  // The values match the ? marks by position alone, with the thread id last for the WHERE clause.
  // A column added to the SET list needs its value at the same place here, or the later values
  // shift to wrong columns.
  const ::xdb::Value params[] = {opt_text_value(s.provider_id), opt_text_value(s.model_id), ::xdb::opt_int(s.message_context_limit), opt_text_value(s.system_prompt), ::xdb::opt_int(s.output_token_limit), ::xdb::opt_real(s.temperature), ::xdb::opt_real(s.presence_penalty), ::xdb::opt_real(s.frequency_penalty), ::xdb::opt_real(s.top_p), ::xdb::opt_int(s.top_k), ::xdb::int_value(thread_id)};
  auto r = conn.execute(R"sql(UPDATE "threads" SET "provider_id" = ?, "model_id" = ?, "message_context_limit" = ?, "system_prompt" = ?, "output_token_limit" = ?, "temperature" = ?, "presence_penalty" = ?, "frequency_penalty" = ?, "top_p" = ?, "top_k" = ? WHERE "threads"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
