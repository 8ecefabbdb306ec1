#include "tovana_ai_chat/xapp/app_state/read_provider_api_keys.h"

#include <string>

#include "tovana_ai_chat/xapp/app_tasks.h"
#include "xkeychain/keychain.h"

namespace tovana_ai_chat {

namespace {

zazi::Future<tl::expected<void, zazi::Error>> apply_api_key(zazi::Task<xkeychain::ReadResult> read,
                                                            zazi::WeakEntity<ai::Provider> provider,
                                                            zazi::WeakApp app) {
  xkeychain::ReadResult credential = co_await read;
  if (!credential) co_return tl::unexpected(std::move(credential.error()));
  if (!*credential) co_return tl::expected<void, zazi::Error>();
  std::string key((*credential)->secret.begin(), (*credential)->secret.end());
  auto applied = zazi::update_weak_entity(provider, app, [&](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
    ai::set_provider_api_key(p, xstd::SharedString(std::move(key)));
    cx.notify();
  });
  if (!applied) co_return tl::unexpected(std::move(applied.error()));
  co_return tl::expected<void, zazi::Error>();
}

}  // namespace

zazi::Task<tl::expected<void, zazi::Error>> read_api_key(const zazi::Entity<ai::Provider>& provider, zazi::App& app) {
  std::string base(ai::provider_api_base(provider.read(app)).view());
  zazi::Task<xkeychain::ReadResult> read = app.global<xkeychain::Keychain>().read(app, std::move(base));
  return app.spawn([read = std::move(read), weak = provider.downgrade()](zazi::WeakApp& cx) mutable {
    return apply_api_key(std::move(read), weak, cx);
  });
}

void read_provider_api_keys(zazi::App& app, const zazi::Entity<AppState>& app_state) {
  std::vector<zazi::Entity<ai::Provider>> providers = app_state.update(
      app, [](AppState& state, zazi::Context<AppState>& cx) { return state.provider_vec_entity.read(cx); });
  for (const zazi::Entity<ai::Provider>& provider : providers) {
    keep_task_with_error_log(app, read_api_key(provider, app));
  }
}

}  // namespace tovana_ai_chat
