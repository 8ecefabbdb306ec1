#pragma once
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xsettings/ai_providers_section/provider_subsection.h"

namespace tovana_ai_chat {

// Reset: a local server's base back to its default (the provider notified, so the configuration
// file is written, the field shows the base and the model list is fetched from it); a key deleted
// from the keychain and, once deleted, dropped by the provider (the field then empty and editable).
// A failure is toasted in `toaster` and is the task's error, for the caller to log.
zazi::Task<EngineResult<void>> reset_provider_subsection(zazi::App& app, const ProviderSubsection& subsection,
                                                         const zazi::Entity<Toaster>& toaster);

}  // namespace tovana_ai_chat
