#pragma once
// One composer message to every thread of a conversation: each thread's provider and model are
// looked up, its send starts (language or image model), and a thread task marks the thread's
// messages Completed when that send is over.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/provider/provider_model_item.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "zazi/app/vec_entity.h"

namespace tovana_ai_chat {

using ProviderModels = zazi::VecEntity<ai::ProviderModelItem>;

// A copy of the first entry whose provider id and model id equal the ids; nothing when either is
// absent or none matches.
std::optional<ai::ProviderModelItem> find_provider_model(const zazi::App& app, const ProviderModels& models,
                                                         const std::optional<xstd::SharedString>& provider_id,
                                                         const std::optional<xstd::SharedString>& model_id);

struct ThreadsMessage {
  std::string text;  // as typed
  std::vector<std::filesystem::path> attachments;
  bool web_search = false;
  zazi::Entity<Conversation> conversation;
  zazi::Entity<Toaster> toaster;
  ProviderModels provider_models;
  // Set once any thread has stored the user message; none: nobody asks.
  std::shared_ptr<bool> user_message_stored;
};

// What a Send took out of the composer.
struct ComposerTaken {
  std::string text;
  std::vector<FilePath> attachments;
  std::optional<bool> web_search;  // set when the Send turned web search off
};
// Puts what a Send took back into the composer, before anything typed or attached since: the user
// message reached no row, and the user would otherwise lose it.
void put_back_into_composer(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, const ComposerTaken& taken);

// Counts the sends of one message down; the last one to end puts the composer's message back
// when no thread stored it.
class SendsLeft {
 public:
  SendsLeft(std::size_t sends, std::shared_ptr<bool> stored, zazi::WeakEntity<AIChatWindowState> window,
            ComposerTaken taken)
      : left_(sends), stored_(std::move(stored)), window_(std::move(window)), taken_(std::move(taken)) {}
  // Main thread, once per send, after its failure was shown.
  void ended(zazi::App& app);

 private:
  std::size_t left_;
  std::shared_ptr<bool> stored_;
  zazi::WeakEntity<AIChatWindowState> window_;
  ComposerTaken taken_;
};

// One task per thread whose model was found, in thread order.
std::vector<zazi::Task<EngineResult<std::int64_t>>> send_conversation_threads_message(zazi::App& app,
                                                                                     const ThreadsMessage& message);

// The composer's Send in an open conversation. The composer (its text area, text and
// attachments; not its web-search flag) is emptied only once a send starts, so nothing typed is
// lost when no thread can send, and refilled when no thread could store the user message. True
// when a send started.
bool send_conversation_message(zazi::App& app, const zazi::Entity<AIChatWindowState>& window_state,
                               const ProviderModels& provider_models);

}  // namespace tovana_ai_chat
