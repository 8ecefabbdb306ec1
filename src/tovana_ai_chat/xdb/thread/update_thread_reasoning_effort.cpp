/*
 * Writes the reasoning level of one thread by itself. update_thread leaves this column out, so
 * changing the level and changing the other settings do not overwrite each other.
 */
#include "tovana_ai_chat/xdb/thread/update_thread_reasoning_effort.h"

namespace tovana_ai_chat::xdb {

DbResult<void> update_thread_reasoning_effort(::xdb::Connection& conn, std::int64_t thread_id, std::optional<ai::ReasoningEffort> effort) {
  const ::xdb::Value params[] = {opt_reasoning_effort_value(effort), ::xdb::int_value(thread_id)};
  auto r = conn.execute(R"sql(UPDATE "threads" SET "reasoning_effort" = ? WHERE "threads"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
