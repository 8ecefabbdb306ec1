/*
 * Turns the providers into the rows of the model selector. The rows of one provider are built from
 * its value alone, and the whole list joins those of each provider entity in the state. Both work
 * on copies, so enabling or describing a row here leaves the provider as it was.
 */
#include "tovana_ai_chat/model_lists/xcompute_provider_models.h"

#include <memory>
#include <string_view>

#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

constexpr std::string_view kTarget = "tovana_ai_chat::app_state::xcompute_provider_models";

// The rows that stand in for a served list that is not there yet: never a model to send to.
bool is_placeholder_id(std::string_view id) {
  // Compares ids only; the name, description and enabled flag of a row play no part.
  for (const ai::ProviderModel* placeholder :
       {&ai::open_router_remote_models_placeholder(), &ai::publicai_co_remote_models_placeholder(),
        &ai::lm_studio_remote_models_placeholder(), &ai::ollama_remote_models_placeholder()}) {
    if (ai::model_id(*placeholder).view() == id) return true;
  }
  return false;
}

void describe(ai::ProviderModel& model, ai::SharedString description) {
  std::visit([&](auto& m) { m.description = description; }, model.value());
}

}  // namespace

std::vector<ai::ProviderModelItem> provider_model_items(const ai::Provider& provider) {
  std::vector<ai::ProviderModel> models = ai::provider_models(provider);
  if (xlog::enabled(xlog::Level::Debug, kTarget)) {
    XLOG_DEBUG(kTarget, xstd::str("provider.name=", ai::provider_name(provider).view(), ", models.len=", models.size()));
  }
  // Asks whether a key is set, not whether it is usable. A blank key counts as one, so its
  // placeholder row keeps its own description and is disabled by id below.
  bool missing_key = ai::provider_requires_api_key(provider) && !ai::provider_api_key(provider);
  std::optional<ai::SharedString> missing_key_text;
  if (missing_key) missing_key_text = ai::SharedString(ai::missing_api_key_error(ai::provider_name(provider).view()));
  std::vector<ai::ProviderModelItem> items;
  items.reserve(models.size());
  // One copy for all rows: 2,000 rows hold 2,000 pointers to a single provider, not 2,000 model
  // lists.
  const auto shared = std::make_shared<const ai::Provider>(provider);
  for (ai::ProviderModel& model : models) {
    if (missing_key) {
      ai::set_model_enabled(model, false);
      describe(model, *missing_key_text);
    } else {
      // Overwrites the flag the row came with, so a fetched row stored as disabled becomes enabled
      // here.
      ai::set_model_enabled(model, !is_placeholder_id(ai::model_id(model).view()));
    }
    items.emplace_back(std::move(model), shared);
  }
  return items;
}

std::vector<ai::ProviderModelItem> xcompute_provider_models(const zazi::App& app, const AppState& state) {
  std::vector<ai::ProviderModelItem> items;
  for (const zazi::Entity<ai::Provider>& entity : state.provider_vec_entity.read(app)) {
    std::vector<ai::ProviderModelItem> of_provider = provider_model_items(app.read_entity(entity));
    for (ai::ProviderModelItem& item : of_provider) items.push_back(std::move(item));
  }
  return items;
}

void install_provider_models_compute(zazi::App& app) { set_provider_models_compute(app, &xcompute_provider_models); }

}  // namespace tovana_ai_chat
