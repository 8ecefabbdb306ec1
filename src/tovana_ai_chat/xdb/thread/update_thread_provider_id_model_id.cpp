/*
 * Sets the provider and model of one thread in a single UPDATE, so the row does not end up with
 * the new provider beside the old model if the statement fails.
 */
#include "tovana_ai_chat/xdb/thread/update_thread_provider_id_model_id.h"

namespace tovana_ai_chat::xdb {

DbResult<void> update_thread_provider_id_model_id(::xdb::Connection& conn, std::int64_t thread_id, std::string_view provider_id, std::string_view model_id) {
  const ::xdb::Value params[] = {::xdb::text_value(provider_id), ::xdb::text_value(model_id), ::xdb::int_value(thread_id)};
  auto r = conn.execute(R"sql(UPDATE "threads" SET "provider_id" = ?, "model_id" = ? WHERE "threads"."id" = ?)sql", params);
  if (!r) return tl::unexpected(r.error());
  return {};
}

}  // namespace tovana_ai_chat::xdb
