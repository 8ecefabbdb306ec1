/*
 * Hands the key to the App's global Keychain. The user name is the same for each entry, so the API
 * base alone tells the entries apart.
 */
#include "tovana_ai_chat/xkeychain/create_api_key.h"

#include "xkeychain/keychain.h"

namespace tovana_ai_chat {

zazi::Task<tl::expected<void, zazi::Error>> create_api_key(zazi::App& app, const xstd::SharedString& api_base,
                                                           const xstd::SharedString& api_key) {
  return app.global<xkeychain::Keychain>().create_or_update(app, api_base.str(), std::string(kApiKeyUser),
                                                            api_key.str());
}

}  // namespace tovana_ai_chat
