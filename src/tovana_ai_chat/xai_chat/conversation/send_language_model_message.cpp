#include "tovana_ai_chat/xai_chat/conversation/send_language_model_message.h"

#include "ai/debug_text.h"
#include "ai/provider/stream_language_request.h"
#include "tovana_ai_chat/xai/language_model/request_from_message.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/thread/compute_user_content.h"
#include "tovana_ai_chat/xai_chat/thread/content_writes.h"
#include "tovana_ai_chat/xai_chat/thread/reply_stream.h"
#include "tovana_ai_chat/xdb/message/create_message.h"
#include "xlog/log.h"
#include "xruntime/io_runtime.h"
#include "xruntime/spawn_io.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xai_chat::conversation::send_language_model_message";

struct Snapshot {
  std::vector<Message> messages;
  ThreadSettings settings;
};

zazi::Future<EngineResult<CreatedMessages>> create_job(xdb::MainDb store, std::int64_t thread_id, std::string text) {
  XLOG_DEBUG("tovana_ai_chat::xai_chat::thread::create_user_assistant_messages", "create_user_assistant_messages");
  auto job = store.run(
      [thread_id, text](::xdb::Pool& pool) { return create_user_assistant_messages(pool, thread_id, text); });
  auto out = co_await job;
  co_return out;
}

zazi::Future<ai::LanguageModelRequest> request_job(Snapshot snapshot, ai::LanguageModel model) {
  auto job = xruntime::blocking([snapshot = std::move(snapshot), model = std::move(model)] {
    return request_from_message(snapshot.messages, model, snapshot.settings);
  });
  auto out = co_await job;
  co_return out;
}

zazi::Future<tl::expected<ai::ResponseStream, ai::AppError>> provider_job(ai::Provider provider,
                                                                           ai::LanguageModelRequest request) {
  auto answer = ai::stream_language_request(std::move(provider), std::move(request));
  auto out = co_await answer;
  co_return out;
}

// Spawns `future` on the I/O runtime; the error when the App is gone.
template <class T>
tl::expected<zazi::Task<T>, EngineError> io(zazi::AsyncApp& cx, zazi::Future<T> future) {
  auto task = cx.update([&](zazi::App& app) { return xruntime::spawn_io(app, std::move(future)); });
  if (!task) return tl::unexpected(EngineError(task.error()));
  return std::move(*task);
}

// The task's output, or nothing once the reply was cancelled (the task is dropped then, and with it
// the work it waits for).
template <class T>
zazi::Future<std::optional<T>> unless_cancelled(zazi::Task<T> task, std::shared_ptr<ReplyHandOver> hand) {
  auto leaf = zazi::poll_fn([&task, &hand](const zazi::Waker& waker) -> std::optional<std::optional<T>> {
    if (hand->cancelled_or_register(waker)) return std::optional<std::optional<T>>(std::in_place);
    if (!task.poll(waker)) return std::nullopt;
    return std::optional<T>(task.take());
  });
  std::optional<T> out = co_await leaf;
  co_return out;
}

// While the reply's request runs, deleting its message, thread or conversation can cancel it.
struct ReplyEntry {
  std::shared_ptr<StreamingReplies> replies;
  const ReplyHandOver* hand;
  ReplyEntry(std::shared_ptr<StreamingReplies> r, StreamingReplies::Entry entry)
      : replies(std::move(r)), hand(entry.hand.lock().get()) {
    if (replies) replies->add(std::move(entry));
  }
  ~ReplyEntry() {
    if (replies) replies->remove(hand);
  }
  ReplyEntry(const ReplyEntry&) = delete;
  ReplyEntry& operator=(const ReplyEntry&) = delete;
};

// While a send runs its conversation counts as streaming (temporary conversations are then kept).
struct StreamingMark {
  std::shared_ptr<StreamingConversations> marks;
  std::int64_t conversation_id;
  StreamingMark(std::shared_ptr<StreamingConversations> m, std::int64_t id) : marks(std::move(m)), conversation_id(id) {
    marks->add(id, 1);
  }
  ~StreamingMark() { marks->add(conversation_id, -1); }
  StreamingMark(const StreamingMark&) = delete;
  StreamingMark& operator=(const StreamingMark&) = delete;
};

