/*
 * Filters and ranks rows by fuzzy score in bounded slices. Rows are added first; advance is then
 * called with the current query until it answers true, and only then is the result complete.
 * Between calls the progress lives in a chain of steps, which lets a longer query start from what
 * a shorter one found.
 */
#include "ai_ui/provider_model_filter.h"

#include <algorithm>

namespace ai_ui {

// Must build the same text as the scoring loop in advance.
std::string provider_model_search_text(const ai::ProviderModelItem& item) {
  std::string text(ai::provider_name(item.provider()).view());
  text += ' ';
  text += ai::model_name(item.model()).view();
  return text;
}

void ProviderModelFilter::add(const ai::ProviderModelItem& item) {
  // Comparing the address and size avoids comparing characters; a provider that returns after
  // another one simply gets a second entry.
  const xstd::SharedString& provider = ai::provider_name(item.provider());
  // The rows of one provider come together and share its name's bytes.
  if (providers_.empty() || providers_.back().data() != provider.data() || providers_.back().size() != provider.size()) {
    providers_.push_back(provider);
  }
  rows_.push_back({static_cast<std::uint32_t>(providers_.size() - 1), ai::model_name(item.model())});
  // Earlier steps know nothing of the new row, so their results would be incomplete.
  steps_.clear();
}

void ProviderModelFilter::clear() {
  providers_.clear();
  rows_.clear();
  steps_.clear();
}

bool ProviderModelFilter::advance(std::string_view query, std::size_t budget) {
  // The chain's last step whose query this one is or extends; the rest goes.
  std::size_t keep = steps_.size();
  while (keep > 0 && steps_[keep - 1].query != query && !xfuzzy::query_narrows(steps_[keep - 1].query, query)) --keep;
  // With steps "m" and "m9", typing back to "m" drops "m9" and finds the finished "m" without
  // scoring.
  steps_.resize(keep);
  if (steps_.empty() || steps_.back().query != query) {
    Step step;
    step.query = std::string(query);
    if (query.empty()) {
      step.kept.reserve(rows_.size());
      for (std::size_t i = 0; i < rows_.size(); ++i) step.kept.push_back({i, 0});
      step.done = true;
    } else if (steps_.empty() || steps_.back().query.empty()) {
      step.all_rows = true;
    } else {
      // What the shorter query kept, and what it has not scored yet.
      const Step& from = steps_.back();
      step.candidates.reserve(from.kept.size() + (from.done ? 0 : candidate_count(from) - from.scanned));
      for (const ScoredPosition& k : from.kept) step.candidates.push_back(k.position);
      if (from.done) {
        // A finished step is ordered by score; list order has to be restored, because the final
        // sort relies on it for ties.
        std::sort(step.candidates.begin(), step.candidates.end());
      } else if (from.all_rows) {
        // An unfinished step's kept rows are still ascending and all lie before `scanned`, so
        // appending the rest needs no sort.
        for (std::size_t i = from.scanned; i < rows_.size(); ++i) step.candidates.push_back(i);
      } else {
        step.candidates.insert(step.candidates.end(), from.candidates.begin() + static_cast<std::ptrdiff_t>(from.scanned),
                               from.candidates.end());
      }
    }
    steps_.push_back(std::move(step));
  }
  Step& step = steps_.back();
  if (step.done) return true;
  const std::size_t count = candidate_count(step);
  std::size_t spent = 0;
  // The budget is tested before a row, so the row that crosses it is still scored: at 15 bytes a
  // row, 160 allows eleven. The second test guarantees progress even with a budget of 0.
  while (step.scanned < count && (spent < budget || spent == 0)) {
    const std::size_t position = step.all_rows ? step.scanned : step.candidates[step.scanned];
    const Row& row = rows_[position];
    text_.assign(providers_[row.provider].view());
    text_ += ' ';
    text_ += row.model_name.view();
    spent += text_.size();
    if (auto score = matcher_.score(text_, query)) step.kept.push_back({position, *score});
    ++step.scanned;
  }
  if (step.scanned < count) return false;
  // Stability keeps equal scores in list order.
  std::stable_sort(step.kept.begin(), step.kept.end(),
                   [](const ScoredPosition& a, const ScoredPosition& b) { return a.score > b.score; });
  step.done = true;
  // Swapping with an empty vector releases the memory, which clear() would keep; later steps read
  // only `kept` from a finished one.
  std::vector<std::size_t>().swap(step.candidates);
  return true;
}

}  // namespace ai_ui
