/*
 * Checks the selector rows at two levels. The first tests call provider_model_items on plain
 * provider values and compare ids, flags and descriptions, or the address of the shared provider.
 * The fixture test builds a whole app state, changes provider entities and reads the list that
 * their observers rebuild. The small helpers make providers and rows and flatten entries to
 * strings, so that a failed comparison prints readably.
 */
#include "tovana_ai_chat/model_lists/xcompute_provider_models.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "ai/provider/catalogue.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

// The key is set in either case: nullopt leaves the provider without one, while a blank string is
// still passed on as a key.
ai::Provider provider(ai::ProviderKind kind, std::optional<const char*> key = std::nullopt) {
  ai::Provider p = ai::catalogue_provider(kind, nullptr);
  ai::set_provider_api_key(p, key ? std::optional(xstd::SharedString(std::string_view(*key))) : std::nullopt);
  return p;
}

ai::ProviderModel row(const char* id) {
  ai::LanguageModel m;
  m.id = xstd::SharedString(std::string_view(id));
  m.name = m.id;
  // Starting disabled makes an "enabled" result meaningful, since only provider_model_items can
  // have switched the row on.
  m.is_enabled = false;  // as fetched OpenRouter and PublicAI rows come
  return m;
}

// "id enabled|disabled [description]" per entry.
std::vector<std::string> entries(const std::vector<ai::ProviderModelItem>& items) {
  std::vector<std::string> out;
  for (const ai::ProviderModelItem& item : items) {
    std::string e = ai::model_id(item.model()).str() + (ai::model_is_enabled(item.model()) ? " enabled" : " disabled");
    // The brackets appear only when there is a description, so "a/b enabled" also asserts that
    // none was added.
    if (const auto& d = ai::model_description(item.model())) e += " [" + d->str() + "]";
    out.push_back(e);
  }
  return out;
}

using Entries = std::vector<std::string>;

TEST(ProviderModelItems, ServedListsAndPlaceholders) {
  struct Case {
    const char* label;
    ai::Provider provider;
    Entries expected;
  };
  // Takes the provider by value and hands it back, so a table entry can be written as one
  // expression.
  auto fetched = [](ai::Provider p, std::vector<ai::ProviderModel> rows) {
    ai::set_provider_fetched_models(p, std::move(rows));
    return p;
  };
  const std::string open_router_key = "Provide your " + ai::provider_name(provider(ai::ProviderKind::OpenRouter)).str() +
                                      " API key in settings to continue";
  const std::string public_ai_key = "Provide your " + ai::provider_name(provider(ai::ProviderKind::PublicAICo)).str() +
                                    " API key in settings to continue";
  // An empty expected list means no rows at all, which differs from one disabled row. OpenRouter
  // with a key but no fetch gives none, while a local server before its fetch gives its
  // placeholder; once an empty list has been fetched, the local server gives none either.
  const Case cases[] = {
      {"OpenRouter without a key", provider(ai::ProviderKind::OpenRouter), {"open-router disabled [" + open_router_key + "]"}},
      {"OpenRouter with a blank key",
       provider(ai::ProviderKind::OpenRouter, " \t"),
       {"open-router disabled [Provide your OpenRouter API key in settings to retrieve models.]"}},
      {"OpenRouter keyed, nothing fetched yet", provider(ai::ProviderKind::OpenRouter, "k"), {}},
      {"OpenRouter keyed and fetched", fetched(provider(ai::ProviderKind::OpenRouter, "k"), {row("a/b"), row("c/d")}),
       {"a/b enabled", "c/d enabled"}},
      {"PublicAI without a key", provider(ai::ProviderKind::PublicAICo), {"public-ai-co disabled [" + public_ai_key + "]"}},
      // Its placeholder is no model either, even with a key that is only blank.
      {"PublicAI with a blank key", provider(ai::ProviderKind::PublicAICo, "  "),
       {"public-ai-co disabled [" +
        ai::model_description(ai::publicai_co_remote_models_placeholder())->str() + "]"}},
      {"LM Studio before a fetch", provider(ai::ProviderKind::LMStudio),
       {"lm-studio disabled [Run your local LM Studio to retrieve models.]"}},
      {"LM Studio fetched empty", fetched(provider(ai::ProviderKind::LMStudio), {}), {}},
      {"Ollama before a fetch", provider(ai::ProviderKind::Ollama),
       {"ollama disabled [Run your local Ollama to retrieve models.]"}},
      {"Ollama fetched", fetched(provider(ai::ProviderKind::Ollama), {row("qwen3:8b")}), {"qwen3:8b enabled"}},
  };
  for (const Case& c : cases) EXPECT_EQ(entries(provider_model_items(c.provider)), c.expected) << c.label;
}

