#include "tovana_ai_chat/xmodels/prompt/quick_prompt_entries.h"

#include <gtest/gtest.h>

namespace tovana_ai_chat {
namespace {

Prompt prompt(std::int64_t id, const char* name) {
  return {id, xstd::SharedString(std::string(name)), xstd::SharedString("content " + std::to_string(id))};
}

std::vector<std::string> names(const std::vector<QuickPromptEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.emplace_back(e.name.view());
  return out;
}

TEST(QuickPromptEntries, FilteredAndOrderedBySearch) {
  const std::vector<Prompt> prompts = {prompt(1, "Translate to French"), prompt(2, "Summarize"), prompt(3, "Fix grammar"),
                                       prompt(4, "Summarize"), prompt(5, "Explain code")};
  struct Case {
    const char* search;
    std::vector<std::string> names;
  } cases[] = {
      {"", {"Translate to French", "Summarize", "Fix grammar", "Summarize", "Explain code"}},  // list order
      {"zzz", {}},                                                                             // empty state
      {"sum", {"Summarize", "Summarize"}},                                                     // equal: list order
      // A match at the start of the text and of words outranks one scattered through it.
      {"fr", {"Translate to French", "Fix grammar"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(names(quick_prompt_entries(prompts, c.search)), c.names);
  }
  // Equal scores keep list order: the second "Summarize" stays after the first.
  auto sum = quick_prompt_entries(prompts, "sum");
  ASSERT_EQ(sum.size(), 2u);
  EXPECT_EQ(sum[0].score, sum[1].score);
  EXPECT_EQ(sum[0].content, xstd::SharedString("content 2"));
  EXPECT_EQ(sum[1].content, xstd::SharedString("content 4"));
  // An entry puts the prompt's content into the composer.
  EXPECT_EQ(quick_prompt_entries(prompts, "expl").at(0).content, xstd::SharedString("content 5"));
  EXPECT_TRUE(quick_prompt_entries({}, "").empty());
}

}  // namespace
}  // namespace tovana_ai_chat
