// The chat window on the headless window over a real store: opening with an empty store and with
// stored conversations, the welcome page, the sidebar's rows and menu, opening and deleting
// conversations, thread columns, message actions, the bookmarks drawer, toasts of a failing store,
// the stored sidebar width, and what opening and closing overlays leaves behind.
#include <gtest/gtest.h>

#include <fstream>

#include "syntax/syntax_manager.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/chat_window_test_support.h"
#include "tovana_ai_chat/ai_chat/threads_section/threads_section.h"
#include "zazi/elements/window_root.h"

namespace tovana_ai_chat::testing {
namespace {

using namespace std::chrono_literals;

class ChatWindow : public ChatWindowTest {
 protected:
  std::size_t layers() {
    return *app.update_window(handle, [](zazi::Window& window, zazi::App& a) {
      return a.read_entity(zazi::window_root(window)).children.size();
    });
  }
  std::size_t entities() {
    return app.t.update([](zazi::App& a) { return zazi::AppTestAccess::entities(a).len(); });
  }
  void wait_previews(std::size_t n) { ASSERT_TRUE(pump([&] { return previews() == n; })) << previews(); }
  // Clicks a sidebar row by its conversation id and waits for the conversation page.
  void open_row(std::int64_t id) {
    click(at(zazi::ElementId(static_cast<std::uint64_t>(id))));
    ASSERT_TRUE(pump([&] { return tab() == 2; }));
    settle();
  }
  std::size_t open_threads() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).conversation.read(a).thread_vec_entity.len(a); });
  }
};

TEST_F(ChatWindow, AnEmptyStoreOpensTheWelcomePageWithAnEmptySidebar) {
  open();
  EXPECT_EQ(tab(), 0);
  EXPECT_EQ(previews(), 0u);
  EXPECT_TRUE(shows("Welcome to Tovana AI Chat")) << texts();
  EXPECT_TRUE(shows("Getting Started"));
  EXPECT_TRUE(shows("View Docs"));
  EXPECT_TRUE(shows("Tovana AI Chat"));
  // The welcome page has no thread buttons; bookmarks, the light/dark toggle and Settings are there.
  EXPECT_FALSE(find(zazi::ElementId("CreateThread")));
  EXPECT_FALSE(find(zazi::ElementId("CreateConversationAndThreads")));
  EXPECT_TRUE(find(zazi::ElementId("MessageBookmarkButton")));
  EXPECT_TRUE(find(zazi::ElementId("Settings")));
  EXPECT_EQ(app.t.read(*app_state, [](const AppState& a) { return a.ai_chat_window; }), std::optional(handle));
}

TEST_F(ChatWindow, StartConversationShowsTheNewPageWithTheTextCleared) {
  open();
  auto s = state();
  app.t.update([&](zazi::App& a) {
    s.read(a).transient_conversation.update(a, [](TransientConversation& t, auto&) { t.message_content = xstd::SharedString("draft"); });
  });
  click(at(zazi::ElementId("Start Conversation")));
  settle();
  EXPECT_EQ(tab(), 1);
  EXPECT_FALSE(app.t.update([&](zazi::App& a) { return s.read(a).transient_conversation.read(a).message_content.has_value(); }));
  EXPECT_TRUE(find(zazi::ElementId("CreateConversationAndThreads")));
}

TEST_F(ChatWindow, AStoredConversationIsListedAndOpensAsItsThreads) {
  const std::int64_t id = store_conversation("Greeting", false, 2, "\"Some **bold** reply\"");
  open();
  wait_previews(1);
  settle();
  EXPECT_TRUE(shows("Greeting")) << texts();
  open_row(id);
  EXPECT_EQ(open_threads(), 2u);
  EXPECT_TRUE(shows("bold")) << texts();
  EXPECT_TRUE(shows("hi"));
  // Two columns: each has its actions row; the title bar offers a third thread and the deletion.
  EXPECT_TRUE(find(zazi::ElementId("DeleteThread"), 1));
  EXPECT_TRUE(find(zazi::ElementId("CreateThread")));
  EXPECT_TRUE(find(zazi::ElementId("DeleteConversation")));
  // The row is drawn selected; clicking it again reloads nothing.
  open_row(id);
  EXPECT_EQ(tab(), 2);
}

