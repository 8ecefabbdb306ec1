/*
 * Changes a conversation's pinned or temporary flag in the window's entities and hands the same
 * value to the store. The window shows the new flag without waiting for the store; write_store_row
 * gets a key, the statement, the toaster and the message for a failure. Views are told through the
 * preview list, since updating a single preview here does not notify.
 */
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xdb/conversation/update_conversation_is_pinned.h"
#include "tovana_ai_chat/xdb/conversation/update_conversation_is_temporary.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {
// Searches the list by id and returns the entity's handle, or none when the conversation is not
// listed.
std::optional<zazi::Entity<ConversationPreview>> find_preview(const zazi::App& app, const AIChatWindowState& w,
                                                              std::int64_t id) {
  for (const auto& p : w.conversation_preview_vec_entity.read(app)) {
    if (p.read(app).id == id) return p;
  }
  return std::nullopt;
}
}  // namespace

void change_conversation_is_pinned(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                                   std::int64_t conversation_id) {
  const AIChatWindowState& w = window.read(app);
  auto preview = find_preview(app, w, conversation_id);
  // The new value is derived from the preview, so without one neither the window nor the store
  // changes.
  if (!preview) return;
  bool pinned = preview->update(app, [](ConversationPreview& p, auto&) { return toggle_flag(p.is_pinned); });
  app.notify(w.conversation_preview_vec_entity.entity().entity_id());
  // The key names row and column: conversation 7 gives "conversations/7/is_pinned", which differs
  // from the key for its temporary flag. The job writes the value computed above instead of
  // toggling the stored one, so running it twice gives the same row.
  write_store_row(app, {xstd::str("conversations/", conversation_id, "/is_pinned"),
                        statement_job([conversation_id, pinned](::xdb::Connection& conn) {
                          return xdb::update_conversation_is_pinned(conn, conversation_id, pinned);
                        }),
                        w.toaster, "Unable to star conversation"});
}

// Sets a given value instead of toggling, in up to three places: the open conversation, the stored
// row and the preview.
void update_conversation_is_temporary(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                                      std::int64_t conversation_id, bool is_temporary) {
  const AIChatWindowState& w = window.read(app);
  // The row's conversation; the open one only when it is that one.
  w.conversation.update(app, [&](Conversation& c, zazi::Context<Conversation>& cx) {
    // The window may have another conversation open, whose flag must stay as it is.
    if (c.id != conversation_id) return;
    c.is_temporary = is_temporary;
    cx.notify();
  });
  // Written whether or not the conversation is open or listed, unlike the pinned flag, which needs
  // a preview.
  write_store_row(app, {xstd::str("conversations/", conversation_id, "/is_temporary"),
                        statement_job([conversation_id, is_temporary](::xdb::Connection& conn) {
                          return xdb::update_conversation_is_temporary(conn, conversation_id, is_temporary);
                        }),
                        w.toaster, "Unable to save conversation"});
  // A conversation without a preview skips only this step.
  if (auto preview = find_preview(app, w, conversation_id)) {
    preview->update(app, [&](ConversationPreview& p, auto&) { p.is_temporary = is_temporary; });
    app.notify(w.conversation_preview_vec_entity.entity().entity_id());
  }
}

}  // namespace tovana_ai_chat
