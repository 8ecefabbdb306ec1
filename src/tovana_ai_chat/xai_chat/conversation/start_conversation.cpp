/*
 * Turns the composer's content into a new conversation and sends its first message.
 * start_conversation checks the input, raises the creating flag and spawns start, which waits for
 * the new id, empties the composer and starts the sends. Each send is then awaited by its own
 * follow_up, which shows an error or goes on to the title. The follow_ups share one SendsLeft,
 * which holds what was taken from the composer. The creating flag has to go up before the first
 * wait and come down once the creation has answered, whether it succeeded or not.
 */
#include "tovana_ai_chat/xai_chat/operations.h"
#include "xlog/log.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xai_chat::conversation::start_conversation";

bool blank(std::string_view s) { return is_blank_text(s); }

// Waits for one send, then does the work that depends on its result. The window state is copied
// after the wait, so the toaster, conversation and preview list are those the window holds when
// the send ends, not when it began.
zazi::Future<EngineResult<void>> follow_up(zazi::Task<EngineResult<std::int64_t>> send, std::int64_t conversation_id,
                                           zazi::Entity<AIChatWindowState> window, ProviderModels models,
                                           std::shared_ptr<SendsLeft> left, zazi::AsyncApp cx) {
  EngineResult<std::int64_t> result = co_await send;
  auto state = cx.read_entity(window, [](const AIChatWindowState& w, zazi::App&) { return w; });
  if (!state) co_return tl::unexpected(state.error());
  auto shown = cx.update([&](zazi::App& app) {
    if (!result) show_error_toast(app, state->toaster, result.error());
    // Counted for a failed send as well as a good one: SendsLeft was made with the number of
    // tasks, so two sends need two calls here. It comes before the title request, so the count
    // does not wait for a title.
    left->ended(app);
  });
  if (!shown) zazi::log_task_error(std::source_location::current(), shown.error().debug_text());
  if (!result) co_return tl::unexpected(result.error());
  // A send also succeeds when its reply was cancelled or refused by the provider;
  // summarize_title_task then finds no reply text and returns a finished task.
  auto title = cx.update([&](zazi::App& app) {
    return summarize_title_task(app, conversation_id, *result, state->conversation,
                                state->conversation_preview_vec_entity, models);
  });
  if (!title) co_return tl::unexpected(title.error());
  EngineResult<void> titled = co_await *title;
  co_return titled;
}

zazi::Future<void> start(zazi::Task<EngineResult<std::int64_t>> create, zazi::Entity<AIChatWindowState> window,
                         ProviderModels models, std::string text, zazi::AsyncApp cx) {
  EngineResult<std::int64_t> id = co_await create;
  auto done = cx.update([&](zazi::App& app) {
    // Lowered before the result is looked at, so a failed creation also lets the user press Send
    // again.
    set_creating_conversation(app, window, false);
    const AIChatWindowState& w = window.read(app);
    if (!id) {
      show_toast(app, w.toaster, "Unable to create conversation");
      return;
    }
    ThreadsMessage message;
    ComposerTaken taken;
    const TransientConversation& composer = w.transient_conversation.read(app);
    // The message needs only the paths, while the taken copy keeps the whole file entries. Both
    // must be filled before the composer is cleared below.
    for (const auto& f : composer.file_path_vec_entity.read(app)) {
      message.attachments.push_back(f.read(app).path);
      taken.attachments.push_back(f.read(app));
    }
    message.web_search = composer.is_web_search_enabled;
    taken.web_search = composer.is_web_search_enabled;
    taken.text = text;
    w.transient_conversation.update(app, [](TransientConversation& t, zazi::Context<TransientConversation>& tcx) {
      t.message_content.reset();
      t.is_web_search_enabled = false;
      t.file_path_vec_entity.clear(tcx);
      tcx.notify();
    });
    // A fresh ThreadSettings puts every setting back to its default except provider and model, so
    // the next conversation starts with the same model selected.
    w.transient_thread.update(app, [](TransientThread& t, zazi::Context<TransientThread>& tcx) {
      ThreadSettings reset;
      reset.provider_id = t.settings.provider_id;
      reset.model_id = t.settings.model_id;
      t.settings = reset;
      tcx.notify();
    });
    expand_composer(app, window);
    set_content_tab(app, window, 2);
    message.text = text;
    message.conversation = w.conversation;
    message.toaster = w.toaster;
    message.provider_models = models;
    // One flag shared by the sends and SendsLeft: a send sets it once its user message is in the
    // store, even if the reply fails later.
    message.user_message_stored = std::make_shared<bool>(false);
    std::int64_t conversation_id = *id;
    auto tasks = send_conversation_threads_message(app, message);
    // The new conversation's composer gets the message back when no thread could store it.
    auto left = std::make_shared<SendsLeft>(tasks.size(), message.user_message_stored, window.downgrade(),
                                            std::move(taken));
    for (auto& task : tasks) {
      app.spawn([task = std::move(task), conversation_id, window, models, left](zazi::AsyncApp& fcx) mutable {
           return follow_up(std::move(task), conversation_id, window, models, left, fcx);
         }).detach_with_error_log(app);
    }
  });
  (void)done;
}

}  // namespace

void start_conversation(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, const ProviderModels& models) {
  const AIChatWindowState& w = window.read(app);
  // A second Send or Enter before the first creation's answer would create and bill twice.
  if (is_creating_conversation(app, window)) return;
  const TransientConversation& composer = w.transient_conversation.read(app);
  const ThreadSettings& settings = w.transient_thread.read(app).settings;
  if (!composer.message_content || blank(composer.message_content->view())) {
    show_toast(app, w.toaster, "Please enter a message");
    return;
  }
  if (!settings.provider_id || !settings.model_id) {
    show_toast(app, w.toaster, "Please select a model");
    return;
  }
  XLOG_DEBUG(kTarget, "start_conversation, provider_id=" + settings.provider_id->str() + ", model_id=" +
                          settings.model_id->str());
  std::string text = composer.message_content->str();
  // Set in the same call as the check above, before anything is awaited, so a second press finds
  // it set.
  set_creating_conversation(app, window, true);
  auto create = create_conversation_and_threads(app, window, 1);
  app.spawn([create = std::move(create), window, models, text](zazi::AsyncApp& cx) mutable {
       return start(std::move(create), window, models, text, cx);
     }).detach();
}

}  // namespace tovana_ai_chat
