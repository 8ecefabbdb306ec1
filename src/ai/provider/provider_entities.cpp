/*
 * Puts vendor providers into application entities and looks up rows of the model select. The
 * per-vendor constructors build a plain Provider from the shared HTTP client and pass it to
 * new_provider_entity, and the catalogue reaches the same function through a callback, so entity
 * creation has a single path here.
 */
#include "ai/provider/provider_entities.h"

namespace ai {

zazi::Entity<Provider> new_provider_entity(zazi::App& app, Provider provider) {
  // The lambda borrows the parameter by reference and moves it out, so it must run at most once
  // and before this call returns.
  return app.new_entity<Provider>([&](zazi::Context<Provider>&) { return std::move(provider); });
}

zazi::Entity<Provider> new_open_ai_provider(zazi::App& app, const HttpClientHandle& http_client) {
  return new_provider_entity(app, open_ai_provider(http_client));
}
zazi::Entity<Provider> new_hugging_face_provider(zazi::App& app, const HttpClientHandle& http_client) {
  return new_provider_entity(app, hugging_face_provider(http_client));
}
zazi::Entity<Provider> new_stability_provider(zazi::App& app, const HttpClientHandle& http_client) {
  return new_provider_entity(app, stability_provider(http_client));
}
zazi::Entity<Provider> new_open_router_provider(zazi::App& app, const HttpClientHandle& http_client) {
  return new_provider_entity(app, open_router_provider(http_client));
}
zazi::Entity<Provider> new_anthropic_provider(zazi::App& app, const HttpClientHandle& http_client) {
  return new_provider_entity(app, anthropic_provider(http_client));
}
zazi::Entity<Provider> new_google_ai_provider(zazi::App& app, const HttpClientHandle& http_client) {
  return new_provider_entity(app, google_ai_provider(http_client));
}
zazi::Entity<Provider> new_publicai_co_provider(zazi::App& app, const HttpClientHandle& http_client) {
  return new_provider_entity(app, publicai_co_provider(http_client));
}
zazi::Entity<Provider> new_x_ai_provider(zazi::App& app, const HttpClientHandle& http_client) {
  return new_provider_entity(app, x_ai_provider(http_client));
}
zazi::Entity<Provider> new_vercel_provider(zazi::App& app, const HttpClientHandle& http_client) {
  return new_provider_entity(app, vercel_provider(http_client));
}
zazi::Entity<Provider> new_lm_studio_provider(zazi::App& app, const HttpClientHandle& http_client) {
  return new_provider_entity(app, lm_studio_provider(http_client));
}
zazi::Entity<Provider> new_ollama_provider(zazi::App& app, const HttpClientHandle& http_client) {
  return new_provider_entity(app, ollama_provider(http_client));
}

std::vector<zazi::Entity<Provider>> new_catalogue_providers(zazi::App& app, const HttpClientHandle& http_client,
                                                            const LocalApiBases& bases) {
  // The entity is made inside the callback, so observers see construction order while the result
  // has list order: open-router is announced fourth but listed ninth.
  return build_catalogue(http_client, bases, [&](Provider provider) { return new_provider_entity(app, std::move(provider)); });
}

std::optional<zazi::Entity<ProviderModelItem>> find_provider_model_by_ids(
    const zazi::App& app, const zazi::Entity<ProviderModelItemList>& list, std::optional<std::string_view> provider_id,
    std::optional<std::string_view> model_id) {
  if (!provider_id || !model_id) return std::nullopt;
  for (const zazi::Entity<ProviderModelItem>& entry : app.read_entity(list).items) {
    const ProviderModelItem& item = app.read_entity(entry);
    // The parameters hide the functions of the same names, hence the ai:: qualification. Both ids
    // must match on one row; with duplicates the earliest wins, and the returned handle refers to
    // the listed entity itself.
    if (ai::provider_id(item.provider()) == *provider_id && ai::model_id(item.model()) == *model_id) return entry;
  }
  return std::nullopt;
}

}  // namespace ai
