// The chat window on the headless window over a real store: opening with an empty store and with
// stored conversations, the welcome page, the sidebar's rows and menu, opening and deleting
// conversations, thread columns, message actions, the bookmarks drawer, toasts of a failing store,
// the stored sidebar width, and what opening and closing overlays leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "ai/provider/fake_http_client_test_support.h"
#include "network_http_client/network_http_client.h"
#include "radix_themes/components/text_field/text_field.h"
#include "syntax/syntax_manager.h"
#include "tovana_ai_chat/ai_chat/ai_chat_content/ai_chat_content.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/chat_window_test_support.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ai_chat/model_lists/xcompute_provider_models.h"
#include "tovana_ai_chat/xmodels/content/content_md.h"
#include "tovana_ai_chat/xapp/send_actions.h"
#include "tovana_ai_chat/xdb/conversation/update_conversation_name.h"
#include "tovana_ai_chat/xdb/prompt/read_prompts.h"
#include "vendor_server.h"
#include "xkeychain/file_store.h"
#include "xlog/test_capture.h"
#include "tovana_ai_chat/ai_chat/threads_section/threads_section.h"
#include "tovana_ai_chat/settings/settings_window.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ui/xtheme/theme_selects.h"
#include "zazi/elements/window_root.h"
#include "zazi/elements/list.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/window_focus.h"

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
  // The frame shown, less the column's bar: its thumb follows the heights measured in the frame
  // before, drawn every row or not.
  zazi::RgbaImage frame_without_column_bar() {
    auto image = control().read_frame();
    if (!image) ADD_FAILURE() << image.error().debug_text();
    zazi::RgbaImage out = image ? std::move(*image) : zazi::RgbaImage{};
    for (std::int32_t y = 0; y < out.height; ++y) {
      for (std::int32_t x = out.width - 16; x < out.width; ++x) std::memset(out.pixels.data() + (y * out.width + x) * 4, 0, 4);
    }
    return out;
  }
  void wait_previews(std::size_t n) { ASSERT_TRUE(pump([&] { return previews() == n; })) << previews(); }
  // Clicks a sidebar row by its conversation id and waits for the conversation page.
  void open_row(std::int64_t id) {
    click(at(zazi::ElementId(static_cast<std::uint64_t>(id))));
    ASSERT_TRUE(pump([&] { return tab() == 2; }));
    settle();
  }
  std::int64_t stored_count(const std::string& sql) {
    auto c = pool->acquire();
    return c->get().fetch_one_i64(sql).value_or(-1);
  }
  // The glyphs drawn inside `box`.
  std::size_t glyphs_in(const Place& box) {
    return *app.update_window(handle, [&](zazi::Window& window, zazi::App&) {
      std::size_t glyphs = 0;
      for (const zazi::MonochromeSprite& sprite : window.rendered_frame().scene.monochrome_sprites()) {
        const float x = sprite.bounds.origin.x.value + sprite.bounds.size.width.value / 2;
        const float y = sprite.bounds.origin.y.value + sprite.bounds.size.height.value / 2;
        if (x >= box.x && x <= box.x + box.w && y >= box.y && y <= box.y + box.h) ++glyphs;
      }
      return glyphs;
    });
  }
  static std::size_t code_points(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  }
  std::size_t open_threads() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).conversation.read(a).thread_vec_entity.len(a); });
  }
  // A stored conversation of one thread taller than the window: 12 questions, each answered by
  // "Reply N" and eight paragraphs "line 0" ... "line 7". Returns its id.
  std::int64_t store_long_thread(const std::optional<std::string>& name) {
    auto c = pool->acquire();
    const std::int64_t id = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, false);
    if (name) {
      EXPECT_TRUE(tovana_ai_chat::xdb::update_conversation_name(c->get(), id, *name));
    }
    const std::int64_t thread = *tovana_ai_chat::xdb::create_thread(c->get(), id, {});
    for (int i = 0; i < 12; ++i) {
      std::string reply = "\"Reply " + std::to_string(i);
      for (int line = 0; line < 8; ++line) reply += "\\n\\nline " + std::to_string(line);
      tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::User, "\"question\"");
      tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::Assistant, reply + "\"");
    }
    return id;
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

