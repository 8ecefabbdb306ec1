// Golden frames of the conversation composer, light and dark at scale 1 and 2: at the bottom of a
// conversation of one thread (with its model, settings and reasoning controls) and of two threads
// (without them), and its attachment row with two chips.
#include <gtest/gtest.h>

#include <fstream>

#include "tovana_ai_chat/ai_chat/ai_chat_window/chat_window_test_support.h"
#include "tovana_ai_chat/app_golden_test_support.h"

namespace tovana_ai_chat::testing {
namespace {

class ComposerGolden : public ChatWindowTest, public ::testing::WithParamInterface<GoldenCase> {
 protected:
  void open_here() {
    ChatWindowOptions o = GetParam().window_options<ChatWindowOptions>();
    open(o);
  }
  void check(const std::string& name) { check_golden("chat_window_composer_" + name + "_" + GetParam().suffix()); }
  // Opens the conversation from the sidebar and lets the slide and the line's fade end.
  void open_row(std::int64_t id) {
    ASSERT_TRUE(pump([&] { return previews() >= 1; }));
    settle();
    click(at(zazi::ElementId(static_cast<std::uint64_t>(id))));
    ASSERT_TRUE(pump([&] { return tab() == 2; }));
    for (int i = 0; i < 4; ++i) settle();
  }
};

TEST_P(ComposerGolden, OneThread) {
  const std::int64_t id = store_conversation("One thread");
  open_here();
  open_row(id);
  check("one_thread");
}

TEST_P(ComposerGolden, TwoThreads) {
  const std::int64_t id = store_conversation("Two threads", false, 2);
  open_here();
  open_row(id);
  check("two_threads");
}

TEST_P(ComposerGolden, TwoChips) {
  const std::int64_t id = store_conversation("Attachments");
  open_here();
  open_row(id);
  ASSERT_TRUE(attach_two_files());
  move(0, 0);  // no button under the pointer
  settle();
  check("two_chips");
}

INSTANTIATE_TEST_SUITE_P(Frames, ComposerGolden, golden_cases(), golden_case_name);

}  // namespace
}  // namespace tovana_ai_chat::testing
