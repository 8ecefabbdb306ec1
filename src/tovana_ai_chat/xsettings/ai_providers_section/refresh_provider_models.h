#pragma once
// The step both chains end with after a base was set or reset: the model list fetched from the new
// base, for the vendors that serve one.
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xsettings/ai_providers_section/provider_subsection.h"

namespace tovana_ai_chat {

// Fetches the list on the I/O runtime from a copy of the provider and sets it into the provider
// (notified). A failure shows its own text as a toast and is the result; the provider keeps its
// list. A vendor without a served list succeeds at once.
zazi::Future<EngineResult<void>> refresh_provider_models(zazi::AsyncApp app, zazi::Entity<ai::Provider> provider,
                                                         zazi::Entity<Toaster> toaster);

}  // namespace tovana_ai_chat
