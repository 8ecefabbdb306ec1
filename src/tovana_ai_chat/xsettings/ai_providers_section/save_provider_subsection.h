#pragma once
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xsettings/ai_providers_section/provider_subsection.h"

namespace tovana_ai_chat {

// Save: the base field's text checked and set (the model list then fetched from it), the key
// field's text stored in the keychain and then held by the provider; see provider_subsection.h for
// when nothing is written. The task ends with the failure's cause (already toasted in `toaster`),
// for the caller to detach with its error logged; the key is in no error text.
zazi::Task<EngineResult<void>> save_provider_subsection(zazi::App& app, const ProviderSubsection& subsection,
                                                        const zazi::Entity<Toaster>& toaster);

}  // namespace tovana_ai_chat
