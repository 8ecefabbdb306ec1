// g++ 12 at -O2 misreads the release of a coroutine frame holding a vector as a free of a
// non-heap pointer.
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"

#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xdb/conversation/read_temporary_conversations.h"
#include "tovana_ai_chat/xdb/query.h"
#include "xlog/log.h"

namespace tovana_ai_chat {

namespace {

// Works in two passes: the first picks the ids to delete, the second deletes them. A failed read
// ends it before either pass.
zazi::Future<EngineResult<void>> delete_temporaries(zazi::Task<EngineResult<std::vector<std::int64_t>>> read,
                                                    zazi::Entity<AIChatWindowState> window,
                                                    std::optional<std::int64_t> keep, zazi::AsyncApp cx) {
  auto ids = co_await read;
  if (!ids) co_return tl::unexpected(ids.error());
  std::vector<std::int64_t> doomed;
  for (std::int64_t id : *ids) {
    // With ids {3, 5, 8}, keep 5 and a reply streaming in 8, only 3 is doomed.
    if (keep && *keep == id) continue;
    auto streaming = cx.update([&](zazi::App& app) { return conversation_is_streaming(app, id); });
    if (streaming && *streaming) continue;
    doomed.push_back(id);
  }
  // The log target keeps its earlier name: log filters select it.
  XLOG_DEBUG("tovana_ai_chat::xmodels::conversation::delete_temporary_conversations",
             "temporary_conversation_ids=" + xdb::id_list_text(doomed));
  // Each delete only starts here: delete_conversation spawns its own store job, and this loop does
  // not wait for it. A failed update is logged and the next id still gets its turn.
  for (std::int64_t id : doomed) {
    auto done = cx.update([&](zazi::App& app) { delete_conversation(app, window, id); });
    if (!done) zazi::log_task_error(std::source_location::current(), done.error().debug_text());
  }
  co_return EngineResult<void>{};
}

}  // namespace

// Returns before the ids are read. Without a keep id, only streaming conversations are spared.
void delete_temporary_conversations(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                                    std::optional<std::int64_t> keep) {
  auto read = store_task(app, [](::xdb::Pool& pool) -> EngineResult<std::vector<std::int64_t>> {
    auto r = xdb::read_temporary_conversations(pool);
    if (!r) return tl::unexpected(store_error(r.error()));
    return std::move(*r);
  });
  // The lambda is mutable so that the read task can be moved out of its capture, and it holds its
  // own window handle because the parameter is a reference that ends with this call.
  app.spawn([read = std::move(read), window, keep](zazi::AsyncApp& cx) mutable {
       return delete_temporaries(std::move(read), window, keep, cx);
     }).detach_with_error_log(app);
}

}  // namespace tovana_ai_chat
