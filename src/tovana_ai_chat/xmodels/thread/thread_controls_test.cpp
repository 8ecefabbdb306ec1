/*
 * Checks the rules behind the thread settings controls, mostly through tables of inputs and
 * expected results. The cases sit on the edges where a rule changes: the 32-bit limits, the ends
 * of the option list, and slider values whose float and double forms differ.
 */
#include <gtest/gtest.h>

#include "tovana_ai_chat/xmodels/thread/message_context_label.h"
#include "tovana_ai_chat/xmodels/thread/output_token_limit.h"
#include "tovana_ai_chat/xmodels/thread/thread_sliders.h"

namespace tovana_ai_chat {
namespace {

TEST(OutputTokenLimitText, AcceptsEmptyOrASigned32BitNumber) {
  // Both ends of the 32-bit range are included, and "007" shows that leading zeros are accepted.
  for (const char* in : {"", "-7", "+12", "2147483647", "-2147483648", "0", "007"}) {
    EXPECT_TRUE(is_output_token_limit_text(in)) << in;
  }
  // 2147483648 parses and fails only the range check, while the twenty nines overflow 64 bits and
  // fail in the parser. The last entry holds no ASCII digits, the only ones from_chars reads.
  for (const char* out : {"-", "+", "2147483648", "-2147483649", " 1", "1 ", "1a", "+-1", "-+1", "--1", "1e3",
                          "99999999999999999999", "\xd9\xa3"}) {
    EXPECT_FALSE(is_output_token_limit_text(out)) << out;
  }
}

// "0" and a negative number may stand in the field, yet they set no limit.
TEST(OutputTokenLimitText, ChangeSetsOnlyALimitAboveZero) {
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"4096", 4096}, {"+8", 8}, {"0", std::nullopt}, {"-5", std::nullopt}, {"", std::nullopt},
      {"   ", std::nullopt}, {"-", std::nullopt},
  };
  for (const auto& [text, limit] : cases) EXPECT_EQ(output_token_limit_from_text(text), limit) << text;
}

// 11 and -1 still get a label although the list has no option for them, so the label must not
// depend on the index.
TEST(MessageContext, LabelsAndOptionIndex) {
  struct Case {
    std::optional<std::int64_t> limit;
    const char* label;
    std::optional<std::size_t> index;
  } cases[] = {
      {std::nullopt, "All previous messages", 0},
      {0, "No messages", 1},
      {1, "Last 1 message", 2},
      {2, "Last 2 messages", 3},
      {10, "Last 10 messages", 11},
      {11, "Last 11 messages", std::nullopt},
      {-1, "Last -1 messages", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_context_label(c.limit), c.label);
    EXPECT_EQ(message_context_option_index(c.limit), c.index) << c.label;
  }
}

TEST(ThreadSliders, LabelsWithOneDecimal) {
  struct Case {
    // A reference is enough, because the sliders live in a static table.
    const ThreadSlider& slider;
    std::optional<double> value;
    const char* label;
  } cases[] = {
      {temperature_slider(), 0.5, "Temperature: 0.5"},
      {temperature_slider(), std::nullopt, "Temperature: 0.5"},
      {top_p_slider(), 1.0, "Top P: 1.0"},
      {top_p_slider(), std::nullopt, "Top P: 1.0"},
      {presence_penalty_slider(), -0.5, "Presence Penalty: -0.5"},
      {presence_penalty_slider(), std::nullopt, "Presence Penalty: 0.0"},
      {frequency_penalty_slider(), -1.0, "Frequency Penalty: -1.0"},
      // A slider's 0.7 is the float, a little below the double 0.7; it still reads 0.7.
      {temperature_slider(), static_cast<double>(0.7f), "Temperature: 0.7"},
      // Ten steps of 0.1 from -1 end a little off zero.
      {frequency_penalty_slider(), -1.4901161e-08, "Frequency Penalty: 0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(thread_slider_label(c.slider, c.value), c.label);
}

TEST(ThreadSliders, RangesDefaultsAndTheValueStored) {
  EXPECT_EQ(thread_sliders().size(), 4u);
  EXPECT_EQ(temperature_slider().end_labels, (std::vector<std::string_view>{"Factual", "Normal", "Creative"}));
  EXPECT_EQ(top_p_slider().end_labels, (std::vector<std::string_view>{"Precise", "Creative"}));
  EXPECT_EQ(presence_penalty_slider().min, -1.0f);
  EXPECT_EQ(thread_slider_initial_value(top_p_slider(), std::nullopt), 1.0f);
  // The double 0.3 narrows to the same float as the literal 0.3f.
  EXPECT_EQ(thread_slider_initial_value(temperature_slider(), 0.3), 0.3f);
  // Widened, not rounded to the double 0.7.
  EXPECT_EQ(thread_slider_setting(temperature_slider(), 0.7f, true), static_cast<double>(0.7f));
  // 0.7f widens to about 0.69999999, so it differs from the double 0.7.
  EXPECT_NE(thread_slider_setting(temperature_slider(), 0.7f, true), 0.7);
  // Clamping lifts -1.5 to the slider's minimum of -1; without it, as in the next check, the value
  // passes unchanged.
  EXPECT_EQ(thread_slider_setting(presence_penalty_slider(), -1.5f, true), -1.0);
  EXPECT_EQ(thread_slider_setting(presence_penalty_slider(), -1.5f, false), -1.5);
  ThreadSettings s;
  // Writing through the member pointer and reading top_p shows that the slider is tied to the
  // right field.
  s.*(top_p_slider().setting) = 0.9;
  EXPECT_EQ(s.top_p, 0.9);
}

}  // namespace
}  // namespace tovana_ai_chat
