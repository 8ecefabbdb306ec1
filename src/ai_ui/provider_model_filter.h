#pragma once
// The provider and model select's search: each row is matched as "<provider name> <model name>",
// rows without a match are dropped and the rest ordered by score, best first, ties in list order.
//
// The filter keeps what the queries typed found, as a chain in which each query extends the one
// before by whole characters: a longer query scores only what the one it extends kept (no text
// outside that matches it), and a query typed back (a backspace) finds its result again. Each call
// scores at most a budget of search text, so a long list is filtered over several calls, and a
// query that extends one still being filtered goes on from it.
//
//   ProviderModelFilter filter;
//   for (const ai::ProviderModelItem& item : items) filter.add(item);
//   while (!filter.advance(query)) { /* draw a frame, then go on */ }
//   for (const ScoredPosition& k : filter.result()) ... items[k.position] ...
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ai/provider/provider_model_item.h"
#include "xfuzzy/fuzzy.h"

namespace ai_ui {

// The text a query is matched against.
std::string provider_model_search_text(const ai::ProviderModelItem& item);

struct ScoredPosition {
  std::size_t position;  // in the rows' order
  std::int64_t score;
};

class ProviderModelFilter {
 public:
  // Bytes of search text one call of `advance` scores at most: a few milliseconds of work, so
  // that a keystroke over a long list leaves the window its frames.
  static constexpr std::size_t kBudgetBytes = 256 * 1024;

  // The next row, in list order. A row keeps its provider's and its model's names as the list
  // holds them (shared, not copied). Adding a row forgets the queries filtered before.
  void add(const ai::ProviderModelItem& item);
  void clear();
  std::size_t size() const noexcept { return rows_.size(); }
  const xstd::SharedString& model_name(std::size_t position) const noexcept { return rows_[position].model_name; }

  // Moves the filter on to `query`, scoring at most `budget` bytes of search text (and at least
  // one row); true once the query's result is complete.
  bool advance(std::string_view query, std::size_t budget = kBudgetBytes);
  // Once `advance` answered true, its query's result: every row for the empty query, with score
  // 0, in list order; else the matching rows, best first, ties in list order.
  const std::vector<ScoredPosition>& result() const noexcept { return steps_.back().kept; }

 private:
  struct Row {
    std::uint32_t provider;  // into providers_
    xstd::SharedString model_name;
  };
  struct Step {
    std::string query;
    bool all_rows = false;                // the candidates are every row
    std::vector<std::size_t> candidates;  // else these, ascending
    std::size_t scanned = 0;              // candidates scored so far
    std::vector<ScoredPosition> kept;     // in list order while scoring, best first once done
    bool done = false;
  };
  std::size_t candidate_count(const Step& step) const {
    return step.all_rows ? rows_.size() : step.candidates.size();
  }

  std::vector<xstd::SharedString> providers_;
  std::vector<Row> rows_;
  std::vector<Step> steps_;
  std::string text_;  // one row's search text at a time
  xfuzzy::Matcher matcher_;
};

}  // namespace ai_ui
