#pragma once
// One composer message to every thread of a conversation: each thread's provider and model are
// looked up, its send starts (language or image model), and a thread task marks the thread's
// messages Completed when that send is over.
#include <cstdint>
#include <filesystem>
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
};

// One task per thread whose model was found, in thread order.
std::vector<zazi::Task<EngineResult<std::int64_t>>> send_conversation_threads_message(zazi::App& app,
                                                                                     const ThreadsMessage& message);

// The composer's Send in an open conversation. The composer (its text area, text and
// attachments; not its web-search flag) is emptied only once a send starts, so nothing typed is
// lost when no thread can send. True when a send started.
bool send_conversation_message(zazi::App& app, const zazi::Entity<AIChatWindowState>& window_state,
                               const ProviderModels& provider_models);

}  // namespace tovana_ai_chat
