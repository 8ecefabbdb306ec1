#include "ai_ui/provider_model_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "ai/provider/catalogue.h"
#include "ai/provider/provider.h"

namespace ai_ui {
namespace {

ai::HttpClientHandle fake_client() {
  auto owner = std::make_shared<int>(0);
  return ai::HttpClientHandle(owner, reinterpret_cast<http_client::HttpClient*>(owner.get()));
}

ai::ProviderModelItem row(ai::ProviderKind kind, std::string_view model) {
  ai::LanguageModel m;
  m.id = xstd::SharedString(model);
  m.name = m.id;
  return ai::ProviderModelItem(ai::ProviderModel(m), ai::catalogue_provider(kind, fake_client()));
}

struct Filtered {
  std::vector<std::string> names;
  std::vector<std::int64_t> scores;
};

// What the popup's filter keeps for `query`, from a filter that has seen no query before.
Filtered filtered(const std::vector<ai::ProviderModelItem>& items, std::string_view query) {
  ProviderModelFilter filter;
  for (const auto& item : items) filter.add(item);
  EXPECT_TRUE(filter.advance(query, SIZE_MAX));
  Filtered out;
  for (const ScoredPosition& k : filter.result()) {
    out.names.push_back(ai::model_name(items[k.position].model()).str());
    out.scores.push_back(k.score);
  }
  return out;
}

std::vector<std::string> names(const std::vector<ai::ProviderModelItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(ai::model_name(item.model()).str());
  return out;
}

class FuzzyFilter : public ::testing::Test {
 protected:
  std::vector<ai::ProviderModelItem> items{
      row(ai::ProviderKind::OpenAI, "gpt-4o"),         row(ai::ProviderKind::Anthropic, "claude-sonnet"),
      row(ai::ProviderKind::OpenAI, "gpt-5"),          row(ai::ProviderKind::Anthropic, "claude-haiku"),
      row(ai::ProviderKind::OpenAI, "GPT-Image"),
  };
};

TEST_F(FuzzyFilter, EmptyQueryKeepsEverythingInOrder) {
  auto out = filtered(items, "");
  EXPECT_EQ(out.names, names(items));
  for (std::int64_t score : out.scores) EXPECT_EQ(score, 0);
}

TEST_F(FuzzyFilter, DropsRowsWithoutAMatchAndOrdersByScore) {
  EXPECT_TRUE(filtered(items, "zzz").names.empty());
  // "haiku" fits one row; "claude" fits two with equal scores, which keep their list order.
  EXPECT_EQ(filtered(items, "haiku").names, (std::vector<std::string>{"claude-haiku"}));
  auto claude = filtered(items, "claude");
  EXPECT_EQ(claude.names, (std::vector<std::string>{"claude-sonnet", "claude-haiku"}));
  EXPECT_EQ(claude.scores[0], claude.scores[1]);
  EXPECT_GT(claude.scores[0], 0);
  // A tighter fit ranks first: "gpt5" is consecutive in "gpt-5" only up to the dash.
  auto gpt5 = filtered(items, "gpt5");
  ASSERT_FALSE(gpt5.names.empty());
  EXPECT_EQ(gpt5.names[0], "gpt-5");
  for (std::size_t i = 1; i < gpt5.scores.size(); ++i) EXPECT_GE(gpt5.scores[i - 1], gpt5.scores[i]);
}

TEST_F(FuzzyFilter, MatchesProviderAndModelWithTheSpaceBetween) {
  // The provider name and the model name are one text with a space between them.
  EXPECT_EQ(provider_model_search_text(items[0]), "OpenAI gpt-4o");
  // Upper case in the query makes the whole match case-sensitive: "GPT-Image" drops out.
  EXPECT_EQ(filtered(items, "OpenAI gpt").names, (std::vector<std::string>{"gpt-4o", "gpt-5"}));
  EXPECT_EQ(filtered(items, "anthropic son").names, (std::vector<std::string>{"claude-sonnet"}));
}

TEST_F(FuzzyFilter, SmartCase) {
  // Lower case matches either case; an upper-case letter asks for that case.
  EXPECT_EQ(filtered(items, "image").names.size(), 1u);
  EXPECT_EQ(filtered(items, "GPT").names, (std::vector<std::string>{"GPT-Image"}));
  EXPECT_EQ(filtered(items, "gpt").names.size(), 3u);
}

// Short names of a few letters, many alike: queries tie often.
std::string short_name(std::size_t i) {
  std::string name;
  for (std::size_t n = i + 3; n > 0; n /= 3) name.push_back("ab-"[n % 3]);
  return name + std::to_string(i % 4);
}

// Whatever is typed and erased, and however few rows each call may score, the filter ends at the
// result a fresh filter finds for the query at once; a keystroke may come while the query before
// is still being scored.
TEST(ProviderModelFilterBudget, AnyBudgetAndAnyKeystrokesEndAtTheFreshResult) {
  std::vector<ai::ProviderModelItem> items;
  for (std::size_t i = 0; i < 300; ++i) {
    items.push_back(row(i % 3 ? ai::ProviderKind::Anthropic : ai::ProviderKind::OpenAI, short_name(i)));
  }
  std::mt19937 rng(7);
  const std::string keys = "ab-12A ";
  std::size_t unfinished = 0;
  for (int run = 0; run < 20; ++run) {
    ProviderModelFilter filter;
    for (const auto& item : items) filter.add(item);
    std::string query;
    for (int k = 0; k < 40; ++k) {
      if (!query.empty() && rng() % 3 == 0) query.pop_back();
      else query.push_back(keys[rng() % keys.size()]);
      const std::size_t budget = 1 + rng() % 600;  // a few rows a call
      const int calls = static_cast<int>(rng() % 4);
      bool done = false;
      for (int c = 0; c < calls && !done; ++c) done = filter.advance(query, budget);
      if (!done && k % 5 != 4) {
        ++unfinished;
        continue;  // the next keystroke comes before this query is done
      }
      while (!filter.advance(query, budget)) {
      }
      const Filtered fresh = filtered(items, query);
      std::vector<std::string> got;
      std::vector<std::int64_t> scores;
      for (const ScoredPosition& p : filter.result()) {
        got.push_back(ai::model_name(items[p.position].model()).str());
        scores.push_back(p.score);
      }
      ASSERT_EQ(got, fresh.names) << '"' << query << '"';
      ASSERT_EQ(scores, fresh.scores) << '"' << query << '"';
    }
  }
  EXPECT_GT(unfinished, 100u) << "keystrokes came while a query was still being scored";
}

TEST(ProviderModelFilterBudget, ACallScoresNoMoreThanItsBudget) {
  std::vector<ai::ProviderModelItem> items;
  for (std::size_t i = 0; i < 1000; ++i) items.push_back(row(ai::ProviderKind::OpenAI, "model-" + std::to_string(i)));
  ProviderModelFilter filter;
  for (const auto& item : items) filter.add(item);
  ASSERT_TRUE(filter.advance("m", SIZE_MAX));
  // "OpenAI model-" and up to three digits: 14 to 16 bytes a row, about ten rows to 160 bytes.
  auto calls_to_finish = [&](std::string_view query, std::size_t budget) {
    std::size_t calls = 1;
    while (!filter.advance(query, budget)) ++calls;
    return calls;
  };
  const std::size_t calls = calls_to_finish("m9", 160);
  EXPECT_GE(calls, 1000u / 11);
  EXPECT_LE(calls, 1000u / 10 + 1);
  // 271 of the numbers below 1,000 hold a 9.
  EXPECT_EQ(filter.result().size(), 271u);
  // A query typed back is found again at once; one that extends it scores only what it kept.
  EXPECT_TRUE(filter.advance("m", 1));
  EXPECT_EQ(filter.result().size(), 1000u);
  EXPECT_EQ(calls_to_finish("m9", 1), 1000u);
  EXPECT_EQ(calls_to_finish("m99", 1), 271u);
  EXPECT_EQ(filter.result().size(), 28u);  // two 9s: 27 with one other digit, and 999
}

}  // namespace
}  // namespace ai_ui
