#pragma once
// The placeholder row of a vendor whose model list comes from its server: disabled, no counts, no
// modalities, its id the vendor's id (the selector lists recognise it by that).
#include <string_view>

#include "ai/provider/provider_model.h"

namespace ai {

inline ProviderModel remote_models_placeholder_row(std::string_view id, std::string_view name,
                                                   std::string_view description) {
  LanguageModel model;
  model.id = SharedString::from_static(id);
  model.name = SharedString::from_static(name);
  model.description = SharedString::from_static(description);
  return ProviderModel(std::move(model));
}

}  // namespace ai
