#pragma once
// The provider and model select's search: each row is matched as "<provider name> <model name>",
// rows without a match are dropped and the rest ordered by score, best first, ties in list order.
#include <span>
#include <string_view>
#include <vector>

#include "ai/provider/provider_model_item.h"

namespace ai_ui {

// The text a query is matched against.
std::string provider_model_search_text(const ai::ProviderModelItem& item);

// The empty query keeps every item, in order, with score 0.
std::vector<ai::ProviderModelItem> fuzzy_filter_items(std::span<const ai::ProviderModelItem> items,
                                                      std::string_view query);

}  // namespace ai_ui
