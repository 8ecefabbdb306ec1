#include "tovana_ai_chat/xdb/conversation/read_conversation_previews.h"

#include "tovana_ai_chat/xdb/rows.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

namespace {
constexpr const char* kTarget = "tovana_ai_chat::xdb::conversation::read_conversation_previews";
// Ties within one second of updated_at fall back to the id, so the newest-created comes first.
// The unary plus keeps SQLite off the is_temporary index: nearly every row passes the filter, and
// one scan is faster than two index walks. The sort runs over (updated_at, id) pairs only; the
// names are read for the 1000 rows kept.
constexpr const char* kSql =
    R"sql(SELECT "id", "name", "provider_id", "is_pinned", "is_temporary" FROM "conversations" WHERE "id" IN (SELECT "id" FROM "conversations" WHERE (+"conversations"."is_temporary" IS NULL) OR (+"conversations"."is_temporary" = ?) ORDER BY "updated_at" DESC, "id" DESC LIMIT ?) ORDER BY "updated_at" DESC, "id" DESC)sql";
}  // namespace

DbResult<std::vector<ConversationPreviewRecord>> read_conversation_previews(::xdb::Connection& conn) {
  const ::xdb::Value params[] = {::xdb::int_value(0), ::xdb::int_value(1000)};
  auto rows = conn.fetch_all(kSql, params);
  if (!rows) return tl::unexpected(rows.error());
  XLOG_DEBUG(kTarget, xstd::str("read_conversation_previews, rows.len=", rows->size()));
  return decode_rows(*rows, conversation_preview_from_row);
}

DbResult<std::vector<ConversationPreviewRecord>> read_conversation_previews(::xdb::Pool& pool) {
  XLOG_DEBUG(kTarget, "read_conversation_previews");
  auto conn = pool.acquire();
  if (!conn) return tl::unexpected(conn.error());
  return read_conversation_previews(conn->get());
}

}  // namespace tovana_ai_chat::xdb