// The window itself starts what fills it: the prompts, the providers' keys and, a second later,
// one model-list request per provider that serves its list (once: a second start would ask twice).
TEST_F(ChatWindow, OpeningLoadsThePromptsAndTheKeysAndAsksForEachModelListOnce) {
  const auto keychain = xkeychain::Keychain::file(std::filesystem::path(dir.file("keys.json")));
  ASSERT_TRUE(xkeychain::file_create_or_update(std::filesystem::path(dir.file("keys.json")),
                                               keychain.entry_key("https://api.openai.com"), "Bearer", "sk-window"));
  auto db = app.t.update([](zazi::App& a) { return a.global<tovana_ai_chat::xdb::MainDb>(); });
  auto stored = xruntime::testing::block_on(db.run([](::xdb::Pool& p) { return tovana_ai_chat::xdb::read_prompts(p); }));
  ASSERT_TRUE(stored);
  ASSERT_FALSE(stored->empty());
  // Ollama has a client of its own: its server is a loopback one here.
  vendor_server::VendorServer ollama;
  std::filesystem::create_directories(config_file().parent_path());
  std::ofstream(config_file()) << "{\"ollama_api_base\":\"" << ollama.base_url() << "\"}";
  auto client = std::make_shared<ai::testing::FakeHttpClient>();
  ChatWindowOptions options;
  options.http_client = client;
  open(options);
  const zazi::VecEntity<Prompt> prompts = app.t.read(*app_state, [](const AppState& s) { return s.prompt_vec_entity; });
  ASSERT_TRUE(pump([&] { return app.t.update([&](zazi::App& a) { return prompts.len(a); }) == stored->size(); }));
  auto open_ai = app.t.read(*app_state, [](const AppState& s) { return s.open_ai_provider; });
  auto key = [&] { return app.t.read(open_ai, [](const ai::Provider& p) { return ai::provider_api_key(p); }); };
  ASSERT_TRUE(pump([&] { return key().has_value(); }));
  EXPECT_EQ(key()->str(), "sk-window");
  // PublicAI, without a key, ends its refresh before it asks.
  ASSERT_TRUE(pump([&] { return client->sent().size() >= 2 && !ollama.requests().empty(); }));
  settle(2000ms);
  std::vector<std::string> uris;
  for (const ai::testing::SentRequest& r : client->sent()) uris.push_back(r.uri);
  EXPECT_EQ(uris.size(), 2u) << ::testing::PrintToString(uris);
  auto asked = [&](std::string_view path) {
    return std::count_if(uris.begin(), uris.end(), [&](const std::string& u) { return u.find(path) != std::string::npos; });
  };
  EXPECT_EQ(asked("/api/v1/models"), 1);  // OpenRouter
  EXPECT_EQ(asked("/api/v0/models"), 1);  // LM Studio
  ASSERT_EQ(ollama.requests().size(), 1u);
  EXPECT_EQ(ollama.requests()[0].target, "/api/tags");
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

// A frame where only a thread changed replays the title bar: the platform still finds the
// caption and the caption buttons under the pointer.
TEST_F(ChatWindow, AReplayedTitleBarStillAnswersTheWindowsHitTest) {
  const std::int64_t id = store_conversation("Greeting", false, 1, "\"Some reply\"");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  auto s = state();
  struct Case {
    float x, y;
    zazi::TitleBarArea area;
  };
  for (const Case& c : {Case{500, 24, zazi::TitleBarArea::Drag}, Case{1000 - 17, 17, zazi::TitleBarArea::Close}}) {
    move(c.x, c.y);
    settle();
    EXPECT_EQ(control().callbacks.hit_test_title_bar(), c.area) << c.x;
    app.t.update([&](zazi::App& a) {
      a.notify(s.read(a).conversation.read(a).thread_vec_entity.read(a)[0].entity_id());
    });
    frame();
    EXPECT_EQ(control().callbacks.hit_test_title_bar(), c.area) << c.x << " after a frame that replayed the bar";
  }
}

TEST_F(ChatWindow, TheSettingsButtonLooksIdleAgainOnceTheSettingsWindowHasClosed) {
  // The settings window stands in as a plain window: what matters is the chat window losing the
  // keyboard to it, and the pointer.
  app.t.update([](zazi::App& a) {
    a.set_global(OpenSettingsHook{[](zazi::App& app, const zazi::Entity<AppState>&) {
      auto builder = zazi::WindowBuilder::for_root<zazi::TestView>([](zazi::Window&, zazi::App& a2) {
        return zazi::AnyView::from(a2.new_entity<zazi::TestView>([](zazi::Context<zazi::TestView>&) {
          return zazi::TestView{[](zazi::Window&, zazi::App&) { return zazi::into_element(zazi::div()); }};
        }));
      });
      zazi::push_pending_window(app, std::move(builder));
    }});
  });
  open();
  zazi::HeadlessWindowControl& chat = control();
  const Place button = at(zazi::ElementId("Settings"));
  // A spot of the button's own fill, beside its icon.
  auto look = [&] {
    chat.request_frame();
    auto image = chat.read_frame();
    if (!image) return std::string(image.error().debug_text());
    const std::uint8_t* p = image->pixel(static_cast<std::int32_t>(button.x + 3), static_cast<std::int32_t>(button.cy()));
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
  };
  const std::string idle = look();
  move(button.cx(), button.cy());
  settle();
  const std::string hovered = look();
  ASSERT_NE(hovered, idle) << "the button shows no hover look";

  // Pressed: the settings window opens and takes the keyboard, then closes; the pointer has not
  // moved over the chat window since.
  click(button);
  ASSERT_EQ(app.windows.count(), 2u) << "the settings window did not open";
  chat.simulate_active(false);
  app.windows.at(1).simulate_close();
  chat.simulate_active(true);
  EXPECT_EQ(look(), idle) << "the button kept its hover look";
  chat.simulate_input(zazi::test::move_to(button.cx(), button.cy() + 1));
  EXPECT_EQ(look(), hovered) << "the pointer's next move hovers it again";

  // The pointer leaving the window ends the hover too.
  chat.simulate_hover(false);
  EXPECT_EQ(look(), idle) << "the pointer left the window";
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

// A reply growing at the end of a long thread keeps the end in view; once the user scrolled up,
// the deltas leave the view where the user put it.
TEST_F(ChatWindow, AStreamingReplyStaysAtTheEndUnlessScrolledUp) {
  const std::int64_t id = store_long_thread("Long");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  const auto root = view();
  auto column = app.t.update([&](zazi::App& a) {
    auto content = a.read_entity(root).content;
    auto section = a.read_entity(a.read_entity(content).conversation_section).threads_section;
    return a.read_entity(section).thread_sections->borrow()->begin()->second;
  });
  auto scroll_top = [&] { return app.t.read(column, [](const ThreadSection& t) { return t.list_state.logical_scroll_top(); }); };
  int deltas = 0;
  auto stream = [&] {
    grow_last_message("\n\ntail " + std::to_string(++deltas));
    frame();
    frame();
  };
  auto bottom_of = [&](const std::string& text) {
    const Place p = text_at(text);
    return p.y + p.h;
  };
  ASSERT_EQ(scroll_top(), std::nullopt);  // at the end
  const float last_reply = text_at("Reply 11").y;
  for (int i = 0; i < 6; ++i) stream();
  EXPECT_EQ(scroll_top(), std::nullopt);
  EXPECT_LT(text_at("Reply 11").y, last_reply) << "the column moved up with the growing reply";
  EXPECT_LE(bottom_of("tail 6"), 640.0f);
  EXPECT_GT(bottom_of("tail 6"), 400.0f);

  // Over the one column, right of the 300 px sidebar.
  send(zazi::test::move_to(650, 300));
  send(zazi::test::wheel_pixels(650, 300, 600.0f));
  settle();
  const std::optional<zazi::ListOffset> up = scroll_top();
  ASSERT_TRUE(up.has_value());
  const float earlier_reply = text_at("Reply 10").y;
  for (int i = 0; i < 6; ++i) stream();
  EXPECT_EQ(scroll_top(), up);
  EXPECT_FLOAT_EQ(text_at("Reply 10").y, earlier_reply) << "the view stays where the user put it";
  EXPECT_GT(bottom_of("tail 12"), 640.0f) << "the growing end is below the view";
}

// The column moves the rows it drew before instead of drawing them again while it scrolls; at every
// third wheel step the frame is what the same column shows with every row drawn, through replies
// with bold, inline code, links, a list and a highlighted code block, under a resting pointer.
TEST_F(ChatWindow, AThreadScrolledStepByStepShowsWhatDrawingEveryRowShows) {
  std::int64_t id = 0;
  {
    auto c = pool->acquire();
    id = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, false);
    const std::int64_t thread = *tovana_ai_chat::xdb::create_thread(c->get(), id, {});
    for (int i = 0; i < 16; ++i) {
      std::string reply = "\"Answer " + std::to_string(i) + " with **bold words** and `inline()` code, see [the notes](https://example.com/" +
                          std::to_string(i) + ").\\n\\n- one item\\n- another item\\n\\n";
      if (i % 2 == 0) reply += "```python\\ndef f(x):\\n    return x * " + std::to_string(i) + "\\n```\\n\\n";
      reply += "A closing paragraph long enough to wrap over more than one line of the column at this width.\"";
      tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::User,
                                          "\"question " + std::to_string(i) + "\"");
      tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::Assistant, reply);
    }
  }
  open();
  wait_previews(1);
  settle();
  open_row(id);
  auto read = [&] { return frame_without_column_bar(); };
  send(zazi::test::move_to(650, 300));
  for (int step = 0; step < 45; ++step) {
    control().simulate_input(zazi::test::wheel_pixels(650, 300, step < 30 ? 40.0f : -60.0f));
    frame();
    if (step % 3 != 2) continue;
    const zazi::RgbaImage shown = read();
    zazi::set_list_item_reuse(false);
    (void)app.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
    frame();
    const zazi::RgbaImage every = read();
    zazi::set_list_item_reuse(true);
    const zazi::ImageDifference d = zazi::compare_images(shown, every, 0);
    EXPECT_EQ(d.pixels_over_tolerance, 0u) << "step " << step << ": largest channel difference " << d.max_channel_difference;
  }
  EXPECT_TRUE(shows("question")) << texts();
}

