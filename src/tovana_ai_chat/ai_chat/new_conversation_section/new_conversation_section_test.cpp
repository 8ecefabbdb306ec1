// The new-conversation page in the headless chat window: the card's place and height by the
// text's rows, Send from the button and from "enter" (not from shift-enter or an input method's
// composition), one creation at a time, what a success and a failure leave in the composer, the
// reasoning button and the model select, the quick prompt menu, and the focus after Send.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tovana_ai_chat/ai_chat/new_conversation_section/new_conversation_test_support.h"
#include "tovana_ai_chat/model_lists/xcompute_provider_models.h"
#include "xlog/test_capture.h"

namespace tovana_ai_chat::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(NewConversationTest, TheCardGrowsBy26PxPerRowUpToFiveAndStaysCentredBelowTheTitleBar) {
  open_page();
  const float height = 640.0f, title_bar = 48.0f;
  for (int lines = 1; lines <= 6; ++lines) {
    std::string t = "line 1";
    for (int i = 2; i <= lines; ++i) t += "\nline " + std::to_string(i);
    set_text(t);
    const float expected = 130.0f + 26.0f * static_cast<float>(std::min(lines, 5));
    const Place card = at(zazi::ElementId("NewConversationInputCard"));
    EXPECT_FLOAT_EQ(card.h, expected) << lines << " lines";
    // As far from the title bar as from the window's bottom.
    EXPECT_NEAR(card.y - title_bar, (height - title_bar - expected) * 0.5f, 0.5f) << lines << " lines";
    EXPECT_NEAR(card.y - title_bar, height - card.y - card.h, 0.5f) << lines << " lines";
    const Place heading = text_at("What can I help with?");
    EXPECT_LT(heading.y + heading.h, card.y) << "the heading stays above the card, " << lines << " lines";
  }
}

TEST_F(NewConversationTest, ABlankMessageIsRefusedBeforeTheModelIsAskedFor) {
  open_page();
  set_text("  \n\t ");
  click(at(zazi::ElementId("Send")));
  EXPECT_THAT(toasts(), ElementsAre("Please enter a message"));
  set_text("hello");
  click(at(zazi::ElementId("Send")));
  EXPECT_THAT(toasts(), ElementsAre("Please enter a message", "Please select a model"));
  run_for(std::chrono::milliseconds(100));
  EXPECT_EQ(stored("SELECT count(*) FROM conversations"), 0);
  EXPECT_EQ(tab(), 1);
  EXPECT_EQ(text(), "hello") << "a refused Send keeps the text";
}

TEST_F(NewConversationTest, EnterSendsShiftAndCtrlEnterAddALineAndEnterWhileComposingDoesNot) {
  open_page();
  choose_unlisted_model();
  focus_area();
  type("first");
  key("shift-enter");
  EXPECT_EQ(text(), "first\n");
  EXPECT_FALSE(creating());
  key("ctrl-enter");
  EXPECT_EQ(text(), "first\n\n") << "ctrl-enter starts a line too";
  EXPECT_FALSE(creating());
  key("backspace");
  compose("ka");
  key("enter");
  EXPECT_FALSE(creating()) << "the composition's enter is not a Send";
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(text(), "first\nka");
  type("K");  // the input method commits
  EXPECT_EQ(text(), "first\nK");
  EXPECT_EQ(composer().message_content.value_or(xstd::SharedString("")).str(), "first\nK");
  key("enter");
  EXPECT_TRUE(creating());
  ASSERT_TRUE(pump([&] { return tab() == 2; }));
  EXPECT_EQ(stored("SELECT count(*) FROM conversations"), 1);
  EXPECT_EQ(text(), "") << "the page change clears the text";
}

TEST_F(NewConversationTest, SendsWhileTheStoreHoldsTheFirstCreationMakeOneConversation) {
  open_page();
  choose_unlisted_model();
  set_text("only once");
  focus_area();
  {
    // Another writer holds the store: the first creation waits for it.
    auto blocker = pool->acquire();
    ASSERT_TRUE(blocker->get().execute_script("BEGIN EXCLUSIVE;"));
    key("enter");
    run_for(std::chrono::milliseconds(150));
    key("enter");
    click(at(zazi::ElementId("Send")));
    run_for(std::chrono::milliseconds(150));
    EXPECT_EQ(tab(), 1) << "the creation is still waiting";
    ASSERT_TRUE(blocker->get().execute_script("COMMIT;"));
  }
  ASSERT_TRUE(pump([&] { return tab() == 2 && !creating(); }));
  run_for(std::chrono::milliseconds(150));
  EXPECT_EQ(stored("SELECT count(*) FROM conversations"), 1);
  EXPECT_EQ(stored("SELECT count(*) FROM threads"), 1);
  EXPECT_EQ(previews(), 1u);
}

