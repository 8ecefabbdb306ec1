/*
 * Sends one message to an image model and turns the reply into files on disk. image_send first
 * stores the user and assistant messages and adds them to the thread, then runs generate_job
 * through spawn_io, and finally puts the written content into the assistant message and the store.
 * The assistant message's id ties the steps together, since the message is looked up again after
 * the wait.
 */
#include "tovana_ai_chat/xai_chat/conversation/send_image_model_message.h"

#include "ai/api/image_request.h"
#include "ai/provider/image_request.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xai_chat/conversation/send_language_model_message.h"
#include "tovana_ai_chat/xai_chat/thread/content_writes.h"
#include "xfile/write_file.h"
#include "xlog/log.h"
#include "xruntime/spawn_io.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xai_chat::conversation::send_image_model_message";

// An empty result means that the part is to be dropped. Each kind that holds an image sets
// written, and the shared end of the function turns it into a File part.
zazi::Future<std::optional<ai::Part>> write_part(ai::Part part, std::filesystem::path files_dir,
                                                 std::shared_ptr<http_client::HttpClient> client) {
  std::filesystem::path target = xfile::new_file_stem(files_dir);
  // Starts as a failure, so only a write that succeeded can lead to a File part.
  xfile::WriteResult written = tl::unexpected(EngineError("not an image"));
  switch (part.kind()) {
    case ai::PartKind::Text:
    case ai::PartKind::Link:
      co_return part;
    case ai::PartKind::File:
      co_return std::nullopt;  // a path named by the provider is never read
    case ai::PartKind::RemoteFile: {
      std::string url = part.as_remote_file()->url.str();
      if (url.rfind("https://", 0) != 0) co_return std::nullopt;
      auto w = xfile::write_remote_file(client, url, target);
      written = co_await w;
      break;
    }
    case ai::PartKind::Base64File: {
      auto w = xfile::write_base64_file(part.as_base64_file()->base64.str(), target);
      written = co_await w;
      break;
    }
    case ai::PartKind::BytesFile: {
      // The body is taken out of the part and can be read only once. If none is left, the part is
      // dropped.
      std::shared_ptr<http_client::AsyncBody> body = part.as_bytes_file()->bytes.take();
      if (!body) co_return std::nullopt;
      auto w = xfile::write_async_body_file(std::move(*body), target);
      written = co_await w;
      break;
    }
  }
  // A failed write costs this one part, not the whole reply.
  if (!written) co_return std::nullopt;
  // The cast relies on the file type of xfile and ai::FileType having the same numeric values, so
  // a change to one enum needs the same change in the other.
  co_return ai::Part::file(ai::File{xstd::SharedString(written->path.string()), std::nullopt,
                                    static_cast<ai::FileType>(written->file_type)});
}

zazi::Future<EngineResult<std::optional<ai::Content>>> generate_job(ai::Provider provider, ai::ImageRequest request,
                                                                   ChatEngine engine) {
  auto answer = ai::image_request(std::move(provider), std::move(request));
  ai::ImageRequestResult result = co_await answer;
  if (!result) co_return tl::unexpected(result.error());
  auto write = write_image_content(std::move(*result), engine, engine.http_client);
  std::optional<ai::Content> content = co_await write;
  co_return content;
}

zazi::Future<EngineResult<std::int64_t>> image_send(ImageModelSend s, zazi::AsyncApp cx) {
  // The engine is copied out of the global because the job below needs it outside an app update.
  auto engine_global = cx.read_global<ChatEngine>();
  if (!engine_global) co_return tl::unexpected(engine_global.error());
  ChatEngine engine = std::move(*engine_global);
  std::int64_t thread_id = s.thread_id;
  std::string text = s.text;
  auto create = cx.update([&](zazi::App& app) {
    return store_task(app, [thread_id, text](::xdb::Pool& pool) {
      return create_user_assistant_messages(pool, thread_id, text);
    });
  });
  if (!create) co_return tl::unexpected(create.error());
  EngineResult<CreatedMessages> created = co_await *create;
  if (!created) co_return tl::unexpected(created.error());
  // Set as soon as the rows exist and before the steps that can still fail. A failed picture then
  // shows an error, but the text does not return to the composer, as it is already in the thread.
  if (s.user_message_stored) *s.user_message_stored = true;
  auto added = cx.update([&](zazi::App& app) { add_user_assistant_messages(app, s.thread, *created); });
  if (!added) {
    zazi::log_task_error(std::source_location::current(), added.error().debug_text());
    co_return tl::unexpected(added.error());
  }
  ai::ImageRequest request{s.model_id, xstd::SharedString(s.text), xstd::SharedString("1024x1024"), 1};
  auto generate = cx.update([&](zazi::App& app) {
    return xruntime::spawn_io(app, generate_job(std::move(s.provider), std::move(request), engine));
  });
  if (!generate) co_return tl::unexpected(generate.error());
  EngineResult<std::optional<ai::Content>> content = co_await *generate;
  if (!content) co_return tl::unexpected(content.error());
  std::int64_t assistant_id = created->assistant_message_id;
  auto applied = cx.update([&](zazi::App& app) {
    // The thread's list may have changed during the wait, so the message is searched by id instead
    // of keeping a handle. If it is no longer there, the lambda returns before the store write
    // too.
    auto found = find_entity_by_id(app, s.thread.read(app).message_vec_entity.read(app), assistant_id);
    if (!found) return;
    found->update(app, [&](Message& m, zazi::Context<Message>&) {
      m.content = *content;
      m.async_status = AsyncStatus::Completed;
    });
    // The store job gets its own copy, because it is detached and may outlive this coroutine. The
    // send therefore ends without waiting for the write.
    std::optional<ai::Content> copy = *content;
    auto store = store_task(app, [assistant_id, copy](::xdb::Pool& pool) {
      return write_message_content(pool, assistant_id, copy);
    });
    std::move(store).detach_with_error_log(app);
  });
  if (!applied) zazi::log_task_error(std::source_location::current(), applied.error().debug_text());
  XLOG_DEBUG(kTarget, "image send done");
  co_return s.thread_id;
}

}  // namespace

zazi::Future<std::optional<ai::Content>> write_image_content(std::optional<ai::Content> content, ChatEngine engine,
                                                            std::shared_ptr<http_client::HttpClient> client) {
  // Absent content and plain text hold no image and are returned unchanged.
  if (!content || content->is_text()) co_return content;
  std::vector<ai::Part> out;
  // Parts are written one after another, so their order is kept: a text, a good image and a failed
  // one give the text and one file. If every part is dropped, the result is an empty list, not
  // absent content.
  for (ai::Part& part : *content->as_parts()) {
    auto w = write_part(std::move(part), engine.files_dir, client);
    std::optional<ai::Part> written = co_await w;
    if (written) out.push_back(std::move(*written));
  }
  co_return ai::Content::parts(std::move(out));
}

// The send is moved into the task, which then owns all it needs after this call has returned.
zazi::Task<EngineResult<std::int64_t>> send_image_model_message(zazi::App& app, ImageModelSend send) {
  return app.spawn([send = std::move(send)](zazi::AsyncApp& cx) mutable { return image_send(std::move(send), cx); });
}

}  // namespace tovana_ai_chat
