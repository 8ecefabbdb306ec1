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
  const std::filesystem::path png = dir.file("holiday-photo.png"), notes = dir.file("a-rather-long-file-name-of-notes.txt");
  std::ofstream(png, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  std::ofstream(notes) << "notes";
  app.t.platform().set_paths_prompt([&](const zazi::PathPromptOptions&) {
    return tl::expected<std::optional<std::vector<std::filesystem::path>>, zazi::Error>(std::vector{png, notes});
  });
  click(at(zazi::ElementId("Attachment")));
  ASSERT_TRUE(pump([&] { return find(zazi::ElementId("holiday-photo.png")).has_value(); }));
  move(0, 0);  // no button under the pointer
  settle();
  check("two_chips");
}

INSTANTIATE_TEST_SUITE_P(Frames, ComposerGolden, golden_cases(), golden_case_name);

}  // namespace
}  // namespace tovana_ai_chat::testing
