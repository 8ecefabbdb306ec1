#pragma once
// The provider/model entries the model selectors offer: every model of every provider, in provider
// order then model order, each paired with a copy of its provider. Nothing is dropped; an entry is
// only enabled or not:
//   - a provider that needs a key and has none: disabled, described "Provide your <name> API key in
//     settings to continue";
//   - the placeholder row of a served list (its id is the provider's id): disabled;
//   - anything else: enabled.
#include <vector>

#include "ai/provider/provider_model_item.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "zazi/app/app.h"

namespace tovana_ai_chat {

// The entries for one provider's current value.
std::vector<ai::ProviderModelItem> provider_model_items(const ai::Provider& provider);

// Reads provider_vec_entity of the state; changes no entity.
std::vector<ai::ProviderModelItem> xcompute_provider_models(const zazi::App& app, const AppState& state);

// Makes AppState's provider observers recompute the selector list with xcompute_provider_models.
// The start-up calls it once, before AppState is built.
void install_provider_models_compute(zazi::App& app);

}  // namespace tovana_ai_chat
