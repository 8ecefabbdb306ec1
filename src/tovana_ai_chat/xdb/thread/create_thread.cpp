/*
 * Binds the settings to a single INSERT and reads the new id from its RETURNING clause, with no
 * second query.
 */
#include "tovana_ai_chat/xdb/thread/create_thread.h"

namespace tovana_ai_chat::xdb {

DbResult<std::int64_t> create_thread(::xdb::Connection& conn, std::int64_t conversation_id, const ThreadSettings& s) {
  // The placeholders are positional: these twelve values must keep the order of the column list
  // below, or a setting lands in the wrong column, for example top_p in frequency_penalty.
  const ::xdb::Value params[] = {
      ::xdb::int_value(conversation_id),
      opt_text_value(s.provider_id),
      opt_text_value(s.model_id),
      opt_reasoning_effort_value(s.reasoning_effort),
      opt_text_value(s.system_prompt),
      ::xdb::opt_int(s.message_context_limit),
      ::xdb::opt_int(s.output_token_limit),
      ::xdb::opt_real(s.temperature),
      ::xdb::opt_real(s.presence_penalty),
      ::xdb::opt_real(s.frequency_penalty),
      ::xdb::opt_real(s.top_p),
      ::xdb::opt_int(s.top_k),
  };
  return conn.fetch_one_i64(
      R"sql(INSERT INTO "threads" ("conversation_id", "provider_id", "model_id", "reasoning_effort", "system_prompt", "message_context_limit", "output_token_limit", "temperature", "presence_penalty", "frequency_penalty", "top_p", "top_k") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING "id")sql",
      params);
}

}  // namespace tovana_ai_chat::xdb