TEST_F(NewConversationTest, ASuccessKeepsTheModelAndResetsTheRest) {
  open_page();
  choose_unlisted_model();
  set_thread_to_be([](ThreadSettings& s) {
    s.reasoning_effort = ai::ReasoningEffort::TWO;
    s.temperature = 0.3;
    s.system_prompt = xstd::SharedString("Be brief.");
  });
  click(at(zazi::ElementId("PrivateConversationButton")));
  click(at(zazi::ElementId("WebSearch")));
  EXPECT_TRUE(composer().is_temporary);
  EXPECT_TRUE(composer().is_web_search_enabled);
  set_text("hello");
  click(at(zazi::ElementId("Send")));
  ASSERT_TRUE(pump([&] { return tab() == 2 && !creating(); }));
  EXPECT_EQ(stored("SELECT count(*) FROM conversations WHERE is_temporary"), 1) << "created as a temporary conversation";
  const ThreadSettings kept = thread_to_be();
  EXPECT_EQ(kept.provider_id, xstd::SharedString("unlisted-provider"));
  EXPECT_EQ(kept.model_id, xstd::SharedString("unlisted-model"));
  EXPECT_FALSE(kept.reasoning_effort);
  EXPECT_FALSE(kept.temperature);
  EXPECT_FALSE(kept.system_prompt);
  const TransientConversation c = composer();
  EXPECT_FALSE(c.is_temporary);
  EXPECT_FALSE(c.is_web_search_enabled);
  EXPECT_TRUE(!c.message_content || c.message_content->view().empty());
  EXPECT_EQ(text(), "");
}

