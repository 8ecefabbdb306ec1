/*
 * Creates a conversation with its threads in the store, then mirrors it into the window.
 * create_conversation_with_threads is guarded by the creating_conversation flag; it starts
 * create_conversation_and_threads and passes the task to open_created, which clears the flag and
 * either opens the conversation page or raises a toast. In between, a store task writes the rows
 * and complete fills the conversation entity and the preview list. As the store comes first, a
 * failed write leaves the shown conversation and the previews as they were.
 */
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/records.h"
#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xai_chat::ai_chat_window_state::create_conversation_and_threads";

// The ids the store job hands to complete. thread_ids is in order of insertion, which becomes the
// order of the threads in the window.
struct Created {
  std::int64_t conversation_id = 0;
  std::vector<std::int64_t> thread_ids;
};

// The parameters are taken by value because the coroutine suspends at co_await, and references to
// the caller's locals could dangle by the time it resumes.
zazi::Future<EngineResult<std::int64_t>> complete(zazi::Task<EngineResult<Created>> job,
                                                  zazi::Entity<AIChatWindowState> window, ThreadSettings settings,
                                                  bool is_temporary, zazi::AsyncApp cx) {
  EngineResult<Created> created = co_await job;
  if (!created) co_return tl::unexpected(created.error());
  XLOG_DEBUG(kTarget, xstd::str("conversation_id=", created->conversation_id,
                                ", thread_ids=", xdb::id_list_text(created->thread_ids)));
  std::int64_t id = created->conversation_id;
  auto filled = cx.update([&](zazi::App& app) {
    const AIChatWindowState& w = window.read(app);
    // The threads get the settings the store received, not the composer's later values.
    w.conversation.update(app, [&](Conversation& c, zazi::Context<Conversation>& ccx) {
      // The entity is reused for the new conversation, so the threads of the one shown before have
      // to go first.
      c.thread_vec_entity.clear(ccx);
      for (std::int64_t thread_id : created->thread_ids) {
        Thread t = thread_from_settings(ccx, thread_id, id, settings);
        c.thread_vec_entity.push(ccx, ccx.new_entity<Thread>([&](auto&) { return t; }));
      }
      c.id = id;
      c.provider_id = settings.provider_id;
      c.is_temporary = is_temporary;
    });
    ConversationPreview p;
    p.id = id;
    p.provider_id = settings.provider_id;
    p.is_pinned = false;
    p.is_temporary = is_temporary;
    // The new conversation goes to the head of the list, so it shows up without the previews being
    // read again.
    w.conversation_preview_vec_entity.insert_first(app, app.new_entity<ConversationPreview>([&](auto&) { return p; }));
    app.notify(w.conversation_preview_vec_entity.entity().entity_id());
  });
  (void)filled;
  // The id is returned whether or not the window could be updated: the rows are committed by now,
  // so the creation itself succeeded.
  co_return id;
}

zazi::Future<void> open_created(zazi::Task<EngineResult<std::int64_t>> create, zazi::Entity<AIChatWindowState> window,
                                zazi::AsyncApp cx) {
  EngineResult<std::int64_t> id = co_await create;
  auto done = cx.update([&](zazi::App& app) {
    // Cleared ahead of the success test, so that a failed creation also lets the next one start.
    set_creating_conversation(app, window, false);
    const AIChatWindowState& w = window.read(app);
    if (!id) {
      zazi::log_task_error(std::source_location::current(), id.error().debug_text());
      // The user gets a fixed sentence; the error's details go to the log alone.
      show_toast(app, w.toaster, "Unable to create conversation");
      return;
    }
    expand_composer(app, window);
    // Besides showing the conversation page, this bumps load_generation, so an older conversation
    // load still pending cannot replace the one just created.
    set_content_tab(app, window, 2);
  });
  // done tells only whether the closure ran; a failed creation was already logged inside it.
  if (!done) zazi::log_task_error(std::source_location::current(), done.error().debug_text());
}

}  // namespace

