// Golden frames of the chat window, light and dark at scale 1 and 2: the welcome page, the sidebar
// with its kinds of rows, a conversation of three threads (a bubble, markdown with code, the dots of
// an awaited reply), the temporary banner, the delete dialogs, the bookmarks drawer, the title bar of
// each page and a toast, three toasts stacked below the title bar, which they leave in reach, the
// rename and edit-message drawers, and the new-conversation page beside three rows with two chips.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tovana_ai_chat/ai_chat/ai_chat_window/chat_window_test_support.h"
#include "tovana_ai_chat/app_golden_test_support.h"
#include "tovana_ai_chat/title_bar_test_support.h"

namespace tovana_ai_chat::testing {
namespace {

class ChatWindowGolden : public ChatWindowTest, public ::testing::WithParamInterface<GoldenCase> {
 protected:
  void open_here(bool unfold = false) {
    ChatWindowOptions o = GetParam().window_options<ChatWindowOptions>();
    open(o, unfold);
  }
  void check(const std::string& name) { check_golden("chat_window_" + name + "_" + GetParam().suffix()); }
  void wait_previews(std::size_t n) { ASSERT_TRUE(pump([&] { return previews() == n; })); }
  void expand_sidebar() {
    click(at(zazi::ElementId("Sidebar")));
    settle();
    settle();
  }
  void open_row(std::int64_t id) {
    click(at(zazi::ElementId(static_cast<std::uint64_t>(id))));
    ASSERT_TRUE(pump([&] { return tab() == 2; }));
    settle();
  }
};

TEST_P(ChatWindowGolden, Welcome) {
  open_here();
  check("welcome");
}

TEST_P(ChatWindowGolden, SidebarRowsAndNewConversationPage) {
  store_conversation(nullptr);
  store_conversation("A starred conversation with a rather long name that is cut", true);
  const std::int64_t temporary = store_conversation("Private notes");
  store_conversation("Recipes");
  open_here();
  wait_previews(4);
  // A temporary conversation of this run shows first with its ghost.
  auto s = state();
  app.t.update([&](zazi::App& a) {
    for (const auto& p : s.read(a).conversation_preview_vec_entity.read(a)) {
      p.update(a, [&](ConversationPreview& v, auto&) {
        if (v.id == temporary) v.is_temporary = true;
      });
    }
    s.read(a).conversation_preview_vec_entity.entity().update(a, [](auto&, zazi::Context<zazi::EntityList<ConversationPreview>>& cx) {
      cx.notify();
    });
  });
  expand_sidebar();
  click(at(zazi::ElementId("Start Conversation")));
  settle();
  check("sidebar_new_page");
}

TEST_P(ChatWindowGolden, ThreeThreadsWithATemporaryBannerAndAToast) {
  const std::int64_t id = store_conversation(
      "Three threads", false, 3,
      "\"Here is **markdown** with a list:\\n\\n- one\\n- two\\n\\n```cpp\\nint main() { return 0; }\\n```\"");
  open_here();
  wait_previews(1);
  expand_sidebar();
  open_row(id);
  auto s = state();
  app.t.update([&](zazi::App& a) {
    const AIChatWindowState& w = s.read(a);
    w.conversation.update(a, [](Conversation& c, zazi::Context<Conversation>& cx) {
      c.is_temporary = true;
      cx.notify();
    });
    // The last thread's reply is awaited: its dots show.
    auto threads = w.conversation.read(a).thread_vec_entity.read(a);
    auto messages = threads.back().read(a).message_vec_entity.read(a);
    messages.back().update(a, [](Message& m, zazi::Context<Message>& cx) {
      m.content.reset();
      m.async_status = AsyncStatus::Awaiting;
      cx.notify();
    });
    show_toast(a, w.toaster, "Unable to save message");
  });
  frame();  // the toast's entry starts
  settle();
  check("three_threads");
}

TEST_P(ChatWindowGolden, ThreeToastsStackBelowTheTitleBar) {
  open_here();
  auto s = state();
  app.t.update([&](zazi::App& a) {
    const AIChatWindowState& w = s.read(a);
    show_toast(a, w.toaster, "Please select a model");
    show_toast(a, w.toaster, "Unable to save message");
    show_toast(a, w.toaster, "Unable to delete conversation");
  });
  frame();  // the toasts' entry starts
  settle();
  const float bar = app.t.update([&](zazi::App& a) { return s.read(a).title_bar_height; });
  app.update_window(handle, [&](zazi::Window& window, zazi::App&) {
    EXPECT_THAT(covered_title_bar_hitboxes(window, bar), ::testing::IsEmpty());
    const std::optional<float> top = text_top(window, "Please select a model");
    ASSERT_TRUE(top) << "no toast shows";
    EXPECT_GT(*top, bar);
  });
  check("toasts");
}

TEST_P(ChatWindowGolden, DeleteDialogsAndBookmarksDrawer) {
  const std::int64_t id = store_conversation("Dialogs", false, 2);
  open_here();
  wait_previews(1);
  expand_sidebar();
  open_row(id);
  click(at(zazi::ElementId("DeleteConversation")));
  settle();
  check("delete_conversation_dialog");
  key("escape");
  settle();
  click(at(zazi::ElementId("DeleteThread")));
  settle();
  check("delete_thread_dialog");
  key("escape");
  settle();
  click(at(zazi::ElementId("BookmarkMessage"), 1));
  settle();
  click(at(zazi::ElementId("MessageBookmarkButton")));
  settle();
  check("bookmarks_drawer");
}

TEST_P(ChatWindowGolden, RenameAndEditMessageDrawers) {
  const std::int64_t id = store_conversation("Drawers", false, 2);
  open_here();
  wait_previews(1);
  expand_sidebar();
  open_row(id);
  // The row's menu, then its "Rename" entry, which opens the drawer in the menu's place.
  const Place row = at(zazi::ElementId(static_cast<std::uint64_t>(id)));
  click(row.cx(), row.cy(), zazi::MouseButton::Right);
  settle();
  click(text_at("Rename"));
  settle();
  ASSERT_TRUE(shows("Conversation")) << texts();
  check("rename_drawer");
  click(last(zazi::ElementId("Cancel")));
  settle();
  ASSERT_FALSE(shows("Cancel")) << "the rename drawer did not close";
  click(at(zazi::ElementId("EditMessage"), 1));
  settle();
  move(0, 0);  // no button under the pointer
  settle();
  ASSERT_TRUE(shows("Message")) << texts();
  check("edit_message_drawer");
}

TEST_P(ChatWindowGolden, NewConversationPageWithThreeRowsAndTwoChips) {
  store_conversation("Travel plans");
  store_conversation("Recipes");
  store_conversation("Reading list");
  open_here();
  wait_previews(3);
  expand_sidebar();
  click(at(zazi::ElementId("Start Conversation")));
  settle();
  ASSERT_TRUE(attach_two_files());
  move(0, 0);
  settle();
  check("new_page_two_chips");
}

INSTANTIATE_TEST_SUITE_P(Frames, ChatWindowGolden, golden_cases(), golden_case_name);

}  // namespace
}  // namespace tovana_ai_chat::testing
