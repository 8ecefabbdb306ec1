/*
 * Keeps a message's bookmark in step in three places: the flag on the message, the window's
 * bookmark list and the store. Both entry points change the screen state first and then queue the
 * write through store_pin, without waiting for it.
 */
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xdb/message/update_message_is_pinned.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {
// Toggling and removing use the same key for a message, such as "messages/12/is_pinned". A failed
// write is reported with the toast.
void store_pin(zazi::App& app, const AIChatWindowState& w, std::int64_t message_id, bool pinned) {
  write_store_row(app, {xstd::str("messages/", message_id, "/is_pinned"), statement_job([message_id, pinned](::xdb::Connection& conn) {
                          return xdb::update_message_is_pinned(conn, message_id, pinned);
                        }),
                        w.toaster, "Unable to save bookmark"});
}
}  // namespace

void change_bookmarked_message(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t thread_id,
                               std::int64_t message_id) {
  const AIChatWindowState& w = window.read(app);
  auto thread = find_open_thread(app, w, thread_id);
  if (!thread) return;
  auto message = find_entity_by_id(app, thread->read(app).message_vec_entity.read(app), message_id);
  if (!message) return;
  // The new value decides both the list change and the stored value, so the flag is read only
  // once.
  bool pinned = message->update(app, [](Message& m, auto&) { return toggle_flag(m.is_pinned); });
  // The log target keeps its earlier name: log filters select it.
  XLOG_DEBUG("tovana_ai_chat::xmodels::message::change_bookmarked_message",
             xstd::str("message_id=", message_id, ", is_pinned=", pinned));
  if (pinned) {
    // The list receives the thread's own entity, not a copy of the message, so later changes to
    // the message show in both places.
    w.bookmarked_message_vec_entity.insert_first(app, *message);
  } else {
    w.bookmarked_message_vec_entity.remove_by_id(app, message_id);
  }
  store_pin(app, w, message_id, pinned);
}

// Unlike the toggle, this works when the thread is not open: the bookmark list and the store are
// updated anyway, and the flag is cleared only if the message can be found. Calling it twice
// stores false again.
void delete_bookmarked_message(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t thread_id,
                               std::int64_t message_id) {
  const AIChatWindowState& w = window.read(app);
  w.bookmarked_message_vec_entity.remove_by_id(app, message_id);
  if (auto thread = find_open_thread(app, w, thread_id)) {
    if (auto message = find_entity_by_id(app, thread->read(app).message_vec_entity.read(app), message_id)) {
      message->update(app, [](Message& m, auto&) { m.is_pinned = false; });
    }
  }
  store_pin(app, w, message_id, false);
}

}  // namespace tovana_ai_chat
