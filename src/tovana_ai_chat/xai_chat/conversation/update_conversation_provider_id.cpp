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
    // Recorded before a connection is taken: a store that cannot give one still shows the attempt.
    XLOG_DEBUG("tovana_ai_chat::xai_chat::conversation::update_conversation_provider_id",
               xstd::str("update_conversation_provider_id, conversation_id=", conversation_id));
    return statement_job([&](::xdb::Connection& conn) {
      return xdb::update_conversation_provider_id(conn, conversation_id, provider_id.view());
    })(pool);
  });
}

zazi::Task<EngineResult<void>> update_thread(zazi::App& app, const Thread& thread) {
  std::int64_t id = thread.id;
  ThreadSettings settings = thread.settings;
  XLOG_DEBUG("tovana_ai_chat::xai_chat::thread::update_thread", "update_thread, thread=" + debug_string(thread));
  return store_task(app, statement_job([id, settings](::xdb::Connection& conn) {
    return xdb::update_thread(conn, id, settings);
  }));
}

}  // namespace tovana_ai_chat
