/*
 * Loads the threads and messages of one conversation from the store and puts them into the
 * window's conversation entity. The call itself takes a copy of the preview and a new load
 * generation, then the store read runs, and apply_load fills the window only if that generation is
 * still the current one. Id, name, provider and temporary flag come from the preview, and only the
 * threads come from the store.
 */
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/records.h"
#include "tovana_ai_chat/xdb/thread/read_conversation_threads_messages.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

zazi::Future<EngineResult<void>> apply_load(zazi::Task<EngineResult<std::vector<xdb::ThreadWithMessages>>> read,
                                            zazi::Entity<AIChatWindowState> window, std::uint64_t generation,
                                            ConversationPreview preview, zazi::AsyncApp cx) {
  auto rows = co_await read;
  // A failed read returns before the window is touched, so the conversation shown until now stays.
  if (!rows) co_return tl::unexpected(rows.error());
  XLOG_DEBUG("tovana_ai_chat::xai_chat::conversation::read_conversation_thread_vec_entity",
             xstd::str("read_conversation_thread_vec_entity, threads.len=", rows->size()));
  auto done = cx.update([&](zazi::App& app) {
    const AIChatWindowState& w = window.read(app);
    if (w.load_generation != generation) return;  // a newer load owns the window
    w.conversation.update(app, [&](Conversation& c, zazi::Context<Conversation>& ccx) {
      c.id = preview.id;
      c.name = preview.name;
      c.provider_id = preview.provider_id;
      c.is_temporary = preview.is_temporary.value_or(false);  // it is deleted at the next start
      // The old threads are dropped in the same update that adds the new ones, so no observer sees
      // a mix of two conversations.
      c.thread_vec_entity.clear(ccx);
      for (const auto& t : *rows) {
        Thread thread = thread_from_record(ccx, t.thread);
        for (const auto& m : t.messages) {
          Message message = message_from_record(m);
          thread.message_vec_entity.push(ccx, ccx.new_entity<Message>([&](auto&) { return message; }));
        }
        c.thread_vec_entity.push(ccx, ccx.new_entity<Thread>([&](auto&) { return thread; }));
      }
      ccx.notify();
      // The thread list is an entity of its own, so its observers are notified by its id besides
      // those of the conversation.
      ccx->notify(c.thread_vec_entity.entity().entity_id());
    });
    // Panels and sizes belong to the threads shown before and may differ in number from the new
    // ones, so both lists are emptied together.
    w.threads_resizable_group.update(app, [](ResizableGroup& g, zazi::Context<ResizableGroup>& gcx) {
      g.panels.clear();
      g.sizes.clear();
      gcx.notify();
    });
  });
  if (!done) co_return tl::unexpected(done.error());
  co_return EngineResult<void>{};
}

}  // namespace

LoadTask read_conversation_thread_vec_entity(zazi::App& app, std::int64_t conversation_id,
                                             const zazi::Entity<AIChatWindowState>& window) {
  std::optional<ConversationPreview> preview;
  for (const auto& p : window.read(app).conversation_preview_vec_entity.read(app)) {
    if (p.read(app).id == conversation_id) {
      preview = p.read(app);
      break;
    }
  }
  // An id without a preview counts as success: the task is ready at once, the window stays as it
  // is and the generation is not raised.
  if (!preview) return LoadTask::ready(EngineResult<void>{});
  // Raised at the start of the load, so the load started last wins whatever order the reads finish
  // in: A takes 7, B takes 8, and A finds 8 when it ends and leaves the window to B.
  std::uint64_t generation = window.update(app, [](AIChatWindowState& w, auto&) { return ++w.load_generation; });
  auto read = store_task(app, [conversation_id](::xdb::Pool& pool) -> EngineResult<std::vector<xdb::ThreadWithMessages>> {
    auto r = xdb::read_conversation_threads_messages(pool, conversation_id);
    if (!r) return tl::unexpected(store_error(r.error()));
    return std::move(*r);
  });
  return app.spawn([read = std::move(read), window, generation, preview = *preview](zazi::AsyncApp& cx) mutable {
    return apply_load(std::move(read), window, generation, preview, cx);
  });
}

}  // namespace tovana_ai_chat
