#include "ai_ui/provider_model_filter.h"

#include <gtest/gtest.h>

#include <memory>

#include "ai/provider/catalogue.h"
#include "ai/provider/provider.h"

namespace ai_ui {
namespace {

ai::HttpClientHandle fake_client() {
  auto owner = std::make_shared<int>(0);
  return ai::HttpClientHandle(owner, reinterpret_cast<http_client::HttpClient*>(owner.get()));
}

ai::ProviderModelItem row(ai::ProviderKind kind, const char* model) {
  ai::LanguageModel m;
  m.id = xstd::SharedString(std::string_view(model));
  m.name = m.id;
  return ai::ProviderModelItem(ai::ProviderModel(m), ai::catalogue_provider(kind, fake_client()));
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
  auto out = fuzzy_filter_items(items, "");
  EXPECT_EQ(names(out), names(items));
  for (const auto& item : out) EXPECT_EQ(item.score(), 0);
}

TEST_F(FuzzyFilter, DropsRowsWithoutAMatchAndOrdersByScore) {
  EXPECT_TRUE(fuzzy_filter_items(items, "zzz").empty());
  // "haiku" fits one row; "claude" fits two with equal scores, which keep their list order.
  EXPECT_EQ(names(fuzzy_filter_items(items, "haiku")), (std::vector<std::string>{"claude-haiku"}));
  auto claude = fuzzy_filter_items(items, "claude");
  EXPECT_EQ(names(claude), (std::vector<std::string>{"claude-sonnet", "claude-haiku"}));
  EXPECT_EQ(claude[0].score(), claude[1].score());
  EXPECT_GT(claude[0].score(), 0);
  // A tighter fit ranks first: "gpt5" is consecutive in "gpt-5" only up to the dash.
  auto gpt5 = fuzzy_filter_items(items, "gpt5");
  ASSERT_FALSE(gpt5.empty());
  EXPECT_EQ(ai::model_name(gpt5[0].model()).str(), "gpt-5");
  for (std::size_t i = 1; i < gpt5.size(); ++i) EXPECT_GE(gpt5[i - 1].score(), gpt5[i].score());
}

TEST_F(FuzzyFilter, MatchesProviderAndModelWithTheSpaceBetween) {
  // The provider name and the model name are one text with a space between them.
  EXPECT_EQ(provider_model_search_text(items[0]), "OpenAI gpt-4o");
  // Upper case in the query makes the whole match case-sensitive: "GPT-Image" drops out.
  EXPECT_EQ(names(fuzzy_filter_items(items, "OpenAI gpt")), (std::vector<std::string>{"gpt-4o", "gpt-5"}));
  EXPECT_EQ(names(fuzzy_filter_items(items, "anthropic son")), (std::vector<std::string>{"claude-sonnet"}));
}

TEST_F(FuzzyFilter, SmartCase) {
  // Lower case matches either case; an upper-case letter asks for that case.
  EXPECT_EQ(fuzzy_filter_items(items, "image").size(), 1u);
  EXPECT_EQ(names(fuzzy_filter_items(items, "GPT")), (std::vector<std::string>{"GPT-Image"}));
  EXPECT_EQ(fuzzy_filter_items(items, "gpt").size(), 3u);
}

}  // namespace
}  // namespace ai_ui
