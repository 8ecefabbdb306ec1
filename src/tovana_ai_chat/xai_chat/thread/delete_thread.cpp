/*
 * Takes an open thread out of the store and out of the window. What the deletion needs is gathered
 * from the thread's messages first; a store job then deletes the row and the content files, while
 * the window drops the thread without waiting for that job. A failed job is reported as a toast.
 */
#include "tovana_ai_chat/xai_chat/content/delete_content_files.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xdb/thread/delete_thread.h"

namespace tovana_ai_chat {

void delete_thread(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t thread_id) {
  const AIChatWindowState& w = window.read(app);
  auto thread = find_open_thread(app, w, thread_id);
  if (!thread) return;
  // Comes before the delete job is made, so the replies are told to stop before their rows go.
  cancel_thread_replies(app, thread_id);
  std::vector<ai::Content> contents;
  std::vector<std::int64_t> message_ids;
  // The job gets only the pool and its captures, so contents are copied out here. A message
  // without content still adds its id, which the bookmarks need.
  for (const auto& m : thread->read(app).message_vec_entity.read(app)) {
    message_ids.push_back(m.read(app).id);
    if (m.read(app).content) contents.push_back(*m.read(app).content);
  }
  std::filesystem::path files_dir = app.global<ChatEngine>().files_dir;
  // The row goes first: files of a row that could not be deleted stay readable.
  auto job = store_task(app, [thread_id, contents, files_dir](::xdb::Pool& pool) -> EngineResult<void> {
    auto conn = pool.acquire();
    if (!conn) return tl::unexpected(store_error(conn.error()));
    auto deleted = xdb::delete_thread(conn->get(), thread_id);
    if (!deleted) return tl::unexpected(store_error(deleted.error()));
    for (const auto& c : contents) delete_content_files_now(c, files_dir);
    return {};
  });
  detach_with_toast(app, std::move(job), w.toaster, "Unable to delete thread");
  w.conversation.read(app).thread_vec_entity.remove_by_id(app, thread_id);
  app.notify(w.conversation.read(app).thread_vec_entity.entity().entity_id());
  w.threads_resizable_group.update(app, [](ResizableGroup& g, zazi::Context<ResizableGroup>& cx) {
    g.panels.clear();
    g.sizes.clear();
    cx.notify();
  });
  // Its bookmarks go with it.
  std::span<const std::int64_t> ids(message_ids);
  // `ids` only views `message_ids`, which lives until this function returns.
  w.bookmarked_message_vec_entity.remove_by_ids(app, ids);
}

}  // namespace tovana_ai_chat
