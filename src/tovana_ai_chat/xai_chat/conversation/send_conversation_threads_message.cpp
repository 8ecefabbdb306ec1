/*
 * Takes the composer's message, starts one send for each thread that has a known model, and
 * empties the composer once at least one has started. Each send is wrapped twice: thread_task
 * marks the thread's messages Completed, then send_follow_up shows a failure and counts the send
 * down in SendsLeft. The sends and SendsLeft share one user_message_stored flag. If the last send
 * ends with the flag still false, the text and attachments go back into the composer.
 */
#include "tovana_ai_chat/xai_chat/conversation/send_conversation_threads_message.h"

#include <algorithm>

#include "ai/debug_text.h"
#include "tovana_ai_chat/xai_chat/conversation/send_image_model_message.h"
#include "tovana_ai_chat/xai_chat/conversation/send_language_model_message.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xai_chat::conversation::send_conversation_threads_message";

zazi::Future<EngineResult<std::int64_t>> thread_task(zazi::Task<EngineResult<std::int64_t>> send,
                                                     zazi::Entity<Thread> thread, zazi::AsyncApp cx) {
  EngineResult<std::int64_t> result = co_await send;
  XLOG_DEBUG(kTarget, result ? xstd::str("response=Ok(", *result, ")") : "response=Err(" + result.error().message() + ")");
  // Runs after a failed send as well, so no message of the thread stays in a running state. If the
  // update fails, that is only logged and the send's own result is still returned.
  auto marked = cx.update([&](zazi::App& app) {
    for (const auto& m : thread.read(app).message_vec_entity.read(app)) {
      m.update(app, [](Message& message, zazi::Context<Message>&) { message.async_status = AsyncStatus::Completed; });
    }
  });
  if (!marked) zazi::log_task_error(std::source_location::current(), marked.error().debug_text());
  co_return result;
}

zazi::Future<EngineResult<void>> send_follow_up(zazi::Task<EngineResult<std::int64_t>> task, zazi::Entity<Toaster> toaster,
                                                std::shared_ptr<SendsLeft> left, zazi::AsyncApp cx) {
  EngineResult<std::int64_t> result = co_await task;
  auto shown = cx.update([&](zazi::App& app) {
    // The toast comes before the countdown, so the last failure is shown before the text returns
    // to the composer.
    if (!result) show_error_toast(app, toaster, result.error());
    left->ended(app);
  });
  if (!shown) zazi::log_task_error(std::source_location::current(), shown.error().debug_text());
  if (result) co_return EngineResult<void>{};
  co_return tl::unexpected(result.error());
}

bool blank(std::string_view s) { return is_blank_text(s); }

}  // namespace

void put_back_into_composer(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, const ComposerTaken& taken) {
  const AIChatWindowState& w = window.read(app);
  const TransientConversation& composer = w.transient_conversation.read(app);
  // The taken text goes first and newer typing follows on its own line: "hello" taken and "wait"
  // typed since give "hello\nwait". With nothing typed since, no newline is added.
  std::string text = taken.text;
  if (composer.message_content && !composer.message_content->view().empty()) {
    text += "\n";
    text += composer.message_content->view();
  }
  // The paths attached since the Send are copied out here because the list is cleared in the
  // update below.
  std::vector<std::filesystem::path> since;
  for (const auto& f : composer.file_path_vec_entity.read(app)) since.push_back(f.read(app).path);
  w.transient_conversation.update(app, [&](TransientConversation& t, zazi::Context<TransientConversation>& cx) {
    t.message_content = xstd::SharedString(text);
    // An unset value means the Send did not change the flag, so the user's current choice stays.
    if (taken.web_search) t.is_web_search_enabled = *taken.web_search;
    t.file_path_vec_entity.clear(cx);
    for (const FilePath& f : taken.attachments) {
      t.file_path_vec_entity.push(cx, cx.new_entity<FilePath>([&](auto&) { return f; }));
    }
    for (const std::filesystem::path& p : since) {
      // A file attached again in the meantime is not listed twice: taken a.png and b.png, then
      // b.png and c.png since, give a.png, b.png, c.png.
      const bool again = std::any_of(taken.attachments.begin(), taken.attachments.end(),
                                     [&](const FilePath& f) { return f.path == p; });
      if (!again) t.file_path_vec_entity.push(cx, cx.new_entity<FilePath>([&](auto&) { return FilePath{p}; }));
    }
    cx.notify();
  });
  // The text area keeps its own text beside message_content, so both have to be set to agree.
  if (const auto& area = w.message_text_area) {
    area->update(app, [&](tovana_ui::TextArea& a, zazi::Context<tovana_ui::TextArea>& cx) {
      tovana_ui::kit_text_area_set_text(a, xstd::SharedString(text), cx);
    });
  }
}

void SendsLeft::ended(zazi::App& app) {
  // With two sends, the first call lowers left_ to 1 and returns, and the second reaches 0 and
  // looks at the flag. The test for 0 comes first because left_ is unsigned and would wrap around
  // on an extra call. stored_ must not be null.
  if (left_ == 0 || --left_ > 0 || *stored_) return;
  // The handle is weak, so pending sends do not keep a window alive. If it is gone, there is no
  // composer to refill.
  if (auto window = window_.upgrade()) put_back_into_composer(app, *window, taken_);
}