TEST(ProviderModelItems, FixedTablesNeedTheirKey) {
  for (ai::ProviderKind kind : ai::kCatalogueListOrder) {
    ai::Provider without = provider(kind);
    std::vector<ai::ProviderModelItem> items = provider_model_items(without);
    // Equal counts show that a missing key disables rows but drops none.
    ASSERT_EQ(items.size(), ai::provider_models(without).size()) << ai::provider_name(without).view();
    for (const ai::ProviderModelItem& item : items) {
      EXPECT_EQ(item.provider().kind(), kind);
      // Local providers need no key, so the checks below do not hold for them; their rows are
      // covered by the table above.
      if (ai::provider_is_local(without)) continue;
      EXPECT_FALSE(ai::model_is_enabled(item.model()));
      EXPECT_EQ(ai::model_description(item.model()),
                "Provide your " + ai::provider_name(without).str() + " API key in settings to continue");
    }
  }
  ai::Provider open_ai = provider(ai::ProviderKind::OpenAI, "sk");
  std::vector<ai::ProviderModel> table = ai::provider_models(open_ai);
  std::vector<ai::ProviderModelItem> items = provider_model_items(open_ai);
  // Has to stop the test on a mismatch, because the loop indexes both lists with the same i.
  ASSERT_EQ(items.size(), table.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_TRUE(ai::model_is_enabled(items[i].model()));
    // With a key set, only the flag may change: id, description and order must match the
    // provider's own table.
    EXPECT_EQ(ai::model_id(items[i].model()), ai::model_id(table[i]));
    EXPECT_EQ(ai::model_description(items[i].model()), ai::model_description(table[i]));
  }
}

// A provider carries its whole model list: the rows of a fetched list of 2,000 share one copy of
// it, and copies of the rows (the select's filter makes them per keystroke) copy no list.
TEST(ProviderModelItems, RowsOfOneProviderShareOneCopyOfIt) {
  ai::Provider open_router = provider(ai::ProviderKind::OpenRouter, "k");
  std::vector<ai::ProviderModel> rows;
  std::vector<std::string> ids;
  for (int i = 0; i < 2000; ++i) ids.push_back("vendor/model-" + std::to_string(i));
  for (const std::string& id : ids) rows.push_back(row(id.c_str()));
  ai::set_provider_fetched_models(open_router, std::move(rows));
  const std::vector<ai::ProviderModelItem> items = provider_model_items(open_router);
  ASSERT_EQ(items.size(), 2000u);
  // Compares addresses, not values, since separate but equal copies would pass a comparison by
  // value.
  for (const ai::ProviderModelItem& item : items) ASSERT_EQ(&item.provider(), &items.front().provider());
  EXPECT_EQ(ai::provider_models(items.back().provider()).size(), 2000u);
  // Copying the vector copies the items, yet each copied item must still point to the one
  // provider.
  const std::vector<ai::ProviderModelItem> copies = items;
  EXPECT_EQ(&copies[1999].provider(), &items.front().provider());
  // with_score yields a new item, and that item must share the provider as well.
  EXPECT_EQ(&items[7].with_score(3).provider(), &items.front().provider());
  EXPECT_EQ(ai::model_id(copies[1999].model()), "vendor/model-1999");
}

