/*
 * Scans a span of select rows for a provider and model id pair.
 */
#include "ai/provider/provider_model_item.h"

namespace ai {

const ProviderModelItem* find_provider_model_by_ids(std::span<const ProviderModelItem> items,
                                                    std::optional<std::string_view> provider_id,
                                                    std::optional<std::string_view> model_id) {
  if (!provider_id || !model_id) return nullptr;
  for (const ProviderModelItem& item : items) {
    // The result points into the caller's storage, so it lasts only while those items stay in
    // place.
    if (ai::provider_id(item.provider()) == *provider_id && ai::model_id(item.model()) == *model_id) return &item;
  }
  return nullptr;
}

}  // namespace ai