TEST_F(ChatWindow, UnnamedRowsReadUntitledAndStarringMovesARowToTheTop) {
  const std::int64_t first = store_conversation("Alpha");
  const std::int64_t second = store_conversation(nullptr);
  open();
  wait_previews(2);
  settle();
  EXPECT_TRUE(shows("Untitled")) << texts();
  const float y_alpha = at(zazi::ElementId(static_cast<std::uint64_t>(first))).y;
  const float y_untitled = at(zazi::ElementId(static_cast<std::uint64_t>(second))).y;
  ASSERT_GT(y_alpha, y_untitled);  // newest first
  // A right click opens the row's menu at the pointer, and does not open the conversation.
  const Place row = at(zazi::ElementId(static_cast<std::uint64_t>(first)));
  click(row.cx(), row.cy(), zazi::MouseButton::Right);
  settle();
  EXPECT_EQ(layers(), 1u);
  EXPECT_EQ(tab(), 0);
  EXPECT_TRUE(shows("Star")) << texts();
  EXPECT_TRUE(shows("Rename"));
  click(text_at("Star"));
  settle();
  EXPECT_LT(at(zazi::ElementId(static_cast<std::uint64_t>(first))).y, at(zazi::ElementId(static_cast<std::uint64_t>(second))).y);
  ASSERT_TRUE(pump([&] {
    auto c = pool->acquire();
    return *c->get().fetch_one_i64("SELECT count(*) FROM conversations WHERE is_pinned") == 1;
  }));
}

TEST_F(ChatWindow, DeletingTheOpenConversationShowsTheNewPage) {
  const std::int64_t id = store_conversation("Doomed");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  click(at(zazi::ElementId("DeleteConversation")));
  settle();
  EXPECT_TRUE(shows("Are you sure you want to delete the conversation?")) << texts();
  click(last(zazi::ElementId("Delete")));
  settle();
  EXPECT_EQ(tab(), 1);
  EXPECT_EQ(previews(), 0u);
  EXPECT_TRUE(pump([&] {
    auto c = pool->acquire();
    return *c->get().fetch_one_i64("SELECT count(*) FROM conversations") == 0;
  }));
}

TEST_F(ChatWindow, ThreeThreadsDisableCreateThreadAndDeletingTheMiddleOneKeepsTheOthers) {
  const std::int64_t id = store_conversation("Three", false, 3);
  open();
  wait_previews(1);
  settle();
  open_row(id);
  ASSERT_EQ(open_threads(), 3u);
  const auto root = view();
  auto section = app.t.update([&](zazi::App& a) {
    auto content = a.read_entity(root).content;
    return a.read_entity(a.read_entity(content).conversation_section).threads_section;
  });
  auto columns = [&] { return app.t.read(section, [](const ThreadsSection& t) { return t.thread_sections->borrow()->size(); }); };
  EXPECT_EQ(columns(), 3u);
  // "CreateThread" is drawn disabled: a click adds nothing.
  click(at(zazi::ElementId("CreateThread")));
  settle();
  EXPECT_EQ(open_threads(), 3u);
  const auto kept = app.t.update([&](zazi::App& a) {
    std::vector<zazi::Entity<ThreadSection>> out;
    for (const auto& [k, v] : *a.read_entity(section).thread_sections->borrow()) out.push_back(v);
    return out;
  });
  click(at(zazi::ElementId("DeleteThread"), 1));
  settle();
  EXPECT_TRUE(shows("Are you sure you want to delete the thread?")) << texts();
  click(last(zazi::ElementId("Delete")));
  settle();
  EXPECT_EQ(open_threads(), 2u);
  EXPECT_EQ(columns(), 2u);
  // The two left are the same column views (their scroll positions with them).
  std::size_t same = 0;
  app.t.read(section, [&](const ThreadsSection& t) {
    for (const auto& [k, v] : *t.thread_sections->borrow()) same += std::count(kept.begin(), kept.end(), v);
  });
  EXPECT_EQ(same, 2u);
}

TEST_F(ChatWindow, ABookmarkedMessageIsListedInTheDrawerAndRemovedFromIt) {
  const std::int64_t id = store_conversation("Marks");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  EXPECT_FALSE(find(zazi::ElementId("MessageBookmarkButtonDrawerRoot")));
  click(at(zazi::ElementId("BookmarkMessage"), 1));  // the reply's, always shown
  settle();
  click(at(zazi::ElementId("MessageBookmarkButton")));
  settle();
  EXPECT_TRUE(shows("Bookmarked messages")) << texts();
  EXPECT_EQ(layers(), 1u);
  click(at(zazi::ElementId("DeleteBookmarkedMessage")));
  settle();
  auto s = state();
  EXPECT_EQ(app.t.update([&](zazi::App& a) { return s.read(a).bookmarked_message_vec_entity.len(a); }), 0u);
  click(at(zazi::ElementId("X")));
  settle();
  EXPECT_EQ(layers(), 0u);
}

