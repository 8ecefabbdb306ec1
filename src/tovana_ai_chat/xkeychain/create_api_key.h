#pragma once
#include <tl/expected.hpp>

#include "tovana_ai_chat/xkeychain/api_key_entry.h"
#include "xstd/shared_string.h"
#include "zazi/app/app.h"

namespace tovana_ai_chat {

// Writes (or replaces) the key stored for `api_base` through the App's Keychain; the task ends when
// the write has landed, with the keychain's error on failure.
zazi::Task<tl::expected<void, zazi::Error>> create_api_key(zazi::App& app, const xstd::SharedString& api_base,
                                                           const xstd::SharedString& api_key);

}  // namespace tovana_ai_chat
