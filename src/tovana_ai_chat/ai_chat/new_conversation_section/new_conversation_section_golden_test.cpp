// Golden frames of the new-conversation page, light and dark at scale 1 and 2: empty, with three
// rows of text, with private mode and web search on, with the model select open and with the
// quick prompt menu open.
#include <gtest/gtest.h>

#include "tovana_ai_chat/ai_chat/new_conversation_section/new_conversation_test_support.h"
#include "tovana_ai_chat/app_golden_test_support.h"

namespace tovana_ai_chat::testing {
namespace {

class NewConversationGolden : public NewConversationTest, public ::testing::WithParamInterface<GoldenCase> {
 protected:
  void open_here() {
    ChatWindowOptions o = GetParam().window_options<ChatWindowOptions>();
    open_page(o);
  }
  void check(const std::string& name) {
    settle();
    check_golden("new_conversation_" + name + "_" + GetParam().suffix());
  }
};

TEST_P(NewConversationGolden, Empty) {
  open_here();
  check("empty");
}

TEST_P(NewConversationGolden, ThreeRowsOfText) {
  open_here();
  set_text("Plan a three-day trip to Lisbon.\nKeep it walkable.\nList one bakery per day.");
  check("three_rows");
}

TEST_P(NewConversationGolden, PrivateAndWebSearchOn) {
  open_here();
  click(at(zazi::ElementId("PrivateConversationButton")));
  click(at(zazi::ElementId("WebSearch")));
  move(5, 600);  // no button under the pointer
  check("private_web_search");
}

TEST_P(NewConversationGolden, ModelSelectOpen) {
  open_here();
  list_models();
  choose_listed_model("open-ai", "gpt-5");
  click(at(zazi::ElementId("ProviderModelSelectTrigger")));
  settle();
  move(5, 600);
  check("model_select");
}

TEST_P(NewConversationGolden, QuickPromptMenuOpen) {
  open_here();
  add_prompts({{"Summarize", "Summarize the text below."},
               {"Translate to French", "Translate the text below to French."},
               {"Explain code", "Explain what this code does."}});
  click(at(zazi::ElementId("QuickPrompt")));
  settle();
  move(5, 600);
  check("quick_prompt_menu");
}

INSTANTIATE_TEST_SUITE_P(Frames, NewConversationGolden, golden_cases(), golden_case_name);

}  // namespace
}  // namespace tovana_ai_chat::testing