// A reply of a letter under 20,000 marks and a paragraph, on screen while only the composer's
// caret blinks: the letter draws the marks its cluster was shaped with, and each blink's frame
// neither draws the reply again nor inserts or sorts its primitives one by one.
TEST_F(ChatWindow, ABlinkingCaretBesideALetterUnderThousandsOfMarksLeavesTheReplyAsItWas) {
  std::string reply = "\"a";
  for (int i = 0; i < 20000; ++i) reply += "\xCC\x81";
  reply += "\\n\\n";
  for (int i = 0; i < 10; ++i) reply += "Every word of this paragraph is drawn, line after line, under the letter. ";
  reply += "\"";
  const std::int64_t id = store_conversation("Marks", false, 1, reply);
  open();
  wait_previews(1);
  settle();
  open_row(id);
  auto s = state();
  (void)app.update_window(handle, [&](zazi::Window& window, zazi::App& a) {
    zazi::window_focus(window, tovana_ui::kit_text_area_focus_handle(s.read(a).message_text_area->read(a)).id());
  });
  settle();
  ASSERT_TRUE(shows("Every word")) << texts();
  ASSERT_TRUE(shows("a\xCC\x81\xCC\x81")) << "the letter is in view";
  for (int blink = 0; blink < 4; ++blink) {
    const std::size_t presented = control().presented_frames;
    app.t.advance_clock(500ms);
    app.t.run_until_parked();
    frame();
    ASSERT_GT(control().presented_frames, presented) << "blink " << blink << " drew no frame";
    const auto [work, sprites] = *app.update_window(handle, [](zazi::Window& window, zazi::App&) {
      const zazi::Scene& scene = window.rendered_frame().scene;
      return std::pair(scene.work(), scene.monochrome_sprites().size());
    });
    EXPECT_LT(sprites, 6000u) << "blink " << blink << ": the marks past the letter's cluster are not drawn";
    EXPECT_GT(work.grouped, 600u) << "blink " << blink << ": the reply's paragraph, moved whole";
    EXPECT_LT(work.inserted * 2, work.grouped) << "blink " << blink << ": " << work.inserted << " inserted";
  }
}

// Each delta of a streaming reply is one frame: the reply's view takes the new text before the
// frame, so nothing the frame draws changes while it is drawn, and the frame shows the delta.
TEST_F(ChatWindow, EachStreamedDeltaIsOneFrameThatShowsIt) {
  const std::int64_t id = store_long_thread("Long");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  auto dirty = [&] { return *app.update_window(handle, [](zazi::Window& w, zazi::App&) { return w.dirty(); }); };
  // Markdown that changes blocks as well as text: a paragraph, bold, a list, a code block.
  const std::pair<const char*, const char*> deltas[] = {{"\n\nfirst delta", "first delta"},
                                                        {" and **bold delta**", "bold delta"},
                                                        {"\n\n- listed delta\n", "listed delta"},
                                                        {"\n```\ncoded delta\n```\n", "coded delta"},
                                                        {"\n\nlast delta", "last delta"}};
  for (const auto& [delta, shown] : deltas) {
    grow_last_message(delta);
    frame();
    EXPECT_FALSE(dirty()) << "the delta \"" << delta << "\" left a frame to draw";
    EXPECT_TRUE(shows(shown)) << shown << ": " << texts();
  }
}