// Gives the app state a fresh configuration directory, so that settings of the user running the
// tests cannot change which rows are enabled.
class SelectorListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place; root_ is taken from it
    // only afterwards.
    char pattern[] = "/tmp/model-lists-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    t_.update([](zazi::App& app) { install_provider_models_compute(app); });
  }
  void TearDown() override {
    // With an error code remove_all reports failure without throwing, so a leftover directory does
    // not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::filesystem::path root_;
  zazi::TestApp t_;
};

TEST_F(SelectorListTest, RebuiltInProviderOrderOnEveryProviderChange) {
  auto state = t_.update([](zazi::App& app) { return new_app_state(app, nullptr); });
  // Follows the state to its vector of entry entities and copies kind and id out, so the result
  // stays usable after the app is changed again.
  auto read_items = [&] {
    return t_.with_app([&](zazi::App& app) {
      std::vector<std::pair<ai::ProviderKind, std::string>> out;
      for (const auto& e : state.read(app).provider_model_vec_entity.read(app)) {
        const ai::ProviderModelItem& item = e.read(app);
        out.emplace_back(item.provider().kind(), ai::model_id(item.model()).str());
      }
      return out;
    });
  };
  // From the start, before any provider changed, the catalogue's rows are listed.
  EXPECT_FALSE(read_items().empty());

  auto open_router = t_.with_app([&](zazi::App& app) { return state.read(app).open_router_provider; });
  t_.update([&](zazi::App& app) {
    // Key and list change in one update with one notify, which is what sets off the observers. The
    // list read after t_.update returns is already the rebuilt one.
    open_router.update(app, [](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
      ai::set_provider_api_key(p, xstd::SharedString(std::string_view("k")));
      // Stored against alphabetical order, so any sorting on the way to the selector would show.
      ai::set_provider_fetched_models(p, {row("z/last"), row("a/first")});
      cx.notify();
    });
  });
  auto items = read_items();
  std::vector<ai::ProviderKind> order;
  for (const auto& [kind, id] : items) {
    // Folds neighbouring rows of one kind into one element: kinds A, A, B become A, B. If a
    // provider's rows were split by another's, A, B, A would remain and the comparison fail.
    if (order.empty() || order.back() != kind) order.push_back(kind);
  }
  // Every provider offers rows, in the selector order; OpenRouter's in the order they are stored.
  std::vector<ai::ProviderKind> expected(ai::kCatalogueListOrder.begin(), ai::kCatalogueListOrder.end());
  EXPECT_EQ(order, expected);
  std::vector<std::string> open_router_ids;
  for (const auto& [kind, id] : items) {
    if (kind == ai::ProviderKind::OpenRouter) open_router_ids.push_back(id);
  }
  EXPECT_EQ(open_router_ids, (std::vector<std::string>{"z/last", "a/first"}));

  // Entries hold copies: a later change of the provider shows only after the next rebuild.
  auto first_entry = t_.with_app([&](zazi::App& app) { return state.read(app).provider_model_vec_entity.read(app).front(); });
  auto open_ai = t_.with_app([&](zazi::App& app) { return state.read(app).open_ai_provider; });
  t_.update([&](zazi::App& app) {
    open_ai.update(app, [](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
      ai::set_provider_api_key(p, xstd::SharedString(std::string_view("sk")));
      cx.notify();
    });
  });
  t_.with_app([&](zazi::App& app) {
    // The handle taken before the change still leads to the old entry, with no key and a disabled
    // model. This relies on OpenAI being first in the list, as first_entry must be one of its
    // rows.
    EXPECT_FALSE(ai::provider_api_key(first_entry.read(app).provider()));
    EXPECT_FALSE(ai::model_is_enabled(first_entry.read(app).model()));
    // Reading front() again reaches the entry made by the rebuild, which carries the new key.
    const ai::ProviderModelItem& rebuilt = state.read(app).provider_model_vec_entity.read(app).front().read(app);
    EXPECT_TRUE(ai::provider_api_key(rebuilt.provider()));
    EXPECT_TRUE(ai::model_is_enabled(rebuilt.model()));
  });
}

}  // namespace
}  // namespace tovana_ai_chat
