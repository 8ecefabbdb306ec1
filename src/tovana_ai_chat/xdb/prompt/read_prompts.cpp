/*
 * Reads prompts in two layers: the pool overload borrows a connection and passes it to the
 * connection overload, which queries, logs the row count and decodes.
 */
#include "tovana_ai_chat/xdb/prompt/read_prompts.h"

#include "tovana_ai_chat/xdb/rows.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

namespace {
constexpr const char* kTarget = "tovana_ai_chat::xdb::prompt::read_prompts";
}

DbResult<std::vector<PromptRecord>> read_prompts(::xdb::Connection& conn) {
  const ::xdb::Value params[] = {::xdb::int_value(1000)};
  auto rows = conn.fetch_all(R"sql(SELECT "id", "name", "content" FROM "prompts" ORDER BY "id" LIMIT ?)sql", params);
  if (!rows) return tl::unexpected(rows.error());
  XLOG_DEBUG(kTarget, xstd::str("prompt_rows.len=", rows->size()));
  // An unreadable id fails the whole list, whereas an unreadable name or content becomes empty
  // text.
  return decode_rows(*rows, prompt_from_row);
}

DbResult<std::vector<PromptRecord>> read_prompts(::xdb::Pool& pool) {
  XLOG_DEBUG(kTarget, "read_prompts");
  auto conn = pool.acquire();
  if (!conn) return tl::unexpected(conn.error());
  // The borrowed connection stays in scope until decoding is done.
  return read_prompts(conn->get());
}

}  // namespace tovana_ai_chat::xdb
