/*
 * Builds the application state and wires its parts together. The configuration is loaded first,
 * because the saved local server addresses are needed to create the providers; the lists and the
 * update state follow, and the observers come last. From then on data moves by notification: a
 * provider change rebuilds the shared model list through a hook kept as an App global, and a
 * change to one of the two local providers also stores its address in the configuration entity,
 * whose notification starts the delayed file write. The state owns the subscriptions that keep all
 * this running.
 */
#include "tovana_ai_chat/app_state/app_state.h"

#include <chrono>

#include "ai/provider/catalogue.h"
#include "ai/provider/provider_entities.h"
#include "network_http_client/network_http_client.h"
#include "tovana_ai_chat/app_config_state/app_config_writer.h"
#include "xapp/app_release.h"
#include "xlog/log.h"
#include "xstd/fatal.h"

namespace tovana_ai_chat {

namespace {

// Stores `base` into the configuration through `set`; the notification hands it to the writer.
template <class Set>
void store_local_base(zazi::App& app, const zazi::Entity<AppConfigState>& config, const zazi::Entity<ai::Provider>& provider,
                      Set set) {
  // Read out before the update begins, so the callback needs nothing from the provider. The
  // address is stored whatever caused the provider's notification, and the writer's delay folds a
  // burst of these into one file write.
  xstd::SharedString base = ai::provider_api_base(provider.read(app));
  config.update(app, [&](AppConfigState& state, zazi::Context<AppConfigState>& cx) {
    set(state, std::move(base));
    cx.notify();
  });
}

}  // namespace

// The hook is looked up again at each provider change, so one set late takes effect at the next
// change. The first fill of the list happens only if the hook is set before the state is created.
void set_provider_models_compute(zazi::App& app, ProviderModelsCompute compute) {
  app.set_global(ProviderModelsComputeHook{compute});
}

void replace_provider_model_entries(zazi::App& app, const zazi::VecEntity<ai::ProviderModelItem>& list,
                                    std::vector<ai::ProviderModelItem> items) {
  // The list object stays the same and only its content is replaced, so handles held elsewhere
  // remain valid. No items leaves it empty.
  list.clear(app);
  for (ai::ProviderModelItem& item : items) {
    auto entity = app.new_entity<ai::ProviderModelItem>(
        [&](zazi::Context<ai::ProviderModelItem>&) { return std::move(item); });
    list.push(app, entity);
  }
}

xupdate::UpdateState build_update_state() {
  auto version = xupdate::parse_semver(xapp::kAppVersionText);
  // The version text is a constant of the program, not user input, so a text that does not parse
  // stops the start instead of being reported as an ordinary error.
  if (!version) xstd::fatal("app version should be valid: " + version.error().message());
  xupdate::UpdateState state;
  state.app_id = xstd::SharedString(std::string(xapp::kAppId));
  state.app_name = xstd::SharedString(std::string(xapp::kAppName));
  state.app_version = std::move(*version);
  state.app_channel = xapp::build_app_channel();
  state.status = xupdate::UpdateStatus::idle();
  return state;
}

AppState AppState::create(const ai::HttpClientHandle& http_client, zazi::Context<AppState>& cx) {
  zazi::App& app = cx;
  AppState s;
  s.app_config_state = new_app_config_state_entity(app);
  s.subscriptions = start_app_config_writer(app, s.app_config_state);
  // Used just for the two addresses copied below, before further entities are created through the
  // App.
  const AppConfigState& config = s.app_config_state.read(app);

  ai::LocalApiBases bases;
  bases.lm_studio = config.lm_studio_api_base;
  bases.ollama = config.ollama_api_base;
  // The Ollama client's own connection pool, apart from the application's client and its time
  // limit: a local model may take minutes to load before the first byte.
  if (http_client) {
    // Made only when the caller supplies a client. Without one the transport keeps its default
    // value and no network client is created here.
    network_http_client::Options options;
    options.time_limit = std::chrono::minutes(10);
    bases.ollama_transport = network_http_client::NetworkHttpClient::create(std::move(options));
  }
  std::vector<zazi::Entity<ai::Provider>> listed = ai::new_catalogue_providers(app, http_client, bases);
  // Gives the listed providers a field by kind. Field and list hold the same entity, so a change
  // made through one is seen through the other.
  for (const zazi::Entity<ai::Provider>& provider : listed) {
    switch (provider.read(app).kind()) {
      case ai::ProviderKind::OpenAI:
        s.open_ai_provider = provider;
        break;
      case ai::ProviderKind::HuggingFace:
        s.hugging_face_provider = provider;
        break;
      case ai::ProviderKind::Stability:
        s.stability_provider = provider;
        break;
      case ai::ProviderKind::OpenRouter:
        s.open_router_provider = provider;
        break;
      case ai::ProviderKind::Anthropic:
        s.anthropic_provider = provider;
        break;
      case ai::ProviderKind::GoogleAI:
        s.google_ai_provider = provider;
        break;
      case ai::ProviderKind::PublicAICo:
        s.public_ai_provider = provider;
        break;
      case ai::ProviderKind::XAI:
        s.x_ai_provider = provider;
        break;
      case ai::ProviderKind::Vercel:
        s.vercel_provider = provider;
        break;
      case ai::ProviderKind::LMStudio:
        s.lm_studio_provider = provider;
        break;
      case ai::ProviderKind::Ollama:
        s.ollama_provider = provider;
        break;
      // This kind has no field of its own. If the catalogue lists it, it is still in the provider
      // list and observed like the others.
      case ai::ProviderKind::GitHubCopilot:
        break;
    }
  }

  s.provider_vec_entity = zazi::VecEntity<ai::Provider>::create(app, listed);
  s.prompt_vec_entity = zazi::VecEntity<Prompt>::create(app);
  s.provider_model_vec_entity = zazi::VecEntity<ai::ProviderModelItem>::create(app);

  xupdate::UpdateState update_state = build_update_state();
  s.update_state = app.new_entity<xupdate::UpdateState>(
      [&](zazi::Context<xupdate::UpdateState>&) { return std::move(update_state); });

  // The selectors list every provider's models from the start (those that need a key disabled),
  // not only once some provider changed: a first start with no key and no local server changes none.
  if (app.has_global<ProviderModelsComputeHook>() && app.global<ProviderModelsComputeHook>().compute) {
    // The hook gets the state before it is stored in its entity, so what it reads has to be filled
    // in by now: the provider fields and the lists are, the observers are not.
    replace_provider_model_entries(app, s.provider_model_vec_entity, app.global<ProviderModelsComputeHook>().compute(app, s));
  }

  // Every provider change rebuilds the entries of the model selectors.
  std::vector<zazi::Subscription> provider_subscriptions;
  // The callback holds the state weakly. The state owns these subscriptions, so a strong handle
  // would form a cycle that keeps it alive. Once the state is gone, or while no hook is set, the
  // list is left as it is.
  for (const zazi::Entity<ai::Provider>& provider : listed) {
    provider_subscriptions.push_back(
        app.observe(provider, [self = cx.entity().downgrade(), list = s.provider_model_vec_entity](zazi::App& app) {
          ProviderModelsCompute compute =
              app.has_global<ProviderModelsComputeHook>() ? app.global<ProviderModelsComputeHook>().compute : nullptr;
          auto state = self.upgrade();
          if (!compute || !state) return;
          replace_provider_model_entries(app, list, compute(app, state->read(app)));
        }));
  }

  // Needs the field filled by the switch above, so the catalogue has to list this provider; the
  // same holds for the next observer.
  s.subscriptions.push_back(app.observe(
      s.lm_studio_provider, [config = s.app_config_state](zazi::Entity<ai::Provider> provider, zazi::App& app) {
        store_local_base(
            app, config, provider,
            [](AppConfigState& c, xstd::SharedString base) { c.lm_studio_api_base = std::move(base); });
      }));
  s.subscriptions.push_back(app.observe(
      s.ollama_provider, [config = s.app_config_state](zazi::Entity<ai::Provider> provider, zazi::App& app) {
        store_local_base(
            app, config, provider,
            [](AppConfigState& c, xstd::SharedString base) { c.ollama_api_base = std::move(base); });
      }));
  // Dropping a subscription ends its observation, so all of them move into the state and last as
  // long as it does, the writer's included.
  for (zazi::Subscription& sub : provider_subscriptions) s.subscriptions.push_back(std::move(sub));
  return s;
}

zazi::Entity<AppState> new_app_state(zazi::App& app, const ai::HttpClientHandle& http_client) {
  return app.new_entity<AppState>([&](zazi::Context<AppState>& cx) { return AppState::create(http_client, cx); });
}

// The entity returned is the one stored as the global, so the caller and code that looks up the
// global share one state. new_app_state alone leaves the global untouched.
zazi::Entity<AppState> install_app_state(zazi::App& app, const ai::HttpClientHandle& http_client) {
  zazi::Entity<AppState> state = new_app_state(app, http_client);
  app.set_global<GlobalAppState>(GlobalAppState{state});
  return state;
}

}  // namespace tovana_ai_chat