zazi::Future<EngineResult<std::int64_t>> language_send(LanguageModelSend s, zazi::AsyncApp cx) {
  auto conversation_id = cx.read_entity(s.thread, [](const Thread& t, zazi::App&) { return t.conversation_id; });
  if (!conversation_id) co_return tl::unexpected(conversation_id.error());
  auto engine_global = cx.read_global<ChatEngine>();
  if (!engine_global) co_return tl::unexpected(engine_global.error());
  ChatEngine engine = std::move(*engine_global);
  StreamingMark streaming(engine.streaming, *conversation_id);
  auto store_global = cx.read_global<xdb::MainDb>();
  if (!store_global) co_return tl::unexpected(store_global.error());
  xdb::MainDb store = std::move(*store_global);

  // Store the two messages.
  auto create_spawned = io(cx, create_job(store, s.thread_id, s.text));
  if (!create_spawned) co_return tl::unexpected(create_spawned.error());
  zazi::Task<EngineResult<CreatedMessages>> create = std::move(*create_spawned);
  EngineResult<CreatedMessages> created = co_await create;
  if (!created) co_return tl::unexpected(created.error());
  if (s.user_message_stored) *s.user_message_stored = true;

  // Show them.
  auto added = cx.update([&](zazi::App& app) { add_user_assistant_messages(app, s.thread, *created); });
  if (!added) zazi::log_task_error(std::source_location::current(), added.error().debug_text());
  MessageIds ids{created->user_message_id, created->assistant_message_id};

  // From here on the reply can be cancelled: deleting its message, thread or conversation.
  auto hand = std::make_shared<ReplyHandOver>();
  ReplyEntry entry(engine.replies, {*conversation_id, s.thread_id, ids.assistant_message_id, hand});

  // Links, web search and attachments, stored with the user message.
  auto content_task_spawned = io(cx, user_content_job(ids, s.text, s.attachments, s.web_search, engine, store));
  if (!content_task_spawned) co_return tl::unexpected(content_task_spawned.error());
  auto content_or_cancel = unless_cancelled(std::move(*content_task_spawned), hand);
  auto content_got = co_await content_or_cancel;
  if (!content_got) co_return s.thread_id;
  auto& content = *content_got;
  if (!content) co_return tl::unexpected(content.error());

  // The user message gets its full content; the request is built from copies of the history.
  auto snapshot = cx.update([&](zazi::App& app) {
    Snapshot snap;
    const Thread& thread = s.thread.read(app);
    for (const auto& m : thread.message_vec_entity.read(app)) {
      m.update(app, [&](Message& message, zazi::Context<Message>& mcx) {
        if (message.id != ids.user_message_id) return;
        message.content = content->second;
        // Its row reads the message, not the thread that the reply's deltas notify.
        mcx.notify();
      });
    }
    for (const auto& m : thread.message_vec_entity.read(app)) snap.messages.push_back(m.read(app));
    snap.settings = thread.settings;
    return snap;
  });
  if (!snapshot) co_return tl::unexpected(snapshot.error());
  auto build_spawned = io(cx, request_job(std::move(*snapshot), s.model));
  if (!build_spawned) co_return tl::unexpected(build_spawned.error());
  auto build_or_cancel = unless_cancelled(std::move(*build_spawned), hand);
  std::optional<ai::LanguageModelRequest> request = co_await build_or_cancel;
  if (!request) co_return s.thread_id;
  // The request holds the whole history: trace level only, as the other content records.
  if (xlog::enabled(xlog::Level::Trace, kTarget)) XLOG_TRACE(kTarget, "request=" + ai::debug_string(*request));
  XLOG_DEBUG(kTarget, xstd::str("user_message_id=", ids.user_message_id,
                                ", assistant_message_id=", ids.assistant_message_id));

  // The provider request.
  auto ask_spawned = io(cx, provider_job(std::move(s.provider), std::move(*request)));
  if (!ask_spawned) co_return tl::unexpected(ask_spawned.error());
  auto ask_or_cancel = unless_cancelled(std::move(*ask_spawned), hand);
  std::optional<tl::expected<ai::ResponseStream, ai::AppError>> answer = co_await ask_or_cancel;
  if (!answer) co_return s.thread_id;
  if (!*answer) {
    auto shown = cx.update([&](zazi::App& app) { show_error_toast(app, s.toaster, answer->error()); });
    if (!shown) co_return tl::unexpected(shown.error());
    co_return s.thread_id;
  }

  // The reply: read and joined on the I/O runtime, which hands the newest text to the store
  // writer; the message takes what arrived at most once a frame.
  auto slot = std::make_shared<ContentWriteSlot>(ids.assistant_message_id, !engine.write_every_delta);
  auto started = cx.update([&](zazi::App& app) { xruntime::spawn_io(app, run_content_writer(slot, store, engine.content_writes)).detach(); });
  if (!started) co_return tl::unexpected(started.error());
  auto reader_spawned = io(cx, read_reply(std::move(**answer), hand, slot, engine.write_every_delta));
  if (!reader_spawned) {
    slot->close_with_latest();
    co_return tl::unexpected(reader_spawned.error());
  }
  zazi::Task<void> reader = std::move(*reader_spawned);
  std::optional<EngineError> failure;
  for (;;) {
    auto next = hand->take();
    ReplyTake got = co_await next;
    if (got.cancelled) co_return s.thread_id;  // the reader drops the response; the row goes
    if (got.text) {
      auto shown = cx.update([&](zazi::App& app) {
        show_streamed_reply_text(app, s.thread, ids.assistant_message_id, std::move(*got.text));
      });
      // The App is gone: the reader is dropped with this task, and the store gets what arrived.
      if (!shown) co_return tl::unexpected(shown.error());
    }
    if (got.error && !failure) failure = std::move(got.error);
    if (got.ended) break;
    // Deltas that arrive meanwhile are joined by the reader.
    auto pause = xruntime::sleep(kReplyFrameInterval);
    co_await pause;
  }
  // The reader has handed over everything; it ends without waiting for anything.
  std::move(reader).detach();
  // What arrived is always stored, also when the reply ended with an error.
  auto final_write = slot->written(~std::uint64_t{0} >> 1);
  co_await final_write;
  if (failure) co_return tl::unexpected(*failure);
  if (auto e = slot->error()) co_return tl::unexpected(*e);
  XLOG_DEBUG(kTarget, xstd::str("response_stream completed, thread_id=", s.thread_id));
  co_return s.thread_id;
}

}  // namespace