TEST_F(NewConversationTest, AFailedCreationKeepsTheTextAndTheSettingsWithPrivateModeOff) {
  open_page();
  {
    auto c = pool->acquire();
    ASSERT_TRUE(c->get().execute_script(
        "CREATE TRIGGER refuse BEFORE INSERT ON conversations BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  }
  choose_unlisted_model();
  set_thread_to_be([](ThreadSettings& s) { s.reasoning_effort = ai::ReasoningEffort::THREE; });
  click(at(zazi::ElementId("PrivateConversationButton")));
  click(at(zazi::ElementId("WebSearch")));
  set_text("keep me");
  click(at(zazi::ElementId("Send")));
  ASSERT_TRUE(pump([&] { return !creating(); }));
  settle();
  EXPECT_THAT(toasts(), ElementsAre("Unable to create conversation"));
  EXPECT_EQ(tab(), 1);
  EXPECT_EQ(text(), "keep me");
  const TransientConversation c = composer();
  EXPECT_EQ(c.message_content, xstd::SharedString("keep me"));
  EXPECT_FALSE(c.is_temporary) << "private mode is off after the attempt";
  EXPECT_TRUE(c.is_web_search_enabled);
  EXPECT_EQ(thread_to_be().reasoning_effort, ai::ReasoningEffort::THREE);
  EXPECT_EQ(thread_to_be().model_id, xstd::SharedString("unlisted-model"));
}

// The conversation is created, but the store refuses its first message: the toast says so and the
// composer, now the conversation's, has the text, the attachments and web search back.
TEST_F(NewConversationTest, AMessageTheStoreRefusesComesBackIntoTheComposer) {
  open_page();
  list_models();
  choose_listed_model("open-ai", "gpt-5");
  {
    auto c = pool->acquire();
    ASSERT_TRUE(c->get().execute_script(
        "CREATE TRIGGER refuse BEFORE INSERT ON messages BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  }
  const std::filesystem::path notes = dir.file("notes.txt");
  std::ofstream(notes) << "notes";
  auto s = state();
  app.t.update([&](zazi::App& a) {
    s.read(a).transient_conversation.update(a, [&](TransientConversation& t, zazi::Context<TransientConversation>& cx) {
      t.file_path_vec_entity.push(cx, cx.new_entity<FilePath>([&](auto&) { return FilePath{notes}; }));
    });
  });
  click(at(zazi::ElementId("WebSearch")));
  set_text("keep me");
  click(at(zazi::ElementId("Send")));
  ASSERT_TRUE(pump([&] { return !toasts().empty(); }));
  settle();
  EXPECT_THAT(toasts(), ElementsAre("refused"));
  EXPECT_EQ(tab(), 2);
  EXPECT_EQ(stored("SELECT count(*) FROM conversations"), 1);
  EXPECT_EQ(stored("SELECT count(*) FROM messages"), 0);
  EXPECT_EQ(text(), "keep me");
  const TransientConversation c = composer();
  EXPECT_EQ(c.message_content, xstd::SharedString("keep me"));
  EXPECT_TRUE(c.is_web_search_enabled);
  auto files = app.t.update([&](zazi::App& a) {
    std::vector<std::filesystem::path> out;
    for (const auto& f : c.file_path_vec_entity.read(a)) out.push_back(f.read(a).path);
    return out;
  });
  EXPECT_EQ(files, std::vector<std::filesystem::path>{notes});
  EXPECT_TRUE(find(zazi::ElementId("notes.txt"))) << "its chip";
}

TEST_F(NewConversationTest, ThePrivateAndWebSearchButtonsFlipTheirFlagsBackAndForth) {
  open_page();
  for (bool expected : {true, false}) {
    click(at(zazi::ElementId("PrivateConversationButton")));
    EXPECT_EQ(composer().is_temporary, expected);
    click(at(zazi::ElementId("WebSearch")));
    EXPECT_EQ(composer().is_web_search_enabled, expected);
  }
}

TEST_F(NewConversationTest, FiveReasoningClicksFromMediumAndAModelWithoutReasoningDisablesTheButton) {
  open_page();
  list_models();
  choose_listed_model("open-ai", "gpt-5");
  ASSERT_EQ(thread_to_be().model_id, xstd::SharedString("gpt-5"));
  set_thread_to_be([](ThreadSettings& s) { s.reasoning_effort = ai::ReasoningEffort::TWO; });
  std::vector<std::optional<ai::ReasoningEffort>> seen;
  for (int i = 0; i < 5; ++i) {
    click(at(zazi::ElementId("Reasoning")));
    seen.push_back(thread_to_be().reasoning_effort);
  }
  EXPECT_THAT(seen, ElementsAre(ai::ReasoningEffort::THREE, std::nullopt, ai::ReasoningEffort::ONE,
                                ai::ReasoningEffort::TWO, ai::ReasoningEffort::THREE));

  // The select replaces only the model: the level stays, and the button no longer steps it.
  click(at(zazi::ElementId("ProviderModelSelectTrigger")));
  settle();
  click(text_at("GPT-4.1 mini"));
  settle();
  EXPECT_EQ(thread_to_be().model_id, xstd::SharedString("gpt-4.1-mini"));
  EXPECT_EQ(thread_to_be().reasoning_effort, ai::ReasoningEffort::THREE);
  EXPECT_FALSE(shows("Claude Sonnet 4")) << "the popup closed after the choice";
  click(at(zazi::ElementId("Reasoning")));
  EXPECT_EQ(thread_to_be().reasoning_effort, ai::ReasoningEffort::THREE);
  EXPECT_EQ(stored("SELECT count(*) FROM threads"), 0) << "nothing of the thread-to-be is stored";
}

TEST_F(NewConversationTest, TheModelSelectListsEveryModelInOneListAndTheSearchNarrowsIt) {
  open_page();
  list_models();
  click(at(zazi::ElementId("ProviderModelSelectTrigger")));
  settle();
  const Place a = text_at("GPT-5"), b = text_at("GPT-4.1 mini"), c = text_at("Claude Sonnet 4");
  EXPECT_LT(a.y, b.y);
  EXPECT_LT(b.y, c.y);
  EXPECT_FLOAT_EQ(a.x, c.x) << "one flat list, not grouped by provider";
  type("claude");
  settle();
  EXPECT_TRUE(shows("Claude Sonnet 4"));
  EXPECT_FALSE(shows("GPT-4.1 mini"));
}

TEST_F(NewConversationTest, QuickPromptsListFilterAndReplaceTheText) {
  open_page();
  add_prompts({{"Alpha two", "content of alpha two"},
               {"Beta", "content of beta"},
               {"Alpha one", "content of alpha one"}});
  set_text("old text");
  click(at(zazi::ElementId("QuickPrompt")));
  settle();
  // An empty search lists every prompt in list order.
  {
    const Place a2 = text_at("Alpha two"), b = text_at("Beta"), a1 = text_at("Alpha one");
    EXPECT_LT(a2.y, b.y);
    EXPECT_LT(b.y, a1.y);
  }
  // Two names of the same score keep their list order; the name that does not match goes.
  type("alpha");
  settle();
  {
    const Place a2 = text_at("Alpha two"), a1 = text_at("Alpha one");
    EXPECT_LT(a2.y, a1.y);
    EXPECT_FALSE(shows("Beta"));
  }
  // No match: the empty state, no entry.
  retype("zzz");
  settle();
  EXPECT_FALSE(shows("Alpha"));
  EXPECT_FALSE(shows("Beta"));
  // Back to one match, chosen: the whole text is replaced and the message follows.
  retype("bet");
  settle();
  click(text_at("Beta"));
  settle();
  EXPECT_EQ(text(), "content of beta");
  EXPECT_EQ(composer().message_content, xstd::SharedString("content of beta"));
  EXPECT_FALSE(shows("Alpha two")) << "the menu closed after the choice";
}

// Opening the quick prompt menu records the search field's focus handle once, under the target of
// the composer's quick prompt menu (the filter lets only that target's debug records through).
TEST_F(NewConversationTest, TheQuickPromptMenuRecordsItsFocusHandleUnderItsTarget) {
  open_page();
  add_prompts({{"Alpha", "content of alpha"}});
  constexpr const char* kTarget =
      "tovana_ai_chat::ai_chat::xconversation_input::quick_prompt_button::quick_prompt_menu_content";
  xlog::testing::LogCapture logs(std::string(kTarget) + "=debug");
  click(at(zazi::ElementId("QuickPrompt")));
  settle();
  ASSERT_TRUE(shows("Alpha")) << "the menu is open";
  const std::vector<std::string> records = logs.messages("DEBUG");
  ASSERT_EQ(records.size(), 1u) << logs.all();
  EXPECT_EQ(records[0].rfind("focus_handle=", 0), 0u) << records[0];
}

TEST_F(NewConversationTest, AfterSendTheFocusIsInTheTextArea) {
  open_page();
  choose_unlisted_model();
  set_text("from the button");
  // The button's press takes the focus; the Send hands it back to the text area.
  const Place button = at(zazi::ElementId("Send"));
  send(zazi::test::press_at(button.cx(), button.cy()));
  EXPECT_FALSE(area_focused());
  send(zazi::test::release_at(button.cx(), button.cy()));
  app.t.run_until_parked();
  EXPECT_TRUE(area_focused());
  ASSERT_TRUE(pump([&] { return tab() == 2 && !creating(); }));
  EXPECT_TRUE(area_focused());
}

// The popup opens over the place of the trigger's tooltip: the press that opens it takes the tooltip
// away, whether it was shown or still waiting for its delay, and the pointer resting on the trigger
// brings none back while it is open.
TEST_F(NewConversationTest, TheModelSelectsTooltipIsGoneWhileItsPopupIsOpen) {
  open_page();
  list_models();
  const Place trigger = at(zazi::ElementId("ProviderModelSelectTrigger"));
  auto tooltip_drawn = [&] {
    return *app.update_window(handle, [](zazi::Window& w, zazi::App&) { return w.shown_tooltip().has_value(); });
  };
  for (const auto rest : {std::chrono::milliseconds(600), std::chrono::milliseconds(300)}) {
    SCOPED_TRACE(::testing::Message() << "rested " << rest.count() << " ms");
    move(trigger.cx(), trigger.cy());
    app.t.advance_clock(rest);
    frame();
    ASSERT_EQ(tooltip_drawn(), rest.count() >= 500);
    click(trigger);
    settle();
    ASSERT_TRUE(shows("GPT-4.1 mini")) << "the popup is open";
    EXPECT_FALSE(tooltip_drawn());
    EXPECT_FALSE(shows("Select model"));
    for (int i = 1; i <= 2; ++i) {
      move(trigger.cx() + static_cast<float>(i), trigger.cy());
      settle(std::chrono::milliseconds(600));
      EXPECT_FALSE(tooltip_drawn()) << "step " << i;
    }
    key("escape");
    settle();
    ASSERT_FALSE(shows("GPT-4.1 mini")) << "the popup closed";
    move(1, 300);
    settle();
  }
}

// LM Studio's list arrives (as the refresh stores it) while the pointer never entered the window:
// the next frame shows the chosen model in the pill.
TEST_F(NewConversationTest, ThePillShowsTheModelInTheFrameAfterItsListArrives) {
  app.t.update([](zazi::App& a) { install_provider_models_compute(a); });
  open_page();
  choose_listed_model("lm-studio", "qwen3-8b");
  ASSERT_FALSE(shows("Qwen3 8B"));
  control().simulate_hover(false);
  frame();
  auto lm_studio = app.t.update([&](zazi::App& a) { return app_state->read(a).lm_studio_provider; });
  app.t.update([&](zazi::App& a) {
    lm_studio.update(a, [](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
      ai::set_provider_fetched_models(p, {ai::ProviderModel(test_language_model("qwen3-8b", "Qwen3 8B", false))});
      cx.notify();
    });
  });
  frame();
  EXPECT_TRUE(shows("Qwen3 8B"));
}

}  // namespace
}  // namespace tovana_ai_chat::testing
