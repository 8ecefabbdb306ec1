#pragma once
// One user message to one language-model thread, and the reply streamed into a new assistant
// message on screen and in the store. Returns at once; the task ends with the thread id, or the
// error that ended the send (a provider that refuses the request is shown as a toast here and the
// send still ends with the thread id).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/provider/provider.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "zazi/app/app.h"

namespace tovana_ai_chat {

struct LanguageModelSend {
  std::int64_t thread_id = 0;
  std::string text;
  bool web_search = false;
  ai::Provider provider;
  ai::LanguageModel model;
  std::vector<std::filesystem::path> attachments;
  zazi::Entity<Thread> thread;
  zazi::Entity<Conversation> conversation;
  zazi::Entity<Toaster> toaster;
  // Set true (main thread) once the user message is in the store.
  std::shared_ptr<bool> user_message_stored;
};

zazi::Task<EngineResult<std::int64_t>> send_language_model_message(zazi::App& app, LanguageModelSend send);

// The store step both kinds of send begin with: the user message with the text and an empty
// assistant message, on one connection.
struct CreatedMessages {
  std::int64_t user_message_id = 0;
  std::int64_t assistant_message_id = 0;
  ai::Content user_content = ai::Content::text(xstd::SharedString());
};
EngineResult<CreatedMessages> create_user_assistant_messages(::xdb::Pool& pool, std::int64_t thread_id,
                                                             const std::string& text);
// Pushes the two messages onto the thread's list (inside an update).
void add_user_assistant_messages(zazi::App& app, const zazi::Entity<Thread>& thread, const CreatedMessages& created);

}  // namespace tovana_ai_chat