std::optional<ai::ProviderModelItem> find_provider_model(const zazi::App& app, const ProviderModels& models,
                                                         const std::optional<xstd::SharedString>& provider_id,
                                                         const std::optional<xstd::SharedString>& model_id) {
  if (!provider_id || !model_id) return std::nullopt;
  for (const auto& e : models.read(app)) {
    const ai::ProviderModelItem& item = e.read(app);
    // Both ids must match, since two providers may offer a model with the same id.
    if (ai::provider_id(item.provider()) == provider_id->view() && ai::model_id(item.model()) == model_id->view()) {
      return item;
    }
  }
  return std::nullopt;
}

std::vector<zazi::Task<EngineResult<std::int64_t>>> send_conversation_threads_message(zazi::App& app,
                                                                                     const ThreadsMessage& m) {
  if (xlog::enabled(xlog::Level::Trace, kTarget)) {
    std::string text = "message_content=";
    ai::append_debug_quoted(text, ai::cut_text(m.text));
    XLOG_TRACE(kTarget, text + xstd::str(", is_web_search_enabled=", m.web_search));
  }
  std::vector<zazi::Task<EngineResult<std::int64_t>>> out;
  zazi::EntityList<Thread> threads = m.conversation.read(app).thread_vec_entity.read(app);
  if (threads.empty()) {
    show_toast(app, m.toaster, "Unable to proceed with empty conversation threads");
    return out;
  }
  for (const auto& thread : threads) {
    const Thread& t = thread.read(app);
    std::int64_t thread_id = t.id;
    auto found = find_provider_model(app, m.provider_models, t.settings.provider_id, t.settings.model_id);
    // A thread without a known model is skipped with a toast and the others still send: three
    // threads, one of them without a model, give two tasks.
    if (!found) {
      show_toast(app, m.toaster, "Please select a model");
      continue;
    }
    XLOG_DEBUG(kTarget, xstd::str("thread_id=", thread_id));
    zazi::Task<EngineResult<std::int64_t>> send;
    // A model that is not an image model is taken to be a language model, and language() is
    // dereferenced on that ground. Attachments and the web search flag go only to language models.
    if (const ai::ImageModel* image = found->model().image()) {
      send = send_image_model_message(
          app, ImageModelSend{thread_id, m.text, image->id, found->provider(), thread, m.user_message_stored});
    } else {
      LanguageModelSend s{thread_id,     m.text,  m.web_search,   found->provider(), *found->model().language(),
                          m.attachments, thread,  m.conversation, m.toaster,         m.user_message_stored};
      send = send_language_model_message(app, std::move(s));
    }
    out.push_back(app.spawn([send = std::move(send), thread](zazi::AsyncApp& cx) mutable {
      return thread_task(std::move(send), thread, cx);
    }));
  }
  return out;
}

bool send_conversation_message(zazi::App& app, const zazi::Entity<AIChatWindowState>& window_state,
                               const ProviderModels& provider_models) {
  const AIChatWindowState& state = window_state.read(app);
  zazi::Entity<Toaster> toaster = state.toaster;
  zazi::Entity<TransientConversation> transient = state.transient_conversation;
  zazi::Entity<Conversation> conversation = state.conversation;
  const TransientConversation& composer = transient.read(app);
  if (conversation.read(app).id == 0) {
    show_toast(app, toaster, "Unable to find conversation");
    return false;
  }
  ThreadsMessage message;
  ComposerTaken taken;
  // Attachments are kept in two forms: plain paths for the sends and whole FilePath entries for
  // putting them back.
  for (const auto& f : composer.file_path_vec_entity.read(app)) {
    message.attachments.push_back(f.read(app).path);
    taken.attachments.push_back(f.read(app));
  }
  // Attached files alone are not enough: a blank text refuses the Send and leaves the composer
  // untouched.
  if (!composer.message_content || blank(composer.message_content->view())) {
    show_toast(app, toaster, "Please enter a message");
    return false;
  }
  message.text = composer.message_content->str();
  taken.text = message.text;
  message.web_search = composer.is_web_search_enabled;
  message.conversation = conversation;
  message.toaster = toaster;
  message.provider_models = provider_models;
  // A new flag for each message, so an earlier message that was stored cannot hide that this one
  // was not.
  message.user_message_stored = std::make_shared<bool>(false);
  std::optional<zazi::Entity<tovana_ui::TextArea>> area = state.message_text_area;
  auto tasks = send_conversation_threads_message(app, message);
  if (tasks.empty()) return false;  // nothing was sent: the composer keeps the text
  if (area) {
    area->update(app, [](tovana_ui::TextArea& t, zazi::Context<tovana_ui::TextArea>& cx) {
      tovana_ui::kit_text_area_set_text(t, xstd::SharedString(""), cx);
    });
  }
  // Web search stays on for the conversation's next messages until the user turns it off.
  transient.update(app, [](TransientConversation& t, zazi::Context<TransientConversation>& cx) {
    t.message_content.reset();
    t.file_path_vec_entity.clear(cx);
    cx.notify();
  });
  // The composer is empty while the sends run; a message no thread could store comes back.
  auto left = std::make_shared<SendsLeft>(tasks.size(), message.user_message_stored, window_state.downgrade(),
                                          std::move(taken));
  for (auto& task : tasks) {
    // Every follow-up shares the one SendsLeft, which lives until the last of them is done.
    app.spawn([task = std::move(task), toaster, left](zazi::AsyncApp& cx) mutable {
         return send_follow_up(std::move(task), toaster, left, cx);
       }).detach_with_error_log(app);
  }
  return true;
}

}  // namespace tovana_ai_chat
