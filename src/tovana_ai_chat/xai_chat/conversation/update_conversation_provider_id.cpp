/*
 * Queues the write of a conversation's provider id through write_store_row, under a key that names
 * the row and column, such as "conversations/7/provider_id" for id 7. Nothing on screen is changed
 * here, and the call is given no toaster and no error text, unlike the bookmark and message
 * writes. The closure owns copies of both values because it runs after this function's arguments
 * may be gone.
 */
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xdb/conversation/update_conversation_provider_id.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

void update_conversation_provider_id(zazi::App& app, xstd::SharedString provider_id, std::int64_t conversation_id) {
  write_store_row(app, {xstd::str("conversations/", conversation_id, "/provider_id"),
                        [provider_id, conversation_id](::xdb::Pool& pool) -> EngineResult<void> {
                          // Recorded before a connection is taken: a store that cannot give one still
                          // shows the attempt.
                          XLOG_DEBUG("tovana_ai_chat::xai_chat::conversation::update_conversation_provider_id",
                                     xstd::str("update_conversation_provider_id, conversation_id=", conversation_id));
                          // Capturing by reference is enough here: the job is called at once with
                          // the pool, while the outer closure's copies are alive.
                          return statement_job([&](::xdb::Connection& conn) {
                            return xdb::update_conversation_provider_id(conn, conversation_id, provider_id.view());
                          })(pool);
                        },
                        std::nullopt, {}});
}

}  // namespace tovana_ai_chat
