#include "ai/provider/provider_entities.h"

#include <gtest/gtest.h>

#include "zazi/app/test_app.h"

namespace ai {
namespace {

HttpClientHandle fake_client() {
  auto owner = std::make_shared<int>(0);
  // The handle shares ownership of the int and carries its address as a client pointer. Copies can
  // be counted and compared, but nothing may be called through it, as no HttpClient object exists
  // there.
  return HttpClientHandle(owner, reinterpret_cast<http_client::HttpClient*>(owner.get()));
}

TEST(ProviderEntities, CatalogueCreatesElevenEntitiesInOrder) {
  zazi::TestApp t;
  HttpClientHandle client = fake_client();
  std::vector<std::string> created;
  // Registered before the catalogue is built, so that creations are recorded as they happen.
  auto subscription = t.update([&](zazi::App& app) {
    return app.observe_new<Provider>([&](zazi::Entity<Provider> entity, const auto&, zazi::App& app) {
      created.push_back(provider_id(app.read_entity(entity)).str());
    });
  });
  auto list = t.update([&](zazi::App& app) { return new_catalogue_providers(app, client, LocalApiBases{}); });

  // Compared before the second catalogue is built, because its creations would be appended to the
  // same vector.
  EXPECT_EQ(created, (std::vector<std::string>{"open-ai", "hugging-face", "stability", "open-router", "anthropic",
                                               "google-ai", "public-ai-co", "x-ai", "vercel", "lm-studio", "ollama"}));
  std::vector<std::string> listed;
  for (const auto& entity : list) listed.push_back(provider_id(t.read(entity)).str());
  EXPECT_EQ(listed, (std::vector<std::string>{"open-ai", "hugging-face", "stability", "anthropic", "google-ai",
                                              "public-ai-co", "x-ai", "vercel", "open-router", "ollama", "lm-studio"}));
  // Every provider holds the shared client, Ollama's client as its transport; given one of its
  // own, Ollama holds that instead.
  EXPECT_EQ(client.use_count(), 1 + 11);
  LocalApiBases own;
  own.ollama_transport = fake_client();
  auto apart = t.update([&](zazi::App& app) { return new_catalogue_providers(app, client, own); });
  // One local handle, eleven from the first catalogue and ten from the second make 22; the second
  // Ollama holds the separate transport.
  EXPECT_EQ(client.use_count(), 1 + 11 + 10);
  // Positions 9 and 10 follow the returned list, where ollama precedes lm-studio; in creation
  // order they are the other way round.
  EXPECT_EQ(provider_api_base(t.read(list[9])), "http://localhost:11434");
  EXPECT_EQ(provider_api_base(t.read(list[10])), "http://localhost:1234");
}

TEST(ProviderEntities, SnapshotIsIndependentOfTheEntity) {
  zazi::TestApp t;
  auto entity = t.update([&](zazi::App& app) { return new_open_router_provider(app, fake_client()); });
  Provider before = t.update([&](zazi::App& app) { return provider_snapshot(app, entity); });
  t.update([&](zazi::App& app) {
    entity.update(app, [](Provider& p, zazi::Context<Provider>& cx) {
      // The key is needed as well as the list: without one, OpenRouter keeps offering its
      // placeholder and the check on "fetched" below would fail.
      set_provider_api_key(p, SharedString("k"));
      LanguageModel m;
      m.id = "fetched";
      set_provider_fetched_models(p, {m});
      cx.notify();
    });
  });
  Provider after = t.update([&](zazi::App& app) { return provider_snapshot(app, entity); });
  EXPECT_FALSE(provider_api_key(before).has_value());
  EXPECT_EQ(model_id(provider_models(before)[0]), "open-router");  // still the placeholder
  EXPECT_EQ(model_id(provider_models(after)[0]), "fetched");
  // A snapshot copies the handle, not the client, so both copies point at the same one.
  EXPECT_EQ(before.get_if<OpenRouterProvider>()->http_client, after.get_if<OpenRouterProvider>()->http_client);
}

TEST(ProviderEntities, FindProviderModelByIds) {
  zazi::TestApp t;
  auto list = t.update([&](zazi::App& app) {
    Provider open_ai = open_ai_provider(fake_client());
    Provider xai = x_ai_provider(fake_client());
    ProviderModelItemList items;
    for (const Provider* p : {&open_ai, &xai}) {
      // provider_models returns a fresh list, so its rows can be moved from without touching the
      // provider.
      for (ProviderModel& m : provider_models(*p)) {
        items.items.push_back(app.new_entity<ProviderModelItem>(
            [&](zazi::Context<ProviderModelItem>&) { return ProviderModelItem(std::move(m), *p); }));
      }
    }
    return app.new_entity<ProviderModelItemList>([&](zazi::Context<ProviderModelItemList>&) { return items; });
  });
  // Flattens the found row to "provider/model", which lets a hit and a miss be compared as one
  // optional string.
  auto find = [&](std::optional<std::string_view> provider, std::optional<std::string_view> model) {
    return t.update([&](zazi::App& app) -> std::optional<std::string> {
      auto found = find_provider_model_by_ids(app, list, provider, model);
      if (!found) return std::nullopt;
      const ProviderModelItem& item = app.read_entity(*found);
      return provider_id(item.provider()).str() + "/" + model_id(item.model()).str();
    });
  };
  EXPECT_EQ(find("x-ai", "Grok4"), "x-ai/Grok4");
  EXPECT_EQ(find("open-ai", "dall-e-3"), "open-ai/dall-e-3");
  // Grok4 is in the list, but under x-ai; ids matching on different rows do not count.
  EXPECT_EQ(find("open-ai", "Grok4"), std::nullopt);
  // Ids are compared exactly, so a different case and an added hyphen miss "Grok4".
  EXPECT_EQ(find("x-ai", "grok-4"), std::nullopt);
  EXPECT_EQ(find(std::nullopt, "Grok4"), std::nullopt);
  EXPECT_EQ(find("x-ai", std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace ai