// A delta of a reply at the end of a long thread, shown as the reply loop shows it, draws the reply's
// row alone: the rows above it in view are moved from the last frame (the thread is notified at every
// delta, which they do not read), the sidebar's rows are not drawn again (they read the open
// conversation, which a delta leaves alone), and each frame is what the column shows with every row drawn.
TEST_F(ChatWindow, AStreamedDeltaDrawsOnlyTheGrowingRowAndShowsWhatDrawingEveryRowShows) {
  std::int64_t id = 0;
  {
    auto c = pool->acquire();
    id = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, false);
    const std::int64_t thread = *tovana_ai_chat::xdb::create_thread(c->get(), id, {});
    for (int i = 0; i < 12; ++i) {
      tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::User,
                                          "\"question " + std::to_string(i) + "\"");
      tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::Assistant,
                                          "\"Reply " + std::to_string(i) + " in **one** line\"");
    }
  }
  open();
  wait_previews(1);
  settle();
  open_row(id);
  // Over the sidebar: a row moving under the pointer is drawn again for its hover.
  send(zazi::test::move_to(150, 600));
  settle();
  ASSERT_TRUE(shows("question 9") && shows("Reply 10")) << "several rows in view: " << texts();
  auto s = state();
  const zazi::Entity<Thread> thread =
      app.t.update([&](zazi::App& a) { return s.read(a).conversation.read(a).thread_vec_entity.read(a)[0]; });
  const std::int64_t reply_id =
      app.t.update([&](zazi::App& a) { return thread.read(a).message_vec_entity.read(a).back().read(a).id; });
  constexpr const char* kRowTarget = "tovana_ai_chat::ai_chat::thread_section::thread_section";
  constexpr const char* kSidebarRowTarget = "tovana_ai_chat::ai_chat::conversation_preview_button";
  xlog::testing::LogCapture rows(std::string(kRowTarget) + "=debug," + kSidebarRowTarget + "=debug");
  // The debug records of rows drawn: "ix=.., message_id=.." of a thread's, "conversation_id=..,
  // open_conversation_id=.." of the sidebar's.
  auto drawn_by = [&](std::string_view mark) {
    std::vector<std::string> out;
    for (const std::string& line : rows.messages("DEBUG")) {
      if (line.find(mark) != std::string::npos) out.push_back(line);
    }
    return out;
  };
  auto read = [&] { return frame_without_column_bar(); };
  std::string text = "Reply 11 in **one** line";
  const char* const deltas[] = {"\n\nfirst delta", " and **bold**", "\n\n- listed\n", "\n\nlast delta"};
  for (const char* delta : deltas) {
    rows.clear();
    text += delta;
    app.t.update([&](zazi::App& a) { show_streamed_reply_text(a, thread, reply_id, xstd::SharedString(text)); });
    frame();
    const std::vector<std::string> drawn = drawn_by("ix=");
    ASSERT_EQ(drawn.size(), 1u) << "after \"" << delta << "\" rows drawn: " << rows.all();
    EXPECT_NE(drawn[0].find("message_id=" + std::to_string(reply_id)), std::string::npos) << drawn[0];
    EXPECT_EQ(drawn_by("open_conversation_id=").size(), 0u) << "after \"" << delta << "\" the sidebar drew " << rows.all();
    const zazi::RgbaImage shown = read();
    zazi::set_list_item_reuse(false);
    (void)app.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
    frame();
    zazi::set_list_item_reuse(true);
    const zazi::RgbaImage every = read();
    const zazi::ImageDifference d = zazi::compare_images(shown, every, 0);
    EXPECT_EQ(d.pixels_over_tolerance, 0u) << "after \"" << delta << "\": largest channel difference " << d.max_channel_difference;
    // Drawn whole once more with the rows recorded, so that the next delta may move them.
    (void)app.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
    frame();
  }
  EXPECT_TRUE(shows("last delta")) << texts();
}

// Scrolling brings messages into view that the column has not shown before: each wheel step is one
// frame (nothing the frame drew changes while it is drawn, leaving another frame to draw), and a
// message shown so selects like any other.
TEST_F(ChatWindow, MessagesScrolledIntoViewDrawInOneFrameAndSelect) {
  const std::int64_t id = store_long_thread(std::nullopt);
  open();
  wait_previews(1);
  settle();
  open_row(id);
  ASSERT_FALSE(shows("Reply 2")) << texts();
  send(zazi::test::move_to(650, 300));
  auto dirty = [&] { return *app.update_window(handle, [](zazi::Window& w, zazi::App&) { return w.dirty(); }); };
  // Until the reply's first line is well inside the column (below the 48 px title bar).
  auto in_view = [&] { return shows("Reply 2") && text_at("Reply 2").y > 100.0f; };
  int steps = 0;
  for (; steps < 60 && !in_view(); ++steps) {
    control().simulate_input(zazi::test::wheel_pixels(650, 300, 120.0f));
    frame();
    EXPECT_FALSE(dirty()) << "step " << steps << " left a frame to draw";
  }
  ASSERT_TRUE(in_view()) << texts();
  EXPECT_GT(steps, 4) << "several messages came into view on the way";

  // Dragging across the newly shown reply's first paragraph and copying gives its text.
  const Place p = text_at("Reply 2");
  ASSERT_GT(p.w, 0.0f);
  send(zazi::test::press_at(p.x + 1.0f, p.y + p.h / 2));
  send(zazi::test::move_to(p.x + p.w + 4.0f, p.y + p.h / 2, zazi::MouseButton::Left));
  send(zazi::test::release_at(p.x + p.w + 4.0f, p.y + p.h / 2));
  key("ctrl-c");
  auto item = app.t.platform().read_from_clipboard();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->text(), std::optional<std::string>("Reply 2"));
}

