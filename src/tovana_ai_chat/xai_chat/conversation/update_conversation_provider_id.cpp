#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xdb/conversation/update_conversation_provider_id.h"
#include "tovana_ai_chat/xdb/thread/update_thread.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

zazi::Task<EngineResult<void>> update_conversation_provider_id(zazi::App& app, xstd::SharedString provider_id,
                                                               std::int64_t conversation_id) {
  return store_task(app, [provider_id, conversation_id](::xdb::Pool& pool) -> EngineResult<void> {
    XLOG_DEBUG("tovana_ai_chat::xai_chat::conversation::update_conversation_provider_id",
               xstd::str("update_conversation_provider_id, conversation_id=", conversation_id));
    auto conn = pool.acquire();
    if (!conn) return tl::unexpected(store_error(conn.error()));
    auto r = xdb::update_conversation_provider_id(conn->get(), conversation_id, provider_id.view());
    if (!r) return tl::unexpected(store_error(r.error()));
    return {};
  });
}

zazi::Task<EngineResult<void>> update_thread(zazi::App& app, const Thread& thread) {
  std::int64_t id = thread.id;
  ThreadSettings settings = thread.settings;
  XLOG_DEBUG("tovana_ai_chat::xai_chat::thread::update_thread", "update_thread, thread=" + debug_string(thread));
  return store_task(app, [id, settings](::xdb::Pool& pool) -> EngineResult<void> {
    auto conn = pool.acquire();
    if (!conn) return tl::unexpected(store_error(conn.error()));
    auto r = xdb::update_thread(conn->get(), id, settings);
    if (!r) return tl::unexpected(store_error(r.error()));
    return {};
  });
}

}  // namespace tovana_ai_chat