EngineResult<CreatedMessages> create_user_assistant_messages(::xdb::Pool& pool, std::int64_t thread_id,
                                                             const std::string& text) {
  auto conn = pool.acquire();
  if (!conn) return tl::unexpected(store_error(conn.error()));
  CreatedMessages out;
  out.user_content = ai::Content::text(xstd::SharedString(text));
  auto json = ai::content_to_json(out.user_content);
  auto user = xdb::create_message(conn->get(), thread_id, xdb::MessageRole::User, json ? std::optional(*json) : std::nullopt);
  if (!user) return tl::unexpected(store_error(user.error()));
  auto assistant = xdb::create_message(conn->get(), thread_id, xdb::MessageRole::Assistant, std::nullopt);
  if (!assistant) return tl::unexpected(store_error(assistant.error()));
  out.user_message_id = *user;
  out.assistant_message_id = *assistant;
  return out;
}

void add_user_assistant_messages(zazi::App& app, const zazi::Entity<Thread>& thread, const CreatedMessages& created) {
  XLOG_DEBUG("tovana_ai_chat::xai_chat::thread::add_user_assistant_messages",
             xstd::str("add_user_assistant_messages, user_message_id=", created.user_message_id,
                       ", assistant_message_id=", created.assistant_message_id));
  zazi::VecEntity<Message> list = thread.read(app).message_vec_entity;
  std::int64_t thread_id = thread.read(app).id;
  Message user;
  user.id = created.user_message_id;
  user.thread_id = thread_id;
  user.role = ai::MessageRole::User;
  user.content = created.user_content;
  user.async_status = AsyncStatus::Ready;
  Message assistant;
  assistant.id = created.assistant_message_id;
  assistant.thread_id = thread_id;
  assistant.role = ai::MessageRole::Assistant;
  assistant.async_status = AsyncStatus::Awaiting;
  list.push(app, app.new_entity<Message>([&](auto&) { return user; }));
  list.push(app, app.new_entity<Message>([&](auto&) { return assistant; }));
}

zazi::Task<EngineResult<std::int64_t>> send_language_model_message(zazi::App& app, LanguageModelSend send) {
  return app.spawn([send = std::move(send)](zazi::AsyncApp& cx) mutable { return language_send(std::move(send), cx); });
}

}  // namespace tovana_ai_chat
