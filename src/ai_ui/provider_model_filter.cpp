#include "ai_ui/provider_model_filter.h"

#include <algorithm>

#include "xfuzzy/fuzzy.h"

namespace ai_ui {

void provider_model_search_text(const ai::ProviderModelItem& item, std::string& out) {
  out.assign(ai::provider_name(item.provider()).view());
  out += ' ';
  out += ai::model_name(item.model()).view();
}

std::string provider_model_search_text(const ai::ProviderModelItem& item) {
  std::string text;
  provider_model_search_text(item, text);
  return text;
}

std::vector<ScoredPosition> fuzzy_filter_texts(std::span<const std::string> texts, std::span<const std::size_t> positions,
                                               std::string_view query) {
  const std::vector<xfuzzy::Scored> kept =
      xfuzzy::filter_scored(positions, query, [&](std::size_t p) -> std::string_view { return texts[p]; });
  std::vector<ScoredPosition> out;
  out.reserve(kept.size());
  for (const xfuzzy::Scored& k : kept) out.push_back({positions[k.index], k.score});
  return out;
}

std::vector<ai::ProviderModelItem> fuzzy_filter_items(std::span<const ai::ProviderModelItem> items,
                                                      std::string_view query) {
  std::vector<ai::ProviderModelItem> out;
  if (query.empty()) {
    out.assign(items.begin(), items.end());
    return out;
  }
  std::string text;  // one buffer for every item's search text
  const std::vector<xfuzzy::Scored> kept =
      xfuzzy::filter_scored(items, query, [&](const ai::ProviderModelItem& item) -> std::string_view {
        provider_model_search_text(item, text);
        return text;
      });
  out.reserve(kept.size());
  for (const xfuzzy::Scored& k : kept) out.push_back(items[k.index].with_score(k.score));
  return out;
}

}  // namespace ai_ui