bool is_creating_conversation(const zazi::App& app, const zazi::Entity<AIChatWindowState>& window) {
  return window.read(app).creating_conversation;
}

void set_creating_conversation(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, bool creating) {
  window.update(app, [&](AIChatWindowState& w, auto&) { w.creating_conversation = creating; });
}

void create_conversation_with_threads(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                                      std::size_t thread_count) {
  if (is_creating_conversation(app, window)) return;
  // Set before anything is spawned, so a second call made while the store is working returns at
  // the test above.
  set_creating_conversation(app, window, true);
  auto create = create_conversation_and_threads(app, window, thread_count);
  // The task is detached and captures the window handle, so the work goes on after this function
  // has returned.
  app.spawn([create = std::move(create), window](zazi::AsyncApp& cx) mutable {
       return open_created(std::move(create), window, cx);
     }).detach();
}

zazi::Task<EngineResult<std::int64_t>> create_conversation_and_threads(zazi::App& app,
                                                                       const zazi::Entity<AIChatWindowState>& window,
                                                                       std::size_t thread_count) {
  const AIChatWindowState& w = window.read(app);
  // Must be read before the next line resets it. The temporary choice counts for one conversation
  // and is used up even if the store then fails.
  bool is_temporary = w.transient_conversation.read(app).is_temporary;
  w.transient_conversation.update(app, [](TransientConversation& t, auto&) { t.is_temporary = false; });
  // A copy, so edits in the composer while the job runs change neither the stored rows nor the
  // threads built from them.
  TransientThread transient = w.transient_thread.read(app);
  // Asking for 5 threads creates 3; asking for 0 creates a conversation without threads.
  std::size_t count = std::min<std::size_t>(thread_count, 3);
  auto job = store_task(app, [transient, count, is_temporary](::xdb::Pool& pool) -> EngineResult<Created> {
    // The settings hold the system prompt, the user's own text: its length at debug, itself at trace.
    if (xlog::enabled(xlog::Level::Debug, kTarget)) {
      const ThreadSettings& t = transient.settings;
      XLOG_DEBUG(kTarget, xstd::str("create_conversation_and_thread, provider_id=", t.provider_id ? t.provider_id->view() : "None",
                                    ", model_id=", t.model_id ? t.model_id->view() : "None",
                                    ", system_prompt.len=", t.system_prompt ? t.system_prompt->size() : 0));
    }
    if (xlog::enabled(xlog::Level::Trace, kTarget)) {
      XLOG_TRACE(kTarget, "create_conversation_and_thread, transient_thread=" + debug_string(transient));
    }
    // One transaction covers all the inserts. Each early return below leaves before the commit,
    // which is reached only when the conversation and all its threads went in.
    auto tx = pool.begin();
    if (!tx) return tl::unexpected(store_error(tx.error()));
    const ThreadSettings& s = transient.settings;
    std::optional<std::string> provider_id;
    if (s.provider_id) provider_id = s.provider_id->str();
    auto id = xdb::create_conversation(tx->connection(), provider_id, is_temporary);
    if (!id) return tl::unexpected(store_error(id.error()));
    Created out;
    out.conversation_id = *id;
    for (std::size_t i = 0; i < count; ++i) {
      auto t = xdb::create_thread(tx->connection(), *id, s);
      if (!t) return tl::unexpected(store_error(t.error()));
      out.thread_ids.push_back(*t);
    }
    // A failed commit fails the whole creation: the ids gathered in out are dropped and complete
    // passes the error on.
    auto committed = tx->commit();
    if (!committed) return tl::unexpected(store_error(committed.error()));
    return out;
  });
  return app.spawn([job = std::move(job), window, settings = transient.settings, is_temporary](zazi::AsyncApp& cx) mutable {
    return complete(std::move(job), window, std::move(settings), is_temporary, cx);
  });
}

}  // namespace tovana_ai_chat
