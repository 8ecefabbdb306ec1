#include "ai_ui/provider_model_filter.h"

#include <algorithm>

#include "xfuzzy/fuzzy.h"

namespace ai_ui {

std::string provider_model_search_text(const ai::ProviderModelItem& item) {
  std::string text(ai::provider_name(item.provider()).view());
  text += ' ';
  text += ai::model_name(item.model()).view();
  return text;
}

std::vector<ai::ProviderModelItem> fuzzy_filter_items(std::span<const ai::ProviderModelItem> items,
                                                      std::string_view query) {
  std::vector<ai::ProviderModelItem> out;
  out.reserve(items.size());
  if (query.empty()) {
    out.assign(items.begin(), items.end());
    return out;
  }
  const xfuzzy::Matcher matcher;
  for (const ai::ProviderModelItem& item : items) {
    if (auto score = matcher.score(provider_model_search_text(item), query)) out.push_back(item.with_score(*score));
  }
  if (out.size() > 1) {
    std::stable_sort(out.begin(), out.end(),
                     [](const ai::ProviderModelItem& a, const ai::ProviderModelItem& b) { return a.score() > b.score(); });
  }
  return out;
}

}  // namespace ai_ui
