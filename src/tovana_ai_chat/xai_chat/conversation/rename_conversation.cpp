/*
 * Renames a conversation in memory first, in its preview and in the open conversation if it is the
 * same one, and then hands the new name to the store. A failed store write is reported by a toast.
 */
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xdb/conversation/update_conversation_name.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

void rename_conversation(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t conversation_id,
                         xstd::SharedString name) {
  const AIChatWindowState& w = window.read(app);
  for (const auto& p : w.conversation_preview_vec_entity.read(app)) {
    if (p.read(app).id != conversation_id) continue;
    p.update(app, [&](ConversationPreview& preview, auto&) { preview.name = name; });
    // The name changed inside one preview entity, so the list's observers are notified separately.
    app.notify(w.conversation_preview_vec_entity.entity().entity_id());
    break;
  }
  if (w.conversation.read(app).id == conversation_id) {
    w.conversation.update(app, [&](Conversation& c, auto&) { c.name = name; });
  }
  // The key names one field of one row, such as "conversations/12/name". The job captures id and
  // name by value because it outlives this call.
  write_store_row(app, {xstd::str("conversations/", conversation_id, "/name"),
                        statement_job([conversation_id, name](::xdb::Connection& conn) {
                          return xdb::update_conversation_name(conn, conversation_id, name.view());
                        }),
                        w.toaster, "Unable to rename conversation"});
}

}  // namespace tovana_ai_chat
