// The conversation composer in the chat window on the headless window: its slide from the middle to
// the bottom with the widening and then the separator line (on the fake clock), kept when another
// conversation opens and played again after a reset; Enter sending from the text area (web search
// staying on); the controls of one and of two threads; and the attachment row: picks through the
// platform's dialog, the refusals, chip removal and a screen capture as a fourth attachment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "ai/provider/catalogue.h"
#include "http_client/noop_http_client.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/chat_window_test_support.h"
#include "tovana_ai_chat/model_lists/xcompute_provider_models.h"
#include "tovana_ai_chat/xapp/send_actions.h"

namespace tovana_ai_chat::testing {
namespace {

using namespace std::chrono_literals;

constexpr float kTitleBar = 48.0f;

class ConversationComposer : public ChatWindowTest {
 protected:
  void SetUp() override {
    ChatWindowTest::SetUp();
    app.t.update([](zazi::App& a) {
      zazi::bind_keys(a, send_key_bindings());
      // Sends (and their web searches) fail at once: nothing leaves the machine.
      ChatEngine engine = a.global<ChatEngine>();
      engine.http_client = std::make_shared<http_client::NoopHttpClient>();
      install_chat_engine(a, std::move(engine));
    });
  }
  zazi::TestPlatform& platform() { return app.t.platform(); }
  void wait_previews(std::size_t n) { ASSERT_TRUE(pump([&] { return previews() == n; })) << previews(); }
  // Clicks the sidebar row and runs until the page shows, without moving the clock.
  void open_row(std::int64_t id) {
    click(at(zazi::ElementId(static_cast<std::uint64_t>(id))));
    ASSERT_TRUE(pump([&] { return tab() == 2; }));
    app.t.run_until_parked();
    frame();
  }
  // One frame after `d` on the fake clock.
  void after(std::chrono::milliseconds d) {
    app.t.advance_clock(d);
    frame();
  }
  // The card's top (the attachment row's top) and the width between its first and last control.
  float card_top() { return at(zazi::ElementId("Attachment")).y; }
  float card_span() {
    const Place first = at(zazi::ElementId("Attachment")), send = at(zazi::ElementId("Send"));
    return send.x + send.w - first.x;
  }
  ConversationInputAnimator animator() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).conversation_input_animator.read(a); });
  }
  ConversationInputSectionBorderAnimatorStep border_step() {
    auto b = animator().border;
    return *app.t.read(b, [](const ConversationInputBorderAnimator& a) { return a.current_step; });
  }
  bool border_completed() {
    auto b = animator().border;
    return app.t.read(b, [](const ConversationInputBorderAnimator& a) {
      return a.scenes.at(ConversationInputSectionBorderAnimatorStep::ConversationInputSectionBorderVisible).completed;
    });
  }
  zazi::VecEntity<FilePath> list() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).transient_conversation.read(a).file_path_vec_entity; });
  }
  std::vector<std::string> attached() {
    auto l = list();
    return app.t.update([&](zazi::App& a) {
      std::vector<std::string> out;
      for (const auto& f : l.read(a)) out.push_back(f.read(a).path.filename().string());
      return out;
    });
  }
  std::filesystem::path file(const std::string& name, const std::string& bytes) {
    std::filesystem::path p = dir.file(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // The "Attachment" button with the dialog answering `paths`; runs until the check is over.
  void pick(std::vector<std::filesystem::path> paths) {
    platform().set_paths_prompt([paths](const zazi::PathPromptOptions&) {
      return tl::expected<std::optional<std::vector<std::filesystem::path>>, zazi::Error>(paths);
    });
    const std::size_t asked = platform().paths_prompts().size(), toasted = toasts().size();
    const std::vector<std::string> before = attached();
    click(at(zazi::ElementId("Attachment")));
    ASSERT_EQ(platform().paths_prompts().size(), asked + 1);
    // Over once the list or the toasts changed (a refused pick changes only the toasts).
    ASSERT_TRUE(pump([&] { return attached() != before || toasts().size() > toasted; }));
    app.t.run_until_parked();
    frame();
  }
  // The chips drawn, by their element ids (the file names), left to right.
  std::vector<std::string> chips() {
    std::vector<std::string> out;
    for (const std::string& name : attached()) {
      if (find(zazi::ElementId(name))) out.push_back(name);
    }
    return out;
  }
  void set_thread_model(std::size_t index, const char* provider_id, const char* model_id) {
    auto s = state();
    app.t.update([&](zazi::App& a) {
      auto threads = s.read(a).conversation.read(a).thread_vec_entity.read(a);
      threads.at(index).update(a, [&](Thread& t, auto&) {
        t.settings.provider_id = xstd::SharedString(std::string(provider_id));
        t.settings.model_id = xstd::SharedString(std::string(model_id));
      });
    });
  }
  // A model whose requests fail at once: nothing leaves the machine.
  void offer_model(const char* model_id) {
    app.t.update([&](zazi::App& a) {
      ai::Provider p = ai::catalogue_provider(ai::ProviderKind::Ollama, std::make_shared<http_client::NoopHttpClient>());
      ai::LanguageModel m;
      m.id = ai::SharedString(std::string(model_id));
      m.name = m.id;
      const auto models = app_state->read(a).provider_model_vec_entity;
      models.push(a, a.new_entity<ai::ProviderModelItem>([&](auto&) { return ai::ProviderModelItem(m, p); }));
    });
  }
  std::size_t thread_messages(std::size_t index) {
    auto s = state();
    return app.t.update([&](zazi::App& a) {
      auto threads = s.read(a).conversation.read(a).thread_vec_entity.read(a);
      return threads.at(index).read(a).message_vec_entity.len(a);
    });
  }
  std::string area_text() {
    auto s = state();
    return app.t.update([&](zazi::App& a) {
      return std::string(tovana_ui::kit_text_area_state(s.read(a).message_text_area->read(a))->text.view());
    });
  }
  void type(std::string_view text) {
    ASSERT_TRUE(control().input_handler) << "no input is focused";
    for (char c : text) {
      control().input_handler->replace_text_in_range(std::nullopt, std::string(1, c));
      frame();
    }
  }
};

TEST_F(ConversationComposer, SlidesToTheBottomWideningThenTheLineFadesInOnceAndAgainAfterAReset) {
  const std::int64_t first = store_conversation("First"), second = store_conversation("Second");
  ChatWindowOptions wide;
  wide.width = 1600;  // room for the 48 rem card beside the sidebar
  open(wide);
  wait_previews(2);
  settle();
  open_row(first);
  // The first frame of the slide: where the new-conversation card stood, 32 rem wide.
  const float page = 640.0f - kTitleBar, card = 156.0f;
  const float middle = card_top(), span = card_span();
  const float travel = (page - card) - (page - card) * 0.5f;
  EXPECT_EQ(border_step(), ConversationInputSectionBorderAnimatorStep::ConversationInputSectionBorderInvisible);
  after(250ms);
  const float eased = 1.0f - std::cos(0.5f * 3.14159265f / 2.0f);  // ≈ 0.293
  EXPECT_NEAR(card_top() - middle, travel * eased, 1.0f);
  EXPECT_NEAR(card_span() - span, 16.0f * 16.0f * eased, 1.0f);
  after(250ms);
  EXPECT_NEAR(card_top() - middle, travel, 0.5f);
  EXPECT_NEAR(card_span() - span, 256.0f, 0.5f);  // 32 rem → 48 rem
  // Arrived: the separator line fades in over the next 500 ms.
  EXPECT_EQ(border_step(), ConversationInputSectionBorderAnimatorStep::ConversationInputSectionBorderVisible);
  frame();
  after(250ms);
  EXPECT_FALSE(border_completed());
  after(250ms);
  EXPECT_TRUE(border_completed());
  const float bottom = card_top();

  // Another conversation: the composer stays where it is.
  open_row(second);
  EXPECT_NEAR(card_top(), bottom, 0.5f);
  after(250ms);
  EXPECT_NEAR(card_top(), bottom, 0.5f);
  EXPECT_EQ(border_step(), ConversationInputSectionBorderAnimatorStep::ConversationInputSectionBorderVisible);

  // The title bar's new conversation resets it: the next opened conversation slides again.
  click(at(zazi::ElementId("NewConversation")));
  settle();
  EXPECT_EQ(tab(), 1);
  EXPECT_EQ(border_step(), ConversationInputSectionBorderAnimatorStep::ConversationInputSectionBorderInvisible);
  open_row(first);
  EXPECT_NEAR(card_top(), middle, 0.5f);
  EXPECT_NEAR(card_span(), span, 0.5f);
  after(250ms);
  EXPECT_NEAR(card_top() - middle, travel * eased, 1.0f);
}

TEST_F(ConversationComposer, AResizedWindowKeepsTheComposerAtTheBottom) {
  const std::int64_t id = store_conversation("Resized");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  after(600ms);
  const Place send = at(zazi::ElementId("Send"));
  control().simulate_resize({geometry::Pixels(1000), geometry::Pixels(800)});
  frame();
  EXPECT_NEAR(at(zazi::ElementId("Send")).y - send.y, 160.0f, 0.5f);
}

TEST_F(ConversationComposer, EnterSendsToTheThreadShiftAndCtrlEnterAddALineAndWebSearchStaysOn) {
  const std::int64_t id = store_conversation("Send");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  settle();
  offer_model("m");
  set_thread_model(0, "ollama", "m");
  auto s = state();
  app.t.update([&](zazi::App& a) {
    s.read(a).transient_conversation.update(a, [](TransientConversation& t, auto&) { t.is_web_search_enabled = true; });
  });
  click(at(zazi::ElementId("Send")).x - 300, at(zazi::ElementId("Send")).y - 30);  // the text area, above the actions
  type("one");
  key("shift-enter");
  type("two");
  EXPECT_EQ(area_text(), "one\ntwo");
  key("ctrl-enter");
  type("three");
  EXPECT_EQ(area_text(), "one\ntwo\nthree") << "ctrl-enter starts a line too";
  EXPECT_EQ(thread_messages(0), 2u) << "neither sends";
  key("enter");
  ASSERT_TRUE(pump([&] { return thread_messages(0) == 4u; }));
  EXPECT_EQ(area_text(), "");
  app.t.update([&](zazi::App& a) {
    const TransientConversation& t = s.read(a).transient_conversation.read(a);
    EXPECT_FALSE(t.message_content.has_value());
    EXPECT_TRUE(t.is_web_search_enabled);
  });
  // The focus stays in the text area: the next message is typed at once.
  settle();
  type("four");
  EXPECT_EQ(area_text(), "four");
  // An empty text area sends nothing.
  key("enter");
  settle();
  key("enter");
  EXPECT_EQ(thread_messages(0), 6u);
  click(at(zazi::ElementId("Send")));
  settle();
  const std::vector<std::string> shown = toasts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Please enter a message"), shown.end());
  EXPECT_EQ(thread_messages(0), 6u);
}

// Another process holds the store's write lock: the user message reaches no row, the toast says
// why, and the composer has its text and its chips back for the next try.
TEST_F(ConversationComposer, ALockedStoreKeepsTheTextAndTheChipsAfterTheToast) {
  const std::int64_t id = store_conversation("Locked");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  settle();
  offer_model("m");
  set_thread_model(0, "ollama", "m");
  pick({file("notes.txt", "some notes"), file("more.txt", "more notes")});
  ASSERT_EQ(chips(), (std::vector<std::string>{"notes.txt", "more.txt"}));
  click(at(zazi::ElementId("Send")).x - 300, at(zazi::ElementId("Send")).y - 30);  // the text area
  type("keep me");
  auto lock = std::make_optional(pool->acquire());
  ASSERT_TRUE(*lock && (**lock).get().execute_script("BEGIN IMMEDIATE"));
  key("enter");
  ASSERT_TRUE(pump([&] { return !toasts().empty(); }));  // after the store's busy wait
  EXPECT_EQ(toasts(), std::vector<std::string>{"database is locked"});
  settle();
  EXPECT_EQ(area_text(), "keep me");
  EXPECT_EQ(chips(), (std::vector<std::string>{"notes.txt", "more.txt"}));
  EXPECT_EQ(thread_messages(0), 2u);
  ASSERT_TRUE((**lock).get().execute_script("COMMIT"));
  lock.reset();
  // Sent again, it goes through and the composer empties.
  key("enter");
  ASSERT_TRUE(pump([&] { return thread_messages(0) == 4u; }));
  settle();
  EXPECT_EQ(area_text(), "");
  EXPECT_TRUE(chips().empty());
}

TEST_F(ConversationComposer, OneThreadHasItsControlsTwoThreadsLeaveThemToTheColumns) {
  const std::int64_t one = store_conversation("One"), two = store_conversation("Two", false, 2);
  open();
  wait_previews(2);
  settle();
  open_row(one);
  settle();
  // Between the attachment row's top and the actions row's bottom.
  const auto in_composer = [&](const char* id) {
    const float top = at(zazi::ElementId("Attachment")).y;
    const Place send = at(zazi::ElementId("Send"));
    for (std::size_t n = 0;; ++n) {
      auto p = find(zazi::ElementId(id), n);
      if (!p) return false;
      if (p->cy() >= top && p->cy() <= send.y + send.h) return true;
    }
  };
  EXPECT_TRUE(in_composer("EditThread"));
  for (const char* id : {"Attachment", "ScreenCapture", "Send"}) EXPECT_TRUE(in_composer(id)) << id;
  open_row(two);
  settle();
  for (const char* id : {"ProviderModelSelect", "EditThread", "Reasoning"}) EXPECT_FALSE(in_composer(id)) << id;
  for (const char* id : {"Attachment", "ScreenCapture", "Send"}) EXPECT_TRUE(in_composer(id)) << id;
}

TEST_F(ConversationComposer, PicksReplaceTheChipsRefusalsKeepThemAndChipsAreRemoved) {
  const std::int64_t id = store_conversation("Files");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  settle();
  std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  auto a = file("a.png", png), b = file("notes.txt", "plain notes"), c = file("doc.pdf", "%PDF-1.7\n");
  auto tool = file("tool", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0", 12));
  pick({a, b, c});
  EXPECT_EQ(chips(), (std::vector<std::string>{"a.png", "notes.txt", "doc.pdf"}));
  const zazi::PathPromptOptions asked = platform().paths_prompts().back();
  EXPECT_TRUE(asked.files);
  EXPECT_FALSE(asked.directories);
  EXPECT_TRUE(asked.multiple);
  EXPECT_FALSE(asked.prompt);
  // In dialog order, left to right.
  EXPECT_LT(at(zazi::ElementId("a.png")).x, at(zazi::ElementId("notes.txt")).x);
  EXPECT_LT(at(zazi::ElementId("notes.txt")).x, at(zazi::ElementId("doc.pdf")).x);

  pick({a, b, c, b});
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Please select 3 files only"}));
  EXPECT_EQ(chips(), (std::vector<std::string>{"a.png", "notes.txt", "doc.pdf"}));

  // Removing the first chip: the others move up in their order.
  const Place first = at(zazi::ElementId("a.png"));
  std::optional<Place> remove;
  for (std::size_t n = 0; !remove; ++n) {
    auto p = find(zazi::ElementId("Delete"), n);
    ASSERT_TRUE(p) << "no remove button in the first chip";
    if (p->cx() > first.x && p->cx() < first.x + first.w && p->cy() > first.y && p->cy() < first.y + first.h) remove = p;
  }
  click(*remove);
  settle();
  EXPECT_EQ(chips(), (std::vector<std::string>{"notes.txt", "doc.pdf"}));
  EXPECT_LT(at(zazi::ElementId("notes.txt")).x, first.x + first.w);

  // A PNG and an executable: the PNG replaces the list, one refusal.
  pick({a, tool});
  EXPECT_EQ(chips(), (std::vector<std::string>{"a.png"}));
  EXPECT_EQ(toasts().back(), "Please select supported files (jpg, png, pdf, plain text)");
  EXPECT_EQ(toasts().size(), 2u);

  // A cancelled dialog changes nothing.
  platform().set_paths_prompt([](const zazi::PathPromptOptions&) {
    return tl::expected<std::optional<std::vector<std::filesystem::path>>, zazi::Error>(std::nullopt);
  });
  click(at(zazi::ElementId("Attachment")));
  settle();
  EXPECT_EQ(chips(), (std::vector<std::string>{"a.png"}));
  EXPECT_EQ(toasts().size(), 2u);
}

// Two files of one name from two folders: each chip's Delete button is its own element, with its own
// press: a press on the first released on the second is no click of either, and a click on the
// second removes the second.
TEST_F(ConversationComposer, TwoChipsOfOneNameKeepTheirOwnPress) {
  const std::int64_t id = store_conversation("Same names");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  settle();
  std::filesystem::create_directories(dir.file("one"));
  std::filesystem::create_directories(dir.file("two"));
  const std::filesystem::path first = std::filesystem::path(dir.file("one")) / "notes.txt";
  const std::filesystem::path second = std::filesystem::path(dir.file("two")) / "notes.txt";
  std::ofstream(first) << "first notes";
  std::ofstream(second) << "second notes";
  pick({first, second});
  ASSERT_EQ(attached(), (std::vector<std::string>{"notes.txt", "notes.txt"}));
  // The composer has slid to its place.
  for (int i = 0; i < 3; ++i) settle(std::chrono::milliseconds(1000));
  // The Delete buttons inside the attachment row, left to right.
  const float row_top = at(zazi::ElementId("Attachment")).y, row_bottom = row_top + at(zazi::ElementId("Attachment")).h;
  std::vector<Place> deletes;
  for (std::size_t n = 0;; ++n) {
    auto p = find(zazi::ElementId("Delete"), n);
    if (!p) break;
    if (p->cy() >= row_top && p->cy() <= row_bottom) deletes.push_back(*p);
  }
  ASSERT_EQ(deletes.size(), 2u);
  std::sort(deletes.begin(), deletes.end(), [](const Place& a, const Place& b) { return a.x < b.x; });
  send(zazi::test::move_to(deletes[0].cx(), deletes[0].cy()));
  send(zazi::test::press_at(deletes[0].cx(), deletes[0].cy()));
  send(zazi::test::move_to(deletes[1].cx(), deletes[1].cy(), zazi::MouseButton::Left));
  send(zazi::test::release_at(deletes[1].cx(), deletes[1].cy()));
  settle();
  EXPECT_EQ(attached().size(), 2u) << "a press and a release on two buttons is no click";
  // A click on the second removes the second file.
  click(deletes[1]);
  settle();
  auto l = list();
  const std::vector<std::string> left = app.t.update([&](zazi::App& a) {
    std::vector<std::string> out;
    for (const auto& f : l.read(a)) out.push_back(f.read(a).path.string());
    return out;
  });
  EXPECT_EQ(left, std::vector<std::string>{first.string()});
}

TEST_F(ConversationComposer, ACaptureIsAttachedAsAFourthWithoutTheWindow) {
  const std::int64_t id = store_conversation("Capture");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  settle();
  // Without capture on the platform the button is there but disabled: a click does nothing.
  click(at(zazi::ElementId("ScreenCapture")));
  settle();
  EXPECT_TRUE(toasts().empty());
  EXPECT_TRUE(attached().empty());

  std::vector<std::uint64_t> hidden;
  platform().set_screen_capturer([&](std::uint64_t window, const std::filesystem::path& path) {
    hidden.push_back(window);
    std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1A\n";
    return tl::expected<zazi::ScreenCapture, zazi::Error>(zazi::ScreenCapture{4, 3});
  });
  frame();
  auto a = file("a.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
  pick({a, file("b.txt", "b"), file("c.txt", "c")});
  click(at(zazi::ElementId("ScreenCapture")));
  ASSERT_TRUE(pump([&] { return attached().size() == 4; }));
  settle();
  const std::string capture = attached().back();
  EXPECT_EQ(capture.rfind("ScreenCapture-", 0), 0u);
  EXPECT_EQ(capture.size(), std::string("ScreenCapture-").size() + 36 + 4);
  EXPECT_TRUE(std::filesystem::exists(files_dir / capture));
  const std::uint64_t own = *app.update_window(handle, [](zazi::Window& w, zazi::App&) { return w.platform_window().raw_handle(); });
  EXPECT_EQ(hidden, (std::vector<std::uint64_t>{own}));  // the chat window's own handle
  EXPECT_EQ(chips().size(), 4u);
  EXPECT_TRUE(find(zazi::ElementId(capture)));
  // A second capture: another file, a fifth chip.
  click(at(zazi::ElementId("ScreenCapture")));
  ASSERT_TRUE(pump([&] { return attached().size() == 5; }));
  EXPECT_NE(attached().back(), capture);
}

// The thread's model is OpenRouter's, whose key and list arrive (as the key read and the refresh
// store them) with the pointer outside the window: the pill shows it in the next frame.
TEST_F(ConversationComposer, ThePillShowsTheModelInTheFrameAfterItsListArrives) {
  app.t.update([](zazi::App& a) { install_provider_models_compute(a); });
  const std::int64_t id = store_conversation("Pill");
  open();
  wait_previews(1);
  settle();
  open_row(id);
  set_thread_model(0, "open-router", "qwen/qwen3-8b");
  // The composer's slide and line are over: nothing else draws it again.
  for (int i = 0; i < 3; ++i) settle(std::chrono::milliseconds(1000));
  ASSERT_FALSE(shows("Qwen3 8B"));
  control().simulate_hover(false);
  frame();
  auto open_router = app.t.update([&](zazi::App& a) { return app_state->read(a).open_router_provider; });
  app.t.update([&](zazi::App& a) {
    ai::LanguageModel m;
    m.id = ai::SharedString(std::string("qwen/qwen3-8b"));
    m.name = ai::SharedString(std::string("Qwen3 8B"));
    m.is_enabled = true;
    open_router.update(a, [&](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
      ai::set_provider_api_key(p, xstd::SharedString(std::string_view("k")));
      ai::set_provider_fetched_models(p, {ai::ProviderModel(m)});
      cx.notify();
    });
  });
  frame();
  EXPECT_TRUE(shows("Qwen3 8B"));
}

}  // namespace
}  // namespace tovana_ai_chat::testing
