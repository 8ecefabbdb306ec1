// The reasoning button's step and look: the icon, the tooltip and the disabled flag for each level,
// with and without a model that can reason.
#include <gtest/gtest.h>

#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"

namespace tovana_ai_chat {
namespace {

using ai::ReasoningEffort;
using ai_icons::AiIcon;

// The four cases form a closed cycle, in which each result is the start of another case, so four
// clicks bring the button back to the level it had.
TEST(ReasoningButton, StepsOneTwoThreeNoneOne) {
  const std::optional<ReasoningEffort> none;
  struct Case {
    std::optional<ReasoningEffort> from, to;
  };
  for (const Case& c : {Case{ReasoningEffort::ONE, ReasoningEffort::TWO}, Case{ReasoningEffort::TWO, ReasoningEffort::THREE},
                        Case{ReasoningEffort::THREE, none}, Case{none, ReasoningEffort::ONE}}) {
    // The namespace is spelled out because the argument's type also brings
    // ai::next_reasoning_effort into the lookup.
    EXPECT_EQ(tovana_ai_chat::next_reasoning_effort(c.from), c.to);
  }
}

// The four unsupported rows expect the same look, which pins down that the level is ignored there.
// The row with support but no level shares their icon and differs only in tooltip and in being
// enabled.
TEST(ReasoningButton, LooksByLevelAndSupport) {
  struct Case {
    bool supported;
    std::optional<ReasoningEffort> level;
    AiIcon icon;
    std::string_view tooltip;
  };
  const Case cases[] = {
      {false, std::nullopt, AiIcon::ReasoningNone, "Reasoning unsupported"},
      {false, ReasoningEffort::ONE, AiIcon::ReasoningNone, "Reasoning unsupported"},
      {false, ReasoningEffort::TWO, AiIcon::ReasoningNone, "Reasoning unsupported"},
      {false, ReasoningEffort::THREE, AiIcon::ReasoningNone, "Reasoning unsupported"},
      {true, std::nullopt, AiIcon::ReasoningNone, "No reasoning"},
      {true, ReasoningEffort::ONE, AiIcon::ReasoningEffortOne, "Low reasoning effort"},
      {true, ReasoningEffort::TWO, AiIcon::ReasoningEffortTwo, "Medium reasoning effort"},
      {true, ReasoningEffort::THREE, AiIcon::ReasoningEffortThree, "High reasoning effort"},
  };
  for (const Case& c : cases) {
    const ReasoningLook look = reasoning_look(c.supported, c.level);
    // The tooltip doubles as the row's name in a failure message; the tooltip check needs none, as
    // it prints both texts itself.
    const std::string label = std::string(c.tooltip);
    EXPECT_EQ(look.icon, c.icon) << label;
    EXPECT_EQ(look.tooltip, c.tooltip);
    EXPECT_EQ(look.disabled, !c.supported) << label;
  }
}

}  // namespace
}  // namespace tovana_ai_chat
