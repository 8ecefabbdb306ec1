#pragma once
// The provider and model select's search: each row is matched as "<provider name> <model name>",
// rows without a match are dropped and the rest ordered by score, best first, ties in list order.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/provider/provider_model_item.h"

namespace ai_ui {

// The text a query is matched against.
std::string provider_model_search_text(const ai::ProviderModelItem& item);

// The text a query is matched against, written into `out` (which keeps its room).
void provider_model_search_text(const ai::ProviderModelItem& item, std::string& out);

// Of `positions` (ascending, into `texts`), those whose text matches `query`, with their scores,
// best first, ties in list order; the empty query keeps them all, in order, with score 0.
struct ScoredPosition {
  std::size_t position;
  std::int64_t score;
};
std::vector<ScoredPosition> fuzzy_filter_texts(std::span<const std::string> texts, std::span<const std::size_t> positions,
                                               std::string_view query);

// The empty query keeps every item, in order, with score 0.
std::vector<ai::ProviderModelItem> fuzzy_filter_items(std::span<const ai::ProviderModelItem> items,
                                                      std::string_view query);

}  // namespace ai_ui
