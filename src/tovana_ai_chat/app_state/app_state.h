#pragma once
// AppState: the one application-wide state entity, created once at start-up before any window. It
// owns the configuration entity, the update state, one entity per provider (eleven), the lists the
// windows show (providers, provider/model entries, saved prompts), the handles of the open chat
// and settings windows, and the observers that keep the configuration file in step:
//   - a change of the LM Studio or Ollama provider sets that provider's current API base in the
//     configuration, which the configuration's one writer then writes (app_config_writer.h);
//   - a change of any provider recomputes the provider/model entries (see set_provider_models_compute).
#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/provider.h"
#include "ai/provider/provider_model_item.h"
#include "tovana_ai_chat/app_config_state/app_config_state.h"
#include "tovana_ai_chat/xmodels/prompt/prompt.h"
#include "xstd/type_name.h"
#include "xupdate/update_state.h"
#include "zazi/app/app.h"
#include "zazi/app/vec_entity.h"
#include "zazi/app/window_id.h"

namespace tovana_ai_chat {

struct AppState {
  std::vector<zazi::Subscription> subscriptions;
  zazi::Entity<AppConfigState> app_config_state;
  zazi::Entity<xupdate::UpdateState> update_state;

  zazi::Entity<ai::Provider> open_ai_provider;
  zazi::Entity<ai::Provider> hugging_face_provider;
  zazi::Entity<ai::Provider> stability_provider;
  zazi::Entity<ai::Provider> open_router_provider;
  zazi::Entity<ai::Provider> anthropic_provider;
  zazi::Entity<ai::Provider> google_ai_provider;
  zazi::Entity<ai::Provider> public_ai_provider;
  zazi::Entity<ai::Provider> x_ai_provider;
  zazi::Entity<ai::Provider> vercel_provider;
  zazi::Entity<ai::Provider> lm_studio_provider;
  zazi::Entity<ai::Provider> ollama_provider;

  // The eleven providers in selector order: OpenAI, Hugging Face, Stability, Anthropic, GoogleAI,
  // PublicAI, xAI, Vercel, OpenRouter, Ollama, LM Studio.
  zazi::VecEntity<ai::Provider> provider_vec_entity;
  zazi::VecEntity<ai::ProviderModelItem> provider_model_vec_entity;
  zazi::VecEntity<Prompt> prompt_vec_entity;

  std::optional<zazi::AnyWindowHandle> ai_chat_window;
  std::optional<zazi::AnyWindowHandle> settings_window;

  // Builds the state inside its entity: reads the configuration, builds the providers (stored
  // local bases applied), the lists and the update state, and registers the observers. The HTTP
  // client is shared with every provider.
  static AppState create(const ai::HttpClientHandle& http_client, zazi::Context<AppState>& cx);
};

// The entity, as the start-up makes it.
zazi::Entity<AppState> new_app_state(zazi::App& app, const ai::HttpClientHandle& http_client);

// The App's own handle on its state, held for the App's whole life: the start-up's tasks hold the
// providers only weakly, so without it the state would be released when the start-up returns.
struct GlobalAppState {
  zazi::Entity<AppState> entity;
};

// new_app_state, kept as the App's GlobalAppState.
zazi::Entity<AppState> install_app_state(zazi::App& app, const ai::HttpClientHandle& http_client);

// The provider/model entries for the current providers, in provider order then model order. The
// model-list module installs its computation in the App; until one is installed a provider change
// leaves the entries as they are.
using ProviderModelsCompute = std::vector<ai::ProviderModelItem> (*)(const zazi::App& app, const AppState& state);
struct ProviderModelsComputeHook {
  ProviderModelsCompute compute = nullptr;
};
void set_provider_models_compute(zazi::App& app, ProviderModelsCompute compute);

// Replaces the entries of `list` with one new entity per item, in order (clear, then push each).
void replace_provider_model_entries(zazi::App& app, const zazi::VecEntity<ai::ProviderModelItem>& list,
                                    std::vector<ai::ProviderModelItem> items);

// The update state of this build: its identifier, name, version (fatal "app version should be
// valid" when the build text is no semantic version) and channel, status Idle.
xupdate::UpdateState build_update_state();

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::AppState, "tovana_ai_chat::app_state::app_state::AppState");
XSTD_TYPE_NAME(tovana_ai_chat::GlobalAppState, "tovana_ai_chat::app_state::app_state::GlobalAppState");
XSTD_TYPE_NAME(tovana_ai_chat::ProviderModelsComputeHook, "tovana_ai_chat::app_state::app_state::ProviderModelsComputeHook");
