// g++ 12 at -O2 misreads the release of a coroutine frame holding a vector as a free of a
// non-heap pointer.
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"

#include "tovana_ai_chat/xai_chat/content/delete_content_files.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/records.h"
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xdb/conversation/delete_conversation.h"
#include "tovana_ai_chat/xdb/thread/read_conversation_threads_messages.h"

namespace tovana_ai_chat {

namespace {

// Reads what the conversation holds, deletes its row, then removes its files and its bookmarks.
zazi::Future<EngineResult<void>> delete_job(std::int64_t id, zazi::VecEntity<Message> bookmarks, zazi::AsyncApp cx) {
  auto run = cx.update([&](zazi::App& app) {
    std::filesystem::path files_dir = app.global<ChatEngine>().files_dir;
    return store_task(app, [id, files_dir](::xdb::Pool& pool) -> EngineResult<std::vector<std::int64_t>> {
      // The read comes before the delete because the message contents name the files to remove and
      // the thread ids select the bookmarks. A failed read returns with nothing deleted yet.
      auto threads = xdb::read_conversation_threads_messages(pool, id);
      if (!threads) return tl::unexpected(store_error(threads.error()));
      auto conn = pool.acquire();
      if (!conn) return tl::unexpected(store_error(conn.error()));
      // Files go only after this has succeeded, in the loop below, so a conversation whose row
      // could not be deleted keeps its files.
      auto deleted = xdb::delete_conversation(conn->get(), id);
      if (!deleted) return tl::unexpected(store_error(deleted.error()));
      std::vector<std::int64_t> thread_ids;
      for (const auto& t : *threads) {
        thread_ids.push_back(t.thread.id);
        for (const auto& m : t.messages) {
          Message message = message_from_record(m);
          if (message.content) delete_content_files_now(*message.content, files_dir);
        }
      }
      return thread_ids;
    });
  });
  // Two failures are told apart here: the app update that starts the job, and then the store job's
  // own result. Either one leaves the bookmarks as they are.
  if (!run) co_return tl::unexpected(run.error());
  EngineResult<std::vector<std::int64_t>> thread_ids = co_await *run;
  if (!thread_ids) co_return tl::unexpected(thread_ids.error());
  auto dropped = cx.update([&](zazi::App& app) {
    bookmarks.entity().update(app, [&](zazi::EntityList<Message>& list, zazi::Context<zazi::EntityList<Message>>& lcx) {
      // Bookmarks are matched by thread, not by message id: with thread_ids {4, 9}, bookmarks of
      // threads 4, 7 and 9 shrink to the one of thread 7. A conversation without threads removes
      // none.
      zazi::vec_entity_remove_where<Message>(list, lcx, [&](const Message& m) {
        return std::find(thread_ids->begin(), thread_ids->end(), m.thread_id) != thread_ids->end();
      });
    });
  });
  if (!dropped) co_return tl::unexpected(dropped.error());
  co_return EngineResult<void>{};
}

}  // namespace

// The sidebar side is done at once on the caller's turn, while rows, files and bookmarks follow in
// a spawned job whose failure shows up as a toast. The bookmark handle is copied out first because
// the job outlives the reference to the window state.
void delete_conversation(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t conversation_id) {
  const AIChatWindowState& w = window.read(app);
  zazi::VecEntity<Message> bookmarks = w.bookmarked_message_vec_entity;
  cancel_conversation_replies(app, conversation_id);
  w.conversation_preview_vec_entity.remove_by_id(app, conversation_id);
  app.notify(w.conversation_preview_vec_entity.entity().entity_id());
  detach_with_toast(
      app, app.spawn([conversation_id, bookmarks](zazi::AsyncApp& cx) { return delete_job(conversation_id, bookmarks, cx); }),
      w.toaster, "Unable to delete conversation");
}

}  // namespace tovana_ai_chat
