/*
 * The aggregate query yields one row even when nothing matches, so fetch_one_i64 has a 0 to read.
 */
#include "tovana_ai_chat/xdb/thread/count_threads.h"

namespace tovana_ai_chat::xdb {

DbResult<std::int64_t> count_threads(::xdb::Connection& conn, std::int64_t conversation_id) {
  const ::xdb::Value params[] = {::xdb::int_value(conversation_id)};
  return conn.fetch_one_i64(
      R"sql(SELECT COUNT("threads"."id") FROM "threads" WHERE "threads"."conversation_id" = ?)sql", params);
}

}  // namespace tovana_ai_chat::xdb
