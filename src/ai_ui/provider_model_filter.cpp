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

namespace {

// The items `text_of(position)` matches, best first, ties in the order of `positions`.
template <class Positions, class TextOf>
std::vector<ScoredPosition> scored(const Positions& positions, std::string_view query, TextOf&& text_of) {
  std::vector<ScoredPosition> out;
  out.reserve(positions.size());
  if (query.empty()) {
    for (std::size_t p : positions) out.push_back({p, 0});
    return out;
  }
  const xfuzzy::Matcher matcher;
  for (std::size_t p : positions) {
    if (auto score = matcher.score(text_of(p), query)) out.push_back({p, *score});
  }
  if (out.size() > 1) {
    std::stable_sort(out.begin(), out.end(), [](const ScoredPosition& a, const ScoredPosition& b) { return a.score > b.score; });
  }
  return out;
}

// 0, 1, … n - 1, without storing them.
struct Iota {
  std::size_t n;
  struct It {
    std::size_t i;
    std::size_t operator*() const { return i; }
    It& operator++() {
      ++i;
      return *this;
    }
    bool operator!=(const It& o) const { return i != o.i; }
  };
  It begin() const { return {0}; }
  It end() const { return {n}; }
  std::size_t size() const { return n; }
};

}  // namespace

std::vector<ScoredPosition> fuzzy_filter_texts(std::span<const std::string> texts, std::span<const std::size_t> positions,
                                               std::string_view query) {
  return scored(positions, query, [&](std::size_t p) -> std::string_view { return texts[p]; });
}

std::vector<ai::ProviderModelItem> fuzzy_filter_items(std::span<const ai::ProviderModelItem> items,
                                                      std::string_view query) {
  std::vector<ai::ProviderModelItem> out;
  if (query.empty()) {
    out.assign(items.begin(), items.end());
    return out;
  }
  std::string text;
  const std::vector<ScoredPosition> kept = scored(Iota{items.size()}, query, [&](std::size_t p) -> std::string_view {
    provider_model_search_text(items[p], text);
    return text;
  });
  out.reserve(kept.size());
  for (const ScoredPosition& k : kept) out.push_back(items[k.position].with_score(k.score));
  return out;
}

}  // namespace ai_ui
