#pragma once
// The provider entities: one per catalogue vendor, created once at start-up and kept by the
// application for as long as it runs. Other work reads a provider through its entity and takes a
// copy when it leaves the main thread.
#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/catalogue.h"
#include "ai/provider/provider.h"
#include "ai/provider/provider_model_item.h"
#include "zazi/app/app.h"

namespace ai {

// Stores `provider` in a new entity, announced to the observers of new providers.
zazi::Entity<Provider> new_provider_entity(zazi::App& app, Provider provider);

// One constructor per vendor.
zazi::Entity<Provider> new_open_ai_provider(zazi::App& app, const HttpClientHandle& http_client);
zazi::Entity<Provider> new_hugging_face_provider(zazi::App& app, const HttpClientHandle& http_client);
zazi::Entity<Provider> new_stability_provider(zazi::App& app, const HttpClientHandle& http_client);
zazi::Entity<Provider> new_open_router_provider(zazi::App& app, const HttpClientHandle& http_client);
zazi::Entity<Provider> new_anthropic_provider(zazi::App& app, const HttpClientHandle& http_client);
zazi::Entity<Provider> new_google_ai_provider(zazi::App& app, const HttpClientHandle& http_client);
zazi::Entity<Provider> new_publicai_co_provider(zazi::App& app, const HttpClientHandle& http_client);
zazi::Entity<Provider> new_x_ai_provider(zazi::App& app, const HttpClientHandle& http_client);
zazi::Entity<Provider> new_vercel_provider(zazi::App& app, const HttpClientHandle& http_client);
zazi::Entity<Provider> new_lm_studio_provider(zazi::App& app, const HttpClientHandle& http_client);
zazi::Entity<Provider> new_ollama_provider(zazi::App& app, const HttpClientHandle& http_client);

// The eleven vendors, created in construction order (stored local bases applied right after their
// vendor is built), returned in the application's list order.
std::vector<zazi::Entity<Provider>> new_catalogue_providers(zazi::App& app, const HttpClientHandle& http_client,
                                                            const LocalApiBases& bases);

// A snapshot of the entity's provider for work that leaves the main thread.
inline Provider provider_snapshot(const zazi::App& app, const zazi::Entity<Provider>& entity) {
  return app.read_entity(entity);
}

// The entries of the provider and model select, in list order.
struct ProviderModelItemList {
  std::vector<zazi::Entity<ProviderModelItem>> items;
};

// The first entry whose provider id and model id equal the given ids; none when either is absent.
std::optional<zazi::Entity<ProviderModelItem>> find_provider_model_by_ids(
    const zazi::App& app, const zazi::Entity<ProviderModelItemList>& list, std::optional<std::string_view> provider_id,
    std::optional<std::string_view> model_id);

}  // namespace ai

XSTD_TYPE_NAME(ai::ProviderModelItemList, "ai::provider::provider_model::ProviderModelItemList");