TEST_F(ChatWindow, CopyWritesTheMarkdownToTheClipboard) {
  const std::int64_t id = store_conversation("Copy", false, 1, "\"# Heading\\n\\ntext\"");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  click(at(zazi::ElementId("CopyMessage"), 1));
  auto item = app.t.platform().read_from_clipboard();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->text(), std::optional<std::string>("# Heading\n\ntext"));
}

TEST_F(ChatWindow, AFailingStoreShowsItsToastAsAKitToast) {
  const std::int64_t id = store_conversation("Fails");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  {
    auto c = pool->acquire();
    ASSERT_TRUE(c->get().execute_script(
        "CREATE TRIGGER refuse BEFORE UPDATE ON messages BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  }
  click(at(zazi::ElementId("BookmarkMessage"), 1));
  ASSERT_TRUE(pump([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts().back(), "Unable to save bookmark");
  settle();
  EXPECT_TRUE(shows("Unable to save bookmark")) << texts();
}

TEST_F(ChatWindow, OpeningAndClosingTheOverlaysLeavesTheEntityCountAsItWas) {
  const std::int64_t id = store_conversation("Overlays", false, 2);
  open();
  wait_previews(1);
  settle();
  open_row(id);
  auto cycle = [&] {
    click(at(zazi::ElementId("DeleteConversation")));
    settle(200ms);
    key("escape");
    settle(200ms);
    click(at(zazi::ElementId("DeleteThread")));
    settle(200ms);
    click(last(zazi::ElementId("Cancel")));
    settle(200ms);
    const Place row = at(zazi::ElementId(static_cast<std::uint64_t>(id)));
    click(row.cx(), row.cy(), zazi::MouseButton::Right);
    settle(200ms);
    key("escape");
    settle(200ms);
  };
  cycle();
  const std::size_t before = entities();
  for (int i = 0; i < 10; ++i) cycle();
  EXPECT_EQ(layers(), 0u);
  EXPECT_EQ(entities(), before);
}

TEST_F(ChatWindow, ADraggedSidebarWidthReachesTheConfigurationOnce) {
  open({}, false);
  click(at(zazi::ElementId("Sidebar")));
  settle();
  settle();
  auto s = state();
  ASSERT_FLOAT_EQ(app.t.update([&](zazi::App& a) { return s.read(a).sidebar_width.read(a).width.value; }), 300.0f);
  int notified = 0;
  auto config = app.t.read(*app_state, [](const AppState& a) { return a.app_config_state; });
  auto observed = app.t.update([&](zazi::App& a) { return a.observe(config, [&](zazi::App&) { ++notified; }); });
  const float y = 300;
  send(zazi::test::press_at(300, y, zazi::MouseButton::Left));
  for (int i = 1; i <= 50; ++i) send(zazi::test::move_to(300.0f + 120.0f * static_cast<float>(i) / 50.0f, y));
  EXPECT_EQ(notified, 0);
  send(zazi::test::release_at(420, y, zazi::MouseButton::Left));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(app.t.read(config, [](const AppConfigState& c) { return c.ai_chat_sidebar_width; }), std::optional(geometry::Pixels(420.0f)));
}

TEST_F(ChatWindow, TheLightDarkToggleStoresAnExplicitAppearanceAndDarkensTheCode) {
  open();
  auto config = app.t.read(*app_state, [](const AppState& a) { return a.app_config_state; });
  EXPECT_EQ(app.t.read(config, [](const AppConfigState& c) { return c.app_theme_mode; }), std::nullopt);
  // The toggle's id carries the appearance in effect.
  auto toggle = [](tovana_ui::ThemeMode shown) {
    return zazi::ElementId::from(zazi::ElementIdNamedInteger{"ThemeMode", static_cast<std::uint64_t>(shown)});
  };
  click(at(toggle(tovana_ui::ThemeMode::Light)));
  settle();
  EXPECT_EQ(app.t.read(config, [](const AppConfigState& c) { return c.app_theme_mode; }),
            std::optional(AppThemeMode::Dark));
  EXPECT_EQ(app.t.update([](zazi::App& a) { return std::string(a.global<syntax::SyntaxManager>().theme().name.view()); }),
            "Github Dark");
  click(at(toggle(tovana_ui::ThemeMode::Dark)));
  settle();
  EXPECT_EQ(app.t.read(config, [](const AppConfigState& c) { return c.app_theme_mode; }),
            std::optional(AppThemeMode::Light));
  EXPECT_EQ(app.t.update([](zazi::App& a) { return std::string(a.global<syntax::SyntaxManager>().theme().name.view()); }),
            "Github Light");
}

}  // namespace
}  // namespace tovana_ai_chat::testing

namespace tovana_ai_chat::testing {
namespace {

class ChatWindowFields : public ChatWindow {
 protected:
  void open_menu(std::int64_t id) {
    const Place row = at(zazi::ElementId(static_cast<std::uint64_t>(id)));
    click(row.cx(), row.cy(), zazi::MouseButton::Right);
    settle();
  }
  std::optional<xstd::SharedString> preview_name(std::int64_t id) {
    auto s = state();
    return app.t.update([&](zazi::App& a) -> std::optional<xstd::SharedString> {
      for (const auto& p : s.read(a).conversation_preview_vec_entity.read(a)) {
        if (p.read(a).id == id) return p.read(a).name;
      }
      return std::nullopt;
    });
  }
  // The rename drawer's field, under its label, right of its text.
  Place name_field() {
    const Place label = text_at("Name");
    return Place{label.x + 200, label.y + label.h + 12, 0, 0};
  }
  // Each character as the platform's input handler hands typed text over (to the focused input).
  void type(std::string_view text) {
    ASSERT_TRUE(control().input_handler) << "no input is focused";
    for (char c : text) {
      control().input_handler->replace_text_in_range(std::nullopt, std::string(1, c));
      frame();
    }
  }
};

TEST_F(ChatWindowFields, RenameSavesAtOnceAndCancelEscapeAndXChangeNothing) {
  const std::int64_t id = store_conversation("Old");
  open();
  wait_previews(1);
  settle();
  for (const char* way : {"Cancel", "escape", "X"}) {
    SCOPED_TRACE(way);
    open_menu(id);
    click(text_at("Rename"));
    settle();
    EXPECT_TRUE(shows("Conversation")) << texts();
    click(name_field());
    type("er");
    if (std::string_view(way) == "escape") {
      key("escape");
    } else {
      click(last(zazi::ElementId(way)));
    }
    settle();
    EXPECT_EQ(layers(), 0u);
    EXPECT_EQ(preview_name(id), std::optional(xstd::SharedString("Old")));
  }
  open_menu(id);
  click(text_at("Rename"));
  settle();
  click(name_field());
  type("er");
  click(last(zazi::ElementId("Save")));
  settle();
  EXPECT_EQ(preview_name(id), std::optional(xstd::SharedString("Older")));
  EXPECT_TRUE(pump([&] {
    auto c = pool->acquire();
    return *c->get().fetch_one_i64("SELECT count(*) FROM conversations WHERE name = 'Older'") == 1;
  }));
}

TEST_F(ChatWindowFields, TheSearchFieldFiltersAsTyped) {
  store_conversation("Recipes");
  store_conversation("Travel plans");
  store_conversation(nullptr);
  open();
  wait_previews(3);
  settle();
  EXPECT_TRUE(shows("Untitled"));
  click(at(zazi::ElementId("Sidebar")).cx() + 100, 80);  // the search field, under the bar
  type("tr");
  settle();
  EXPECT_TRUE(shows("Travel plans")) << texts();
  EXPECT_FALSE(shows("Recipes"));
  EXPECT_FALSE(shows("Untitled"));
}

TEST_F(ChatWindowFields, AMessageOfAFileAndTwoTextsEditsAsContent2AndContent3) {
  const std::int64_t id = store_conversation(
      "Edit", false, 1,
      "[{\"type\":\"file\",\"path\":\"/nowhere/a.png\",\"file_type\":\"PNG\"},{\"type\":\"text\",\"text\":\"one\"},"
      "{\"type\":\"text\",\"text\":\"two\"}]");
  ChatWindowOptions tall;
  tall.height = 1100;  // the two 15-row fields and the actions below them
  open(tall);
  wait_previews(1);
  settle();
  open_row(id);
  click(at(zazi::ElementId("EditMessage"), 1));
  settle();
  EXPECT_TRUE(shows("Message")) << texts();
  EXPECT_TRUE(shows("Content 2"));
  EXPECT_TRUE(shows("Content 3"));
  EXPECT_FALSE(shows("Content 1"));
  click(last(zazi::ElementId("Save")));
  settle();
  EXPECT_EQ(layers(), 0u);
}

}  // namespace
}  // namespace tovana_ai_chat::testing
