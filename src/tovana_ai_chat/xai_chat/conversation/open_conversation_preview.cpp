/*
 * Opens a conversation picked from the previews: it starts the load of its threads and switches
 * the content tab once that load is over. The window's load generation links the two halves, so a
 * load that finishes after a newer one has started changes nothing here.
 */
#include "tovana_ai_chat/xai_chat/operations.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

zazi::Future<void> show_when_loaded(LoadTask load, zazi::Entity<AIChatWindowState> window, std::uint64_t generation,
                                    zazi::AsyncApp cx) {
  EngineResult<void> loaded = co_await load;
  auto done = cx.update([&](zazi::App& app) {
    const AIChatWindowState& w = window.read(app);
    // This check stands before the error check, so the failure of an overtaken load raises no
    // toast.
    if (w.load_generation != generation) return;  // another load or page came after it
    if (!loaded) {
      zazi::log_task_error(std::source_location::current(), loaded.error().debug_text());
      show_toast(app, w.toaster, "Unable to open conversation");
      return;
    }
    set_content_tab(app, window, 2);
  });
  if (!done) zazi::log_task_error(std::source_location::current(), done.error().debug_text());
}

}  // namespace

void open_conversation_preview(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                               std::int64_t conversation_id) {
  XLOG_DEBUG("tovana_ai_chat::ai_chat::ai_chat_sidebar::xrender_conversation_preview_section",
             xstd::str("conversation_preview.id=", conversation_id));
  const AIChatWindowState& w = window.read(app);
  std::int64_t open = w.conversation.read(app).id;
  // Id 0 means that no conversation is open. Picking the one already open neither reloads it nor
  // switches the tab.
  if (open != 0 && open == conversation_id) return;
  // The conversation being opened stays, even when it is a temporary one of this run.
  delete_temporary_conversations(app, window, conversation_id);
  expand_composer(app, window);
  LoadTask load = read_conversation_thread_vec_entity(app, conversation_id, window);
  // Must be read after the load was started, because starting it raises the counter: 6 becomes 7
  // and 7 is kept. If another pick makes it 8, this one finds 8 != 7 and stops.
  const std::uint64_t generation = window.read(app).load_generation;  // the load's own
  app.spawn([load = std::move(load), window, generation](zazi::AsyncApp& cx) mutable {
       return show_when_loaded(std::move(load), window, generation, cx);
     }).detach();
}

}  // namespace tovana_ai_chat
