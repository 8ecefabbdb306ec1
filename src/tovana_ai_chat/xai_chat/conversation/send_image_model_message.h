#pragma once
// One message to an image-model thread: the text is the prompt of one 1024x1024 picture; every
// returned image is saved in the files folder under a fresh UUID name and the assistant message's
// content becomes the list of those files. Only in-memory image kinds from the provider are
// written (bytes, base64, https addresses the engine fetches itself); a provider's file path is
// never read.
#include <cstdint>
#include <memory>
#include <string>

#include "ai/api/content.h"
#include "ai/provider/provider.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xmodels/thread/thread.h"

namespace tovana_ai_chat {

struct ImageModelSend {
  std::int64_t thread_id = 0;
  std::string text;
  xstd::SharedString model_id;
  ai::Provider provider;
  zazi::Entity<Thread> thread;
  // Set true (main thread) once the user message is in the store.
  std::shared_ptr<bool> user_message_stored;
};

zazi::Task<EngineResult<std::int64_t>> send_image_model_message(zazi::App& app, ImageModelSend send);

// The written form of an image reply (IoRuntime): text parts stay, in-memory images become File
// parts of written files, failed images and stored file or link parts from the provider are dropped.
zazi::Future<std::optional<ai::Content>> write_image_content(std::optional<ai::Content> content, ChatEngine engine,
                                                            std::shared_ptr<http_client::HttpClient> client);

}  // namespace tovana_ai_chat
