#pragma once
// A provider's API key is one keychain entry: the entry's address is the provider's API base as the
// provider holds it (no normalisation: a changed base no longer finds the old entry), its user is
// "Bearer" and its secret the key's UTF-8 bytes. The system store files it under the target
// "vud:url=" + base + "#tovana-ai-chat". The key never appears in a log record or an error text.
#include <string_view>

namespace tovana_ai_chat {

inline constexpr std::string_view kApiKeyUser = "Bearer";

}  // namespace tovana_ai_chat
