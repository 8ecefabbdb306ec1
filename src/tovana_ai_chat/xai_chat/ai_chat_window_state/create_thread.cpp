/*
 * Adds one thread to an existing conversation and shows the conversation page. create_thread runs
 * the insert as a store task; complete then reads the conversation's threads again from the store,
 * rather than appending the new one itself, and returns the new id. Errors travel back through the
 * task, and a conversation that is already full also raises a toast.
 */
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xdb/thread/add_thread.h"
#include "xlog/log.h"

namespace tovana_ai_chat {

namespace {

zazi::Future<EngineResult<std::int64_t>> complete(zazi::Task<EngineResult<std::optional<std::int64_t>>> insert,
                                                  std::int64_t conversation_id, zazi::Entity<AIChatWindowState> window,
                                                  zazi::AsyncApp cx) {
  EngineResult<std::optional<std::int64_t>> id = co_await insert;
  if (!id) co_return tl::unexpected(id.error());
  // Two layers: a failed result is a store error, while an empty optional inside a good result
  // means that the limit was reached and nothing was added.
  if (!*id) {
    auto shown = cx.update([&](zazi::App& app) {
      show_toast(app, window.read(app).toaster, "Conversation is limited to a maximum of 3 threads");
    });
    if (!shown) co_return tl::unexpected(shown.error());
    co_return tl::unexpected(EngineError("conversation should not have more than 3 threads"));
  }
  // Awaited before the tab changes, so the page opens with the threads already reloaded. Starting
  // the load and the load itself can each fail, hence the two checks.
  auto load = cx.update([&](zazi::App& app) { return read_conversation_thread_vec_entity(app, conversation_id, window); });
  if (!load) co_return tl::unexpected(load.error());
  EngineResult<void> loaded = co_await *load;
  if (!loaded) co_return tl::unexpected(loaded.error());
  auto shown = cx.update([&](zazi::App& app) {
    const AIChatWindowState& w = window.read(app);
    set_content_tab(app, window, 2);
    w.threads_resizable_group.update(app, [](ResizableGroup& g, auto&) {
      g.group_bounds.size = {};
    });
  });
  if (!shown) co_return tl::unexpected(shown.error());
  co_return **id;
}

}  // namespace

zazi::Task<EngineResult<std::int64_t>> create_thread(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                                                     std::int64_t conversation_id,
                                                     std::optional<xstd::SharedString> provider_id,
                                                     std::optional<xstd::SharedString> model_id) {
  // Only the provider and the model come from the caller; the other settings, such as the system
  // prompt, keep their defaults.
  ThreadSettings s;
  s.provider_id = std::move(provider_id);
  s.model_id = std::move(model_id);
  // Counting and inserting in one transaction keeps two additions at once within the limit.
  auto insert = store_task(app, [conversation_id, s](::xdb::Pool& pool) -> EngineResult<std::optional<std::int64_t>> {
    XLOG_DEBUG("tovana_ai_chat::xai_chat::ai_chat_window_state::create_thread", "create_conversation_thread");
    // The 3 is also in the toast and error texts above and in the cap of
    // create_conversation_and_threads; they have to change together.
    auto r = xdb::add_thread(pool, conversation_id, s, 3);
    if (!r) return tl::unexpected(store_error(r.error()));
    return *r;
  });
  return app.spawn([insert = std::move(insert), conversation_id, window](zazi::AsyncApp& cx) mutable {
    return complete(std::move(insert), conversation_id, window, cx);
  });
}

}  // namespace tovana_ai_chat
