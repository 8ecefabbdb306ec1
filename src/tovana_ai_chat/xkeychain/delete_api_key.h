#pragma once
#include <tl/expected.hpp>

#include "tovana_ai_chat/xkeychain/api_key_entry.h"
#include "xstd/shared_string.h"
#include "zazi/app/app.h"

namespace tovana_ai_chat {

// Removes the key stored for `api_base` through the App's Keychain. No stored key is no error: the
// key is gone either way. Other failures end the task with the keychain's error.
zazi::Task<tl::expected<void, zazi::Error>> delete_api_key(zazi::App& app, const xstd::SharedString& api_base);

}  // namespace tovana_ai_chat
