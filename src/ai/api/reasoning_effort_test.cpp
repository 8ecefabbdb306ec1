#include "ai/api/reasoning_effort.h"

#include <gtest/gtest.h>

#include <vector>

#include "ai/api/message_role.h"

namespace ai {
namespace {

TEST(ReasoningEffort, StoredTextsParseBack) {
  const std::pair<ReasoningEffort, const char*> cases[] = {
      {ReasoningEffort::ONE, "ONE"}, {ReasoningEffort::TWO, "TWO"}, {ReasoningEffort::THREE, "THREE"}};
  for (auto [effort, text] : cases) {
    EXPECT_EQ(reasoning_effort_as_str(effort), text);
    EXPECT_EQ(parse_reasoning_effort(text), effort);
  }
  for (const char* bad : {"one", "One", " ONE", "ONE ", "FOUR", "", "1"}) {
    auto parsed = parse_reasoning_effort(bad);
    ASSERT_FALSE(parsed) << bad;
    EXPECT_EQ(parsed.error().to_string(), "Matching variant not found");
  }
  auto all = reasoning_efforts();
  EXPECT_EQ(all[0], ReasoningEffort::ONE);
  EXPECT_EQ(all[1], ReasoningEffort::TWO);
  EXPECT_EQ(all[2], ReasoningEffort::THREE);
}

TEST(ReasoningEffort, LabelsNamesAndIcons) {
  struct Case {
    bool supported;
    std::optional<ReasoningEffort> effort;
    const char* label;
    const char* name;
    const char* icon;
  };
  const Case cases[] = {
      {true, std::nullopt, "No reasoning", "No reasoning", "ReasoningNone"},
      {true, ReasoningEffort::ONE, "Low reasoning effort", "Low reasoning effort", "ReasoningEffortOne"},
      {true, ReasoningEffort::TWO, "Medium reasoning effort", "Medium reasoning effort", "ReasoningEffortTwo"},
      {true, ReasoningEffort::THREE, "High reasoning effort", "High reasoning effort", "ReasoningEffortThree"},
      // A level kept on a thread whose model cannot reason: the name still shows the level.
      {false, std::nullopt, "Reasoning unsupported", "No reasoning", "ReasoningNone"},
      {false, ReasoningEffort::ONE, "Reasoning unsupported", "Low reasoning effort", "ReasoningNone"},
      {false, ReasoningEffort::THREE, "Reasoning unsupported", "High reasoning effort", "ReasoningNone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(reasoning_effort_label(c.supported, c.effort), c.label);
    EXPECT_EQ(reasoning_effort_name(c.effort), c.name);
    EXPECT_EQ(reasoning_effort_icon(c.supported, c.effort), c.icon);
  }
}

TEST(ReasoningEffort, ButtonStepsThroughEveryLevelAndBack) {
  // Five clicks from Medium.
  std::optional<ReasoningEffort> effort = ReasoningEffort::TWO;
  std::vector<std::string_view> shown;
  for (int i = 0; i < 5; ++i) {
    effort = next_reasoning_effort(effort);
    shown.push_back(reasoning_effort_label(true, effort));
  }
  EXPECT_EQ(shown, (std::vector<std::string_view>{"High reasoning effort", "No reasoning", "Low reasoning effort",
                                                  "Medium reasoning effort", "High reasoning effort"}));
}

TEST(MessageRole, StoredTexts) {
  EXPECT_EQ(message_role_as_str(MessageRole::User), "User");
  EXPECT_EQ(message_role_as_str(MessageRole::Assistant), "Assistant");
  EXPECT_EQ(parse_message_role("User"), MessageRole::User);
  EXPECT_EQ(parse_message_role("Assistant"), MessageRole::Assistant);
  for (const char* bad : {"assistant", "user", "USER", " User", "System", ""}) {
    EXPECT_FALSE(parse_message_role(bad)) << bad;
  }
}

}  // namespace
}  // namespace ai
