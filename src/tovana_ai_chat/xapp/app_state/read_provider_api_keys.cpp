/*
 * Looks up each provider's API key under its base and puts it into the provider.
 * read_provider_api_keys starts an independent task per provider through read_api_key;
 * apply_api_key awaits the keychain, filters the bytes with is_usable_key, then sets the key and
 * notifies. One failed read does not stop the others. The Keychain global must be set beforehand,
 * and someone else must keep the providers alive, as the tasks hold them weakly.
 */
#include "tovana_ai_chat/xapp/app_state/read_provider_api_keys.h"

#include <string>

#include "tovana_ai_chat/xapp/app_tasks.h"
#include "xkeychain/keychain.h"
#include "xlog/log.h"
#include "xstd/utf8.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ui::xkeychain::read_api_key";

// The key goes into a request header: bytes that are not UTF-8 text, or that hold a control
// character (CR and LF among them), are no key.
bool is_usable_key(std::string_view key) {
  // Checked first, so that a C2 byte met below surely begins a two-byte character.
  if (!xstd::valid_utf8(key)) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    // Where char is signed, a byte such as C3 would be negative and count as below 0x20, refusing
    // ordinary non-ASCII text.
    const auto c = static_cast<unsigned char>(key[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // U+0080 to U+009F, the C1 controls.
    if (c == 0xC2 && i + 1 < key.size() && static_cast<unsigned char>(key[i + 1]) <= 0x9F) return false;
  }
  return true;
}

zazi::Future<tl::expected<void, zazi::Error>> apply_api_key(zazi::Task<xkeychain::ReadResult> read,
                                                            zazi::WeakEntity<ai::Provider> provider,
                                                            zazi::WeakApp app) {
  xkeychain::ReadResult credential = co_await read;
  if (!credential) {
    // Most providers have no key stored: that is no failure.
    if (xkeychain::is_missing_credential(credential.error())) {
      XLOG_DEBUG(kTarget, credential.error().message());
      co_return tl::expected<void, zazi::Error>();
    }
    co_return tl::unexpected(std::move(credential.error()));
  }
  if (!*credential) co_return tl::expected<void, zazi::Error>();
  std::string key((*credential)->secret.begin(), (*credential)->secret.end());
  std::optional<xstd::SharedString> usable;
  if (is_usable_key(key)) usable = xstd::SharedString(std::move(key));
  // `usable` is set even when empty, so unusable stored bytes remove an earlier key. A provider
  // released meanwhile makes this update fail.
  auto applied = zazi::update_weak_entity(provider, app, [&](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
    ai::set_provider_api_key(p, std::move(usable));
    cx.notify();
  });
  if (!applied) co_return tl::unexpected(std::move(applied.error()));
  co_return tl::expected<void, zazi::Error>();
}

}  // namespace

zazi::Task<tl::expected<void, zazi::Error>> read_api_key(const zazi::Entity<ai::Provider>& provider, zazi::App& app) {
  // An own copy, logged before it is moved into the read.
  std::string base(ai::provider_api_base(provider.read(app)).view());
  XLOG_DEBUG(kTarget, "set_api_key, api_url=" + base);
  zazi::Task<xkeychain::ReadResult> read = app.global<xkeychain::Keychain>().read(app, std::move(base));
  return app.spawn([read = std::move(read), weak = provider.downgrade()](zazi::WeakApp& cx) mutable {
    return apply_api_key(std::move(read), weak, cx);
  });
}

void read_provider_api_keys(zazi::App& app, const zazi::Entity<AppState>& app_state) {
  // Copies the handles out, so the loop does not iterate over the state's own list while tasks are
  // started.
  std::vector<zazi::Entity<ai::Provider>> providers = app_state.update(
      app, [](AppState& state, zazi::Context<AppState>& cx) { return state.provider_vec_entity.read(cx); });
  for (const zazi::Entity<ai::Provider>& provider : providers) {
    keep_task_with_error_log(app, read_api_key(provider, app));
  }
}

}  // namespace tovana_ai_chat
