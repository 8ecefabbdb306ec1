#pragma once
// Start-up loading of the providers' API keys: one keychain read per provider, every provider
// asked (the local servers too), each read its own App task. A key read is applied to its
// provider and notifies it; stored bytes that are not UTF-8 or hold a control character are
// applied as no key. A missing entry is a debug record; any other failure is logged with this
// module's call site and leaves that provider as it was. Keys are never logged.
#include <tl/expected.hpp>

#include "ai/provider/provider.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "zazi/app/app.h"

namespace tovana_ai_chat {

// Logs "set_api_key, api_url=" and the base (debug, "tovana_ui::xkeychain::read_api_key"), reads
// the key stored for that base through the Keychain global and applies it; the error is the
// keychain's.
zazi::Task<tl::expected<void, zazi::Error>> read_api_key(const zazi::Entity<ai::Provider>& provider, zazi::App& app);

// Walks provider_vec_entity in its order and keeps read_api_key for each as an App task.
void read_provider_api_keys(zazi::App& app, const zazi::Entity<AppState>& app_state);

}  // namespace tovana_ai_chat
