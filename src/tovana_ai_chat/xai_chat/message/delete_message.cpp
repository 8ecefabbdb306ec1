/*
 * Deletes one message from the screen, the store and, with its content, the files on disk. The
 * reply is cancelled first, then the store job is started, and the entry leaves the thread's list
 * and the bookmark list without waiting for that job.
 */
#include "tovana_ai_chat/xai_chat/content/delete_content_files.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xdb/message/delete_message.h"
#include "tovana_ai_chat/xmodels/message/is_message_deletable.h"

namespace tovana_ai_chat {

void delete_message(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t thread_id,
                    std::int64_t message_id) {
  const AIChatWindowState& w = window.read(app);
  auto thread = find_open_thread(app, w, thread_id);
  if (!thread) return;
  zazi::VecEntity<Message> list = thread->read(app).message_vec_entity;
  auto message = find_entity_by_id(app, list.read(app), message_id);
  if (!message || !is_message_deletable(message->read(app))) return;
  cancel_message_reply(app, message_id);
  // The job gets its own copies of the content and the directory, as it is handed only the pool
  // and the message leaves the lists below.
  std::optional<ai::Content> content = message->read(app).content;
  std::filesystem::path files_dir = app.global<ChatEngine>().files_dir;
  auto job = store_task(app, [message_id, content, files_dir](::xdb::Pool& pool) -> EngineResult<void> {
    auto conn = pool.acquire();
    if (!conn) return tl::unexpected(store_error(conn.error()));
    auto deleted = xdb::delete_message(conn->get(), message_id);
    if (!deleted) return tl::unexpected(store_error(deleted.error()));
    // Files go only after the row: if the row cannot be deleted, the stored message still has its
    // files.
    if (content) delete_content_files_now(*content, files_dir);
    return {};
  });
  detach_with_toast(app, std::move(job), w.toaster, "Unable to delete message");
  list.remove_by_id(app, message_id);
  w.bookmarked_message_vec_entity.remove_by_id(app, message_id);
}

}  // namespace tovana_ai_chat