// The bookmark's icon is the row's: a click that pins or unpins a message draws its row again.
TEST_F(ChatWindow, BookmarkingAMessageDrawsItsRowAgain) {
  const std::int64_t id = store_conversation("Marks");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  auto s = state();
  const std::int64_t reply_id = app.t.update([&](zazi::App& a) {
    const auto thread = s.read(a).conversation.read(a).thread_vec_entity.read(a)[0];
    return thread.read(a).message_vec_entity.read(a).back().read(a).id;
  });
  xlog::testing::LogCapture rows("tovana_ai_chat::ai_chat::thread_section::thread_section=debug");
  for (const char* step : {"pin", "unpin"}) {
    rows.clear();
    click(at(zazi::ElementId("BookmarkMessage"), 1));  // the reply's, always shown
    settle();
    bool drawn = false;
    for (const std::string& line : rows.messages("DEBUG"))
      drawn = drawn || line.find("message_id=" + std::to_string(reply_id)) != std::string::npos;
    EXPECT_TRUE(drawn) << step << ": rows drawn " << rows.all();
  }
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

// A reply as JSON text for the store.
std::string stored_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// What a model may send to reach past the reply: links of other schemes, pictures of local files
// outside the files folder and of a loopback server. Only the web link opens; only the picture
// inside files/ is loaded; the server is never asked.
TEST_F(ChatWindow, AHostileReplyOpensNothingReadsNothingOutsideFilesAndAsksNoServer) {
  vendor_server::VendorServer server;
  vendor_server::Reply picture;
  picture.content_type = "image/png";
  picture.pieces = {"not a picture"};
  picture.chunked = false;
  server.route("GET", "/pic.png", picture);
  const std::filesystem::path outside = std::filesystem::path(dir.file("outside.png"));
  std::ofstream(outside) << "outside";
  const std::filesystem::path inside = files_dir / "inside.png";
  std::ofstream(inside) << "inside";
  const std::string reply = "[web link](https://example.org/page)\n\n"
                            "[file link](file:///etc/passwd)\n\n"
                            "[script link](javascript:alert(1))\n\n"
                            "[custom link](tovana-x://open)\n\n"
                            "![host](/etc/hostname)\n\n"
                            "![host file](file:///etc/hostname)\n\n"
                            "![outside](file://" + outside.string() + ")\n\n"
                            "![inside](file://" + inside.string() + ")\n\n"
                            "![loop](" + server.base_url() + "/pic.png)\n\n"
                            "<img src=\"" + server.base_url() + "/tag.png\">";
  const std::int64_t id = store_conversation("Hostile", false, 1, stored_text(reply));
  // Pictures would load through a real client, so a request would reach the server.
  app.t.update([&](zazi::App& a) { zazi::set_app_image_loading(a, network_http_client::network_http_client_new(), files_dir); });
  open();
  wait_previews(1);
  settle();
  open_row(id);
  // On each link's first letters (a paragraph's box may be wider than its text).
  auto click_link = [&](const char* link) {
    const Place p = text_at(link);
    move(p.x + 6, p.cy());
    click(p.x + 6, p.cy());
    settle();
  };
  for (const char* link : {"file link", "script link", "custom link"}) click_link(link);
  EXPECT_TRUE(app.t.platform().opened_urls().empty()) << ::testing::PrintToString(app.t.platform().opened_urls());
  click_link("web link");
  EXPECT_EQ(app.t.platform().opened_urls(), std::vector<std::string>{"https://example.org/page"});
  // Time for a fetch that should not happen.
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    settle(50ms);
  }
  EXPECT_TRUE(server.requests().empty()) << server.requests().front().target;
  std::vector<std::string> loaded;
  app.t.update([&](zazi::App& a) {
    if (!a.has_global<zazi::ImageAssets>()) return;
    for (const auto& [key, load] : a.global<zazi::ImageAssets>().state->loads) loaded.push_back(key);
  });
  auto any_mentions = [&](std::string_view part) {
    return std::any_of(loaded.begin(), loaded.end(), [&](const std::string& k) { return k.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(any_mentions("inside.png")) << ::testing::PrintToString(loaded);
  EXPECT_FALSE(any_mentions("hostname")) << ::testing::PrintToString(loaded);
  EXPECT_FALSE(any_mentions("outside.png")) << ::testing::PrintToString(loaded);
  EXPECT_FALSE(any_mentions("127.0.0.1")) << ::testing::PrintToString(loaded);
}

// A files folder whose path holds bytes the address builder escapes ("ø" as two bytes, "@", "+"):
// the user's attachment chip and the reply's picture both load from it.
TEST_F(ChatWindow, PicturesLoadFromAFilesFolderWhosePathIsEscaped) {
  const std::filesystem::path folder = std::filesystem::path(dir.file("bj\u00f8rn@x+y")) / "files";
  std::filesystem::create_directories(folder);
  const std::filesystem::path chip = folder / "chip shot.png", large = folder / "large.png";
  const std::filesystem::path still = std::filesystem::path(TOVANA_SOURCE_DIR) / "tests/fixtures/images/still.png";
  std::filesystem::copy_file(still, chip);
  std::filesystem::copy_file(still, large);
  app.t.update([&](zazi::App& a) { zazi::set_app_image_loading(a, nullptr, folder); });
  const std::string address = file_uri(large.string());
  ASSERT_NE(address.find("bj%C3%B8rn%40x%2By"), std::string::npos) << address;
  const std::int64_t id = store_conversation("Escaped", false, 1, stored_text("![large](" + address + ")"));
  {
    auto c = pool->acquire();
    const std::string parts = "[{\"type\":\"file\",\"path\":\"" + chip.string() + "\",\"name\":\"chip shot.png\","
                              "\"file_type\":\"PNG\"},{\"type\":\"text\",\"text\":\"see\"}]";
    ASSERT_TRUE(c->get().execute_script("UPDATE messages SET content = '" + parts + "' WHERE content = '\"hi\"';"));
  }
  open();
  wait_previews(1);
  settle();
  open_row(id);
  auto loaded = [&](const std::filesystem::path& file) {
    return app.t.update([&](zazi::App& a) {
      if (!a.has_global<zazi::ImageAssets>()) return false;
      const auto& loads = a.global<zazi::ImageAssets>().state->loads;
      auto it = loads.find("path:" + std::filesystem::canonical(file).string());
      return it != loads.end() && it->second->result && it->second->result->has_value();
    });
  };
  ASSERT_TRUE(pump([&] { return loaded(chip) && loaded(large); }))
      << "chip " << loaded(chip) << ", large " << loaded(large);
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

// The window keeps a toast's text only while the toast is there: a closed toast leaves nothing.
TEST_F(ChatWindow, AClosedToastTakesItsTextAlong) {
  open();
  auto s = state();
  app.t.update([&](zazi::App& a) {
    show_toast(a, s.read(a).toaster, "First");
    show_toast(a, s.read(a).toaster, "Second");
  });
  settle();
  ASSERT_EQ(toasts(), (std::vector<std::string>{"First", "Second"}));
  // What the older toast's close button does (the toasts sit under the title bar here).
  app.t.update([&](zazi::App& a) {
    const zazi::EntityId first = s.read(a).toaster.read(a).kit.read(a).toast_entities.at(0).entity_id();
    a.emit<headless::DismissEvent>(first, {});
    a.notify(first);
  });
  settle();
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"Second"});
  EXPECT_FALSE(shows("First"));
  EXPECT_TRUE(shows("Second"));
}

// A conversation load that lands after the user went to another page does not take the window
// back: the store holds the load until the new-conversation page is open.
TEST_F(ChatWindow, ALoadThatLandsAfterNewConversationLeavesThePageAlone) {
  const std::int64_t id = store_conversation("Slow");
  open();
  wait_previews(1);
  settle();
  std::vector<::xdb::PooledConnection> held;  // every connection of the pool: the load waits for one
  while (pool->size() < 10 || pool->idle() > 0) {
    auto c = pool->acquire();
    ASSERT_TRUE(c);
    held.push_back(std::move(*c));
  }
  click(at(zazi::ElementId(static_cast<std::uint64_t>(id))));
  click(at(zazi::ElementId("NewConversation")));
  settle();
  ASSERT_EQ(tab(), 1);
  held.clear();
  auto s = state();
  ASSERT_TRUE(pump([&] { return pool->idle() == pool->size(); }));
  settle();
  EXPECT_EQ(tab(), 1);
  EXPECT_EQ(app.t.update([&](zazi::App& a) { return s.read(a).conversation.read(a).id; }), 0);
  // The row opens as ever afterwards.
  open_row(id);
  EXPECT_EQ(open_threads(), 1u);
}

// Edit is refused while the message's reply is awaited: the stream would write over it.
TEST_F(ChatWindow, EditIsRefusedOnAnAwaitedReply) {
  const std::int64_t id = store_conversation("Waiting");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  auto s = state();
  app.t.update([&](zazi::App& a) {
    const zazi::Entity<Thread> thread = s.read(a).conversation.read(a).thread_vec_entity.read(a)[0];
    Message awaited;
    awaited.id = 999;
    awaited.thread_id = thread.read(a).id;
    awaited.role = ai::MessageRole::Assistant;
    awaited.async_status = AsyncStatus::Awaiting;
    thread.read(a).message_vec_entity.push(a, a.new_entity<Message>([&](auto&) { return awaited; }));
  });
  settle();
  const std::size_t before = layers();
  click(last(zazi::ElementId("EditMessage")));  // the awaited reply's
  settle();
  EXPECT_EQ(layers(), before) << "no drawer";
  click(at(zazi::ElementId("EditMessage"), 1));  // the answered reply's
  settle();
  EXPECT_EQ(layers(), before + 1) << "its drawer";
}

// Names and system prompts are the user's own text: no debug record carries them, whatever the
// sidebar draws (every row, every frame) and whatever creating a conversation writes.
TEST_F(ChatWindow, DebugRecordsCarryNoConversationNameAndNoSystemPrompt) {
  const std::int64_t id = store_conversation("Name nobody logs");
  xlog::testing::LogCapture logs("debug");
  open();
  wait_previews(1);
  settle();
  open_row(id);  // the rows are drawn with this conversation open
  settle();
  click(at(zazi::ElementId("NewConversation")));
  settle();
  auto s = state();
  app.t.update([&](zazi::App& a) {
    s.read(a).transient_thread.update(a, [](TransientThread& t, auto&) {
      t.settings.provider_id = xstd::SharedString("unlisted-provider");
      t.settings.model_id = xstd::SharedString("unlisted-model");
      t.settings.system_prompt = xstd::SharedString("Prompt nobody logs");
    });
    replace_composer_text(a, *s.read(a).message_text_area, xstd::SharedString("hello"));
  });
  settle();
  click(at(zazi::ElementId("Send")));
  ASSERT_TRUE(pump([&] { return tab() == 2 && !app.t.update([&](zazi::App& a) { return is_creating_conversation(a, s); }); }));
  settle();
  EXPECT_EQ(stored_count("SELECT count(*) FROM threads WHERE system_prompt = 'Prompt nobody logs'"), 1);
  EXPECT_GT(logs.count(" - DEBUG - "), 100u) << "the records were written";
  EXPECT_FALSE(logs.contains("Name nobody logs"));
  EXPECT_FALSE(logs.contains("Prompt nobody logs"));
  EXPECT_TRUE(logs.contains("system_prompt.len=18"));
}

// Sends to LM Studio that fail: a closed port, a 500 whose JSON says why, a 404 page. Each toast
// says what went wrong and is drawn whole.
TEST_F(ChatWindow, ErrorToastsSayWhatWentWrongAndAreDrawnWhole) {
  std::string closed;
  {
    vendor_server::VendorServer gone;
    closed = gone.base_url();
  }
  vendor_server::VendorServer crashed, missing;
  vendor_server::Reply crash;
  crash.status = 500;
  crash.content_type = "application/json";
  crash.pieces = {R"j({"error":{"message":"Model crashed while loading (out of memory)","type":"server_error"}})j"};
  crash.chunked = false;
  crashed.route("POST", "/v1/chat/completions", crash);
  vendor_server::Reply page;
  page.status = 404;
  page.content_type = "text/html";
  page.pieces = {"<!DOCTYPE html>\n<html><head><title>Not Found</title></head><body><h1>Not Found</h1></body></html>\n"};
  page.chunked = false;
  missing.route("POST", "/v1/chat/completions", page);

  app.t.update([](zazi::App& a) {
    install_provider_models_compute(a);
    zazi::bind_keys(a, send_key_bindings());
  });
  ChatWindowOptions options;
  options.http_client = network_http_client::NetworkHttpClient::create();
  open(options);
  settle();
  auto s = state();
  auto lm_studio = app.t.update([&](zazi::App& a) { return app_state->read(a).lm_studio_provider; });
  auto serve_at = [&](const std::string& base) {
    app.t.update([&](zazi::App& a) {
      lm_studio.update(a, [&](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
        ai::set_provider_api_base(p, xstd::SharedString(base));
        ai::LanguageModel m;
        m.id = m.name = xstd::SharedString(std::string("local-model"));
        m.is_enabled = true;
        ai::set_provider_fetched_models(p, {ai::ProviderModel(m)});
        cx.notify();
      });
    });
    settle();
  };
  app.t.update([&](zazi::App& a) {
    set_content_tab(a, s, 1);
    s.read(a).transient_thread.update(a, [](TransientThread& t, zazi::Context<TransientThread>& cx) {
      t.settings.provider_id = xstd::SharedString(std::string("lm-studio"));
      t.settings.model_id = xstd::SharedString(std::string("local-model"));
      cx.notify();
    });
  });
  settle();
  struct Case {
    std::string base;
    std::string toast;
  } cases[] = {
      {closed, "Request error, Couldn't connect to server"},
      {crashed.base_url(), "500 Internal Server Error: Model crashed while loading (out of memory)"},
      {missing.base_url(), "404 Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    serve_at(c.base);
    const std::size_t before = toasts().size();
    auto area = app.t.update([&](zazi::App& a) { return *s.read(a).message_text_area; });
    app.t.update([&](zazi::App& a) { replace_composer_text(a, area, xstd::SharedString(std::string("hello"))); });
    settle();
    click(last(zazi::ElementId("Send")));
    ASSERT_TRUE(pump([&] { return toasts().size() > before; })) << ::testing::PrintToString(toasts());
    settle();
    const std::string shown = toasts().back();
    EXPECT_EQ(shown.rfind(c.toast, 0), 0u) << shown;
    // An address in it is whole: no cut falls inside one.
    const std::size_t address = shown.find("http://");
    if (address != std::string::npos) {
      EXPECT_NE(shown.find(c.base + "/v1/chat/completions", address), std::string::npos) << shown;
    }
    // All of it is drawn: the toast's lines hold a glyph for every character but the blanks (the
    // page's glyphs under the toast, counted once it is closed, aside).
    const Place box = text_at(shown);
    const std::size_t with_toast = glyphs_in(box);
    click(last(zazi::ElementId("CloseButton")));
    settle();
    settle();
    ASSERT_FALSE(shows(shown));
    EXPECT_EQ(with_toast - glyphs_in(box),
              code_points(shown) - static_cast<std::size_t>(std::count(shown.begin(), shown.end(), ' ')))
        << shown;
  }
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
  for (int i = 1; i <= 50; ++i) {
    send(zazi::test::move_to(300.0f + 120.0f * static_cast<float>(i) / 50.0f, y, zazi::MouseButton::Left));
  }
  EXPECT_EQ(notified, 0);
  send(zazi::test::release_at(420, y, zazi::MouseButton::Left));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(app.t.read(config, [](const AppConfigState& c) { return c.ai_chat_sidebar_width; }), std::optional(geometry::Pixels(420.0f)));
}

// The file itself: a drag of 50 moves in one second is one write, half a second after the drag
// ends; a drag that ends just before quitting reaches the file at the quit.
class ChatWindowConfigFile : public ChatWindow {
 protected:
  void unfolded() {
    open({}, false);
    click(at(zazi::ElementId("Sidebar")));
    settle();
    settle();
    // What the opening wrote (the window's bounds) lands, then is out of the way.
    idle(600ms);
    std::filesystem::remove(config_file());
  }
  // Fake time for the writer's delay, real time for the write it hands to the I/O runtime.
  void idle(std::chrono::milliseconds d) {
    app.t.advance_clock(d);
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(10ms);
      app.t.run_until_parked();
    }
  }
  void drag_to(float x) {
    const float y = 300;
    send(zazi::test::press_at(300, y, zazi::MouseButton::Left));
    for (int i = 1; i <= 50; ++i) {
      app.t.advance_clock(20ms);
      send(zazi::test::move_to(300.0f + (x - 300.0f) * static_cast<float>(i) / 50.0f, y, zazi::MouseButton::Left));
      // Real time for a write that the I/O runtime might have been handed.
      std::this_thread::sleep_for(1ms);
      app.t.run_until_parked();
      ASSERT_FALSE(std::filesystem::exists(config_file())) << "written during move " << i;
    }
    send(zazi::test::release_at(x, y, zazi::MouseButton::Left));
  }
  std::string file_text() {
    std::ifstream in(config_file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(ChatWindowConfigFile, FiftyDragMovesAreOneWriteHalfASecondAfterTheRelease) {
  unfolded();
  drag_to(420);
  idle(450ms);
  EXPECT_FALSE(std::filesystem::exists(config_file()));
  app.t.advance_clock(60ms);
  ASSERT_TRUE(pump([&] { return std::filesystem::exists(config_file()); }));
  EXPECT_NE(file_text().find("\"ai_chat_sidebar_width\":420.0"), std::string::npos) << file_text();
  // No second write follows without a change.
  std::filesystem::remove(config_file());
  for (int i = 0; i < 10; ++i) idle(500ms);
  EXPECT_FALSE(std::filesystem::exists(config_file()));
}

TEST_F(ChatWindowConfigFile, ADragEndedJustBeforeQuittingIsWrittenAtTheQuit) {
  unfolded();
  drag_to(420);
  app.t.advance_clock(100ms);
  app.t.update([](zazi::App& a) { a.shutdown(); });
  ASSERT_TRUE(std::filesystem::exists(config_file()));
  EXPECT_NE(file_text().find("\"ai_chat_sidebar_width\":420.0"), std::string::npos) << file_text();
}

// Each kind of choice reaches the file by the one writer: nothing 450 ms after it, the whole
// record with the choice once 500 ms have passed.
enum class Choice { Appearance, CodeTheme, SidebarWidth };

struct ChoiceCase {
  Choice choice;
  std::string written;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.written; }

class ChatWindowConfigChoice : public ChatWindowConfigFile, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChatWindowConfigChoice, ReachesTheFileHalfASecondAfterIt) {
  unfolded();
  ASSERT_FALSE(std::filesystem::exists(config_file()));
  switch (GetParam().choice) {
    case Choice::Appearance:
      click(at(zazi::ElementId::from(
          zazi::ElementIdNamedInteger{"ThemeMode", static_cast<std::uint64_t>(tovana_ui::ThemeMode::Light)})));
      break;
    case Choice::CodeTheme:  // what the dark code-theme select's "Nord" entry does
      app.t.update([&](zazi::App& a) {
        tovana_ui::choose_syntax_theme(chat_theme_states(a, *app_state).syntax_theme_state, tovana_ui::ThemeMode::Dark,
                                       "Nord", a);
      });
      break;
    case Choice::SidebarWidth:
      drag_to(380);
      break;
  }
  idle(450ms);
  EXPECT_FALSE(std::filesystem::exists(config_file())) << "written before the delay";
  app.t.advance_clock(60ms);
  ASSERT_TRUE(pump([&] { return std::filesystem::exists(config_file()); }));
  EXPECT_NE(file_text().find(GetParam().written), std::string::npos) << file_text();
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ChatWindowConfigChoice,
    ::testing::Values(ChoiceCase{Choice::Appearance, "\"app_theme_mode\":\"DARK\""},
                      ChoiceCase{Choice::CodeTheme,
                                 "\"light_syntax_theme_name\":\"Github Light\",\"dark_syntax_theme_name\":\"Nord\""},
                      ChoiceCase{Choice::SidebarWidth, "\"ai_chat_sidebar_width\":380.0"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) {
      switch (info.param.choice) {
        case Choice::Appearance: return std::string("Appearance");
        case Choice::CodeTheme: return std::string("CodeTheme");
        case Choice::SidebarWidth: return std::string("SidebarWidth");
      }
      return std::string();
    });

// Three columns made unequal by dragging both boundaries right; with the middle one deleted the
// two left share the width evenly again.
TEST_F(ChatWindow, DeletingTheMiddleOfThreeWidenedThreadColumnsLeavesEqualWidths) {
  const std::int64_t id = store_conversation("Three", false, 3);
  open({}, false);
  wait_previews(1);
  auto s = state();
  app.t.update([&](zazi::App& a) { open_conversation_preview(a, s, id); });
  ASSERT_TRUE(pump([&] { return tab() == 2; }));
  settle();
  ASSERT_EQ(open_threads(), 3u);
  const auto group = app.t.update([&](zazi::App& a) { return s.read(a).threads_resizable_group; });
  auto widths = [&] {
    frame();
    return app.t.read(group, [](const headless::ResizableGroup& g) {
      std::vector<float> out;
      for (const headless::PanelState& p : g.panels) out.push_back(p.bounds.size.width.value);
      return out;
    });
  };
  auto drag = [&](float from, float to, float y) {
    send(zazi::test::press_at(from, y, zazi::MouseButton::Left));
    for (int i = 1; i <= 5; ++i) {
      send(zazi::test::move_to(from + (to - from) * static_cast<float>(i) / 5.0f, y, zazi::MouseButton::Left));
    }
    send(zazi::test::release_at(to, y, zazi::MouseButton::Left));
    settle();
  };
  std::vector<float> w = widths();
  ASSERT_EQ(w.size(), 3u);
  const float y = 300;
  const float left = app.t.read(group, [](const headless::ResizableGroup& g) { return g.panels[0].bounds.origin.x.value; });
  drag(left + w[0], left + w[0] + 100, y);
  w = widths();
  drag(left + w[0] + w[1], left + w[0] + w[1] + 100, y);
  w = widths();
  ASSERT_EQ(w.size(), 3u);
  // The first 100 px wider than the last is 200 px wider.
  ASSERT_GT(w[0], w[2] + 150) << w[0] << " " << w[1] << " " << w[2];
  click(at(zazi::ElementId("DeleteThread"), 1));
  settle();
  click(last(zazi::ElementId("Delete")));
  settle();
  ASSERT_EQ(open_threads(), 2u);
  settle();
  w = widths();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_NEAR(w[0], w[1], 1.0f);
}

// The real chat window beside the settings window: its closing clears its own handle only.
TEST_F(ChatWindow, TheChatWindowClosingKeepsTheSettingsHandle) {
  app.t.update([](zazi::App& a) {
    a.set_global(OpenSettingsHook{[](zazi::App& app, const zazi::Entity<AppState>& state) {
      const ChatThemeStates& themes = chat_theme_states(app, state);
      settings::open_settings_window(state, settings::SettingsThemes{themes.theme_state, themes.syntax_theme_state}, app);
    }});
  });
  open();
  zazi::HeadlessWindowControl& chat = control();
  click(at(zazi::ElementId("Settings")));
  settle();
  auto handles = [&] {
    return app.t.read(*app_state, [](const AppState& a) { return std::pair(a.ai_chat_window, a.settings_window); });
  };
  ASSERT_EQ(app.windows.count(), 2u);
  const auto [chat_handle, settings_handle] = handles();
  ASSERT_EQ(chat_handle, handle);
  ASSERT_TRUE(settings_handle);
  EXPECT_NE(*settings_handle, handle);
  chat.simulate_close();
  settle();
  const auto [chat_after, settings_after] = handles();
  EXPECT_FALSE(chat_after) << "its own closing clears the chat window's handle";
  EXPECT_EQ(settings_after, settings_handle);
  EXPECT_TRUE(app.update_window(*settings_handle, [](zazi::Window&, zazi::App&) {})) << "the settings window is open";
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

// The looks the window's views set up: the sidebar search field soft with the accent focus
// outline, the rename drawer's Name field with the accent focus outline, both resizable groups with
// a 1 px transparent top border.
TEST_F(ChatWindowFields, TheLookSettingsReadBack) {
  open();
  settle();
  auto sidebar = app.t.read(view(), [](const AIChatWindow& w) { return w.sidebar; });
  const zazi::AnyView search_view = *app.t.read(sidebar, [](const AIChatSidebar& s) { return s.search_text_field; });
  auto search = *zazi::AnyEntity(search_view.entity()).downcast<tovana_ui::TextField>();
  const auto accent = static_cast<std::uint8_t>(radix_themes::ColorRole::Accent);
  app.t.update([&](zazi::App& a) {
    auto s = tovana_ui::kit_text_field_state(search.read(a));
    EXPECT_EQ(s->variant, static_cast<std::uint8_t>(radix_themes::TextFieldVariant::Soft));
    EXPECT_EQ(s->color_role, accent);
  });
  app.update_window(handle, [&](zazi::Window& w, zazi::App& a) {
    auto name = new_rename_name_field(a, w, xstd::SharedString(std::string("Old")));
    auto s = tovana_ui::kit_text_field_state(name.read(a));
    EXPECT_EQ(s->color_role, accent);
    EXPECT_EQ(s->placeholder.str(), "Name");
    EXPECT_EQ(s->text.str(), "Old");
  });
  auto st = state();
  app.t.update([&](zazi::App& a) {
    for (const auto& group : {st.read(a).app_window_resizable_group, st.read(a).threads_resizable_group}) {
      const zazi::StyleRefinement& g = group.read(a).style;
      EXPECT_EQ(g.border_widths.top, std::optional(zazi::FixedLength(geometry::Pixels(1))));
      EXPECT_EQ(g.border_color, std::optional(zazi::Hsla{0.0f, 0.0f, 0.0f, 0.0f}));
    }
  });
}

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
  // Opened from the row's menu, the drawer keeps the keyboard the menu's close would take back.
  open_menu(id);
  click(text_at("Rename"));
  settle();
  ASSERT_TRUE(shows("Conversation")) << texts();
  key("escape");
  settle();
  EXPECT_EQ(layers(), 0u) << "escape reached the drawer without a click into it";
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
