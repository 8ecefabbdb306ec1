/*
 * Asks a thread's own model for a conversation title, stores it and shows it. summarize_title_task
 * decides on the app side whether a title is due and builds the request, title_job streams the
 * answer and writes it to the store on the I/O runtime, and apply_title puts the name on screen.
 * The store comes first: if the request or the write fails, the names on screen stay as they were.
 */
#include "ai/provider/stream_language_request.h"
#include "tovana_ai_chat/xai/language_model/request_from_message.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xdb/conversation/update_conversation_name.h"
#include "xruntime/spawn_io.h"

namespace tovana_ai_chat {

namespace {

// Returns the title only after the store has accepted it, so its caller can treat a value as
// saved.
zazi::Future<EngineResult<std::string>> title_job(ai::Provider provider, ai::LanguageModelRequest request,
                                                  std::int64_t conversation_id, xdb::MainDb store) {
  auto answer = ai::stream_language_request(std::move(provider), std::move(request));
  tl::expected<ai::ResponseStream, ai::AppError> stream = co_await answer;
  if (!stream) co_return tl::unexpected(stream.error());
  std::string text;
  for (;;) {
    auto next = ai::next_stream_element(*stream);
    std::optional<ai::StreamElement> element = co_await next;
    if (!element) break;
    // Elements that carry no text are passed over as well, and the loop runs until the stream
    // ends. Text "Trip ", an error item and text "plan" give "Trip plan".
    if (*element && (*element)->is_text()) text += (*element)->text();  // error items are dropped
  }
  auto write = store.run(statement_job([conversation_id, text](::xdb::Connection& conn) {
    return xdb::update_conversation_name(conn, conversation_id, text);
  }));
  EngineResult<void> stored = co_await write;
  if (!stored) co_return tl::unexpected(stored.error());
  co_return text;
}

zazi::Future<EngineResult<void>> apply_title(zazi::Task<EngineResult<std::string>> job, std::int64_t conversation_id,
                                             zazi::Entity<Conversation> conversation,
                                             zazi::VecEntity<ConversationPreview> previews, zazi::AsyncApp cx) {
  EngineResult<std::string> title = co_await job;
  if (!title) co_return tl::unexpected(title.error());
  // Only the names on screen are shortened; the store received the full text from title_job.
  xstd::SharedString shown(shorten_conversation_name(*title));
  auto done = cx.update([&](zazi::App& app) {
    conversation.update(app, [&](Conversation& c, zazi::Context<Conversation>& ccx) {
      c.name = shown;
      ccx.notify();
    });
    // The conversation and its preview are separate entities, so the name is set on both. No
    // preview with this id is fine: the loop then changes nothing.
    for (const auto& p : previews.read(app)) {
      if (p.read(app).id != conversation_id) continue;
      p.update(app, [&](ConversationPreview& preview, zazi::Context<ConversationPreview>& pcx) {
        preview.name = shown;
        pcx.notify();
      });
      break;
    }
    // The preview's own notify reaches those who observe that preview; this one is for observers
    // of the list.
    app.notify(previews.entity().entity_id());
  });
  (void)done;
  co_return EngineResult<void>{};
}

}  // namespace

zazi::Task<EngineResult<void>> summarize_title_task(zazi::App& app, std::int64_t conversation_id, std::int64_t thread_id,
                                                    const zazi::Entity<Conversation>& conversation,
                                                    const zazi::VecEntity<ConversationPreview>& previews,
                                                    const ProviderModels& models) {
  using Out = zazi::Task<EngineResult<void>>;
  const auto& threads = conversation.read(app).thread_vec_entity.read(app);
  // Only the first thread gives the title, so a conversation with three threads asks once, not
  // three times. The id check also covers a window that has moved on to another conversation
  // during the send: its first thread has a different id. Each case without a title returns a
  // finished, successful task, so the caller logs no error.
  if (threads.empty() || threads.front().read(app).id != thread_id) return Out::ready(EngineResult<void>{});
  const Thread& thread = threads.front().read(app);
  const auto& messages = thread.message_vec_entity.read(app);
  // The last message is the assistant's, since a send pushes it after the user's. The title is
  // therefore made from the reply, and a reply that never got content gives none.
  if (messages.empty() || !messages.back().read(app).content) return Out::ready(EngineResult<void>{});
  xstd::SharedString text = ai::content_text(*messages.back().read(app).content);
  if (text.empty()) return Out::ready(EngineResult<void>{});
  auto found = find_provider_model(app, models, thread.settings.provider_id, thread.settings.model_id);
  if (!found || found->model().is_image()) return Out::ready(EngineResult<void>{});
  ai::LanguageModelRequest request =
      request_from_text(xstd::SharedString(std::string(kTitlePrompt) + text.str()), ai::model_id(found->model()));
  auto job = xruntime::spawn_io(app, title_job(found->provider(), std::move(request), conversation_id,
                                                app.global<xdb::MainDb>()));
  return app.spawn([job = std::move(job), conversation_id, conversation, previews](zazi::AsyncApp& cx) mutable {
    return apply_title(std::move(job), conversation_id, conversation, previews, cx);
  });
}

}  // namespace tovana_ai_chat
