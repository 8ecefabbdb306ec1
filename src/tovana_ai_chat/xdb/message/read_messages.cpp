#include "tovana_ai_chat/xdb/message/read_messages.h"

#include <algorithm>

#include "tovana_ai_chat/xdb/rows.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xdb::message::read_messages";

// One limited branch per thread keeps every thread's newest messages, however long another thread
// is; each branch walks the thread_id index backwards from its newest row. Only placeholders are
// repeated: the text depends on nothing but the number of threads.
std::string select_for(std::size_t threads) {
  std::string sql = R"sql(SELECT "id", "thread_id", "role", "content", "is_pinned" FROM ()sql";
  for (std::size_t i = 0; i < threads; ++i) {
    if (i > 0) sql.append(" UNION ALL ");
    sql.append(
        R"sql(SELECT * FROM (SELECT "id", "thread_id", "role", "content", "is_pinned" FROM "messages" WHERE "messages"."thread_id" = ? ORDER BY "messages"."id" DESC LIMIT ?))sql");
  }
  sql.append(R"sql() ORDER BY "id")sql");
  return sql;
}

}  // namespace

DbResult<std::vector<MessageRecord>> read_messages(::xdb::Connection& conn, std::span<const std::int64_t> thread_ids) {
  std::vector<std::int64_t> ids;
  for (std::int64_t id : thread_ids) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  // A compound SELECT has at most a few hundred terms; longer id lists are read in chunks.
  constexpr std::size_t kChunk = 200;
  std::vector<::xdb::Row> rows;
  for (std::size_t begin = 0; begin < ids.size(); begin += kChunk) {
    const std::size_t n = std::min(kChunk, ids.size() - begin);
    std::vector<::xdb::Value> params;
    params.reserve(n * 2);
    for (std::size_t i = begin; i < begin + n; ++i) {
      params.push_back(::xdb::int_value(ids[i]));
      params.push_back(::xdb::int_value(kMessagesPerThread));
    }
    auto fetched = conn.fetch_all(select_for(n), params);
    if (!fetched) return tl::unexpected(fetched.error());
    for (auto& row : *fetched) rows.push_back(std::move(row));
  }
  if (ids.size() > kChunk) {
    std::stable_sort(rows.begin(), rows.end(), [](const ::xdb::Row& a, const ::xdb::Row& b) {
      const auto* x = std::get_if<std::int64_t>(&a.at(0));
      const auto* y = std::get_if<std::int64_t>(&b.at(0));
      return x && y && *x < *y;
    });
  }
  XLOG_DEBUG(kTarget, xstd::str("rows.len=", rows.size()));
  return decode_rows(rows, message_from_row);
}

DbResult<std::vector<MessageRecord>> read_messages(::xdb::Pool& pool, std::span<const std::int64_t> thread_ids) {
  XLOG_DEBUG(kTarget, xstd::str("read_messages_by_thread_ids, thread_ids=", id_list_text(thread_ids)));
  auto conn = pool.acquire();
  if (!conn) return tl::unexpected(conn.error());
  return read_messages(conn->get(), thread_ids);
}

}  // namespace tovana_ai_chat::xdb
