/*
 * Applies a user's edits to a message on screen and queues its whole content for the store. An
 * edit is refused while a reply still owns the content, since the reply's text and the edit would
 * overwrite each other.
 */
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xai_chat/thread/content_writes.h"
#include "tovana_ai_chat/xmodels/message/apply_message_edit.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

// Two checks are needed because the status and the store writer are tracked apart: a message that
// is no longer awaiting can still have a content write registered. Without a ChatEngine or a
// registry only the status counts.
bool is_message_editable(const zazi::App& app, const Message& message) {
  if (message.async_status == AsyncStatus::Awaiting) return false;
  if (!app.has_global<ChatEngine>()) return true;
  const std::shared_ptr<ContentWriteRegistry>& writes = app.global<ChatEngine>().content_writes;
  return !writes || !writes->writes(message.id);
}

bool save_message_edits(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t thread_id,
                        std::int64_t message_id, const std::vector<MessageEditField>& edits) {
  constexpr const char* kTarget = "tovana_ai_chat::ai_chat::messages_section::actions_section::xedit_message_button";
  const AIChatWindowState& w = window.read(app);
  auto thread = find_open_thread(app, w, thread_id);
  if (!thread) return false;
  auto message = find_entity_by_id(app, thread->read(app).message_vec_entity.read(app), message_id);
  if (!message || !is_message_editable(app, message->read(app))) return false;
  // Edits are applied in the given order, each on the result of the one before.
  for (const MessageEditField& edit : edits) {
    message->update(app, [&](Message& m, zazi::Context<Message>& cx) {
      apply_message_edit(m, edit.part_index, edit.text);
      cx.notify();
    });
  }
  // Copied after the last edit, so the store gets one write with all of them.
  std::optional<ai::Content> content = message->read(app).content;
  XLOG_DEBUG(kTarget, xstd::str("message_id=", message_id, ", edits.len=", edits.size()));
  if (xlog::enabled(xlog::Level::Trace, kTarget)) {
    XLOG_TRACE(kTarget, "message content=" + (content ? "Some(" + ai::to_log_string(*content) + ")" : std::string("None")));
  }
  write_store_row(app, {xstd::str("messages/", message_id, "/content"),
                        [message_id, content](::xdb::Pool& pool) { return write_message_content(pool, message_id, content); },
                        w.toaster, "Unable to save message"});
  // True means the edit was accepted and queued; a store error comes later, as a toast.
  return true;
}

}  // namespace tovana_ai_chat
