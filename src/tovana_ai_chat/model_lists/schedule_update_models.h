#pragma once
// The hourly refresh of the model lists that vendors serve (OpenRouter, Ollama, PublicAI, LM Studio).
// One loop per provider, on the main thread:
//   wait 1 s; copy the provider; fetch its list on the I/O runtime; store it in the provider and
//   notify it (which recomputes the selector list); wait 3600 s; again (so fetches start 3601 s
//   plus the request time apart).
// A failed fetch ends the loop for good with "Failed to request models, provider_name=<name>" over
// the cause, logged at the call site that started it; the provider keeps what it had. The loop holds
// its provider weakly and ends quietly once the provider is gone, and ends with the release error
// once the application is gone. When two fetches of one provider overlap, the one that finishes last
// sets the list.
#include <vector>

#include <tl/expected.hpp>

#include "ai/provider/provider.h"
#include "zazi/app/app.h"

namespace tovana_ai_chat {

inline constexpr zazi::Duration kFirstModelsRefreshDelay = std::chrono::seconds(1);
inline constexpr zazi::Duration kModelsRefreshInterval = std::chrono::seconds(3600);

// The loop of one provider; ends only with an error, or with success when the provider is gone.
zazi::Future<tl::expected<void, zazi::Error>> provider_models_refresh_loop(zazi::WeakEntity<ai::Provider> provider,
                                                                          zazi::AsyncApp cx);

// Starts the loop of one provider and keeps it as an App task; its error is logged with this call site.
void start_model_list_refresh(zazi::WeakEntity<ai::Provider> provider, zazi::App& app);

// One loop per provider, in the given order (the chat window passes OpenRouter, Ollama, PublicAI
// and LM Studio).
void schedule_update_models(std::vector<zazi::Entity<ai::Provider>> providers, zazi::App& app);

}  // namespace tovana_ai_chat
