// The thread settings drawers in the chat window over a real store: the thread column's trigger
// opens its thread's values; a slider drag over a store that holds the row locked ends with the
// last value; a text field's value is written when the drawer closes while it has focus (Escape,
// "X"); the drawer of the thread-to-be writes nothing and its values reach the created thread.
#include <gtest/gtest.h>

#include <thread>

#include "tovana_ai_chat/ai_chat/thread_settings/thread_settings_test_support.h"
#include "xdb/init.h"

namespace tovana_ai_chat::testing {
namespace {

using ThreadDrawer = ThreadSettingsTest;

// What a slider of step 0.1 reports at its n-th step, widened as the thread keeps it.
double step_value(int n) { return static_cast<double>(0.1f * static_cast<float>(n)); }

TEST_F(ThreadDrawer, TheThreadColumnsTriggerShowsTheThreadsValues) {
  ThreadSettings set = with_model({}, kReasoningModel);
  set.reasoning_effort = ai::ReasoningEffort::TWO;
  set.message_context_limit = 3;
  set.output_token_limit = 4096;
  set.system_prompt = xstd::SharedString("Answer briefly");
  set.temperature = 0.3;
  set.presence_penalty = -0.5;
  const auto [with_values, thread] = store_thread(set);
  const auto [defaults, default_thread] = store_thread({});
  open_window();
  open_conversation(with_values);
  open_drawer();
  EXPECT_EQ(field_texts(), (std::pair<std::string, std::string>("4096", "Answer briefly")));
  for (const char* text :
       {"Thread", kReasoningModel, "Medium reasoning effort", "Last 3 messages", "Temperature: 0.3",
        "Presence Penalty: -0.5", "Frequency Penalty: 0.0", "Top P: 1.0", "Factual", "Less-repetitive"}) {
    EXPECT_TRUE(shows(text)) << text;
  }
  key("escape");
  settle();
  EXPECT_FALSE(shows("Medium reasoning effort"));

  open_conversation(defaults);
  open_drawer();
  for (const char* text :
       {"No reasoning", "All previous messages", "Temperature: 0.5", "Presence Penalty: 0.0", "Top P: 1.0"}) {
    EXPECT_TRUE(shows(text)) << text;
  }
  // Without a model there is no reasoning to choose: the trigger opens nothing.
  click(last(zazi::ElementId("ReasoningEffortSelectTrigger")));
  settle();
  EXPECT_FALSE(shows("High reasoning effort"));
  EXPECT_EQ(stored(default_thread), ThreadSettings{});
  EXPECT_EQ(stored(thread), set) << "opening and closing writes nothing new";
}

TEST_F(ThreadDrawer, ChoicesSetTheThreadAndItsRowAtOnce) {
  const auto [conversation, thread] = store_thread(with_model({}, kReasoningModel));
  open_window();
  open_conversation(conversation);
  open_drawer();
  choose("ReasoningEffortSelectTrigger", "High reasoning effort");
  EXPECT_FALSE(shows("Low reasoning effort")) << "the select closed";
  choose("MessageContextSelectTrigger", "No messages");
  EXPECT_TRUE(shows("No messages"));
  EXPECT_FALSE(shows("Last 10 messages"));
  press_track(0, 0.7f);
  EXPECT_TRUE(shows("Temperature: 0.7"));
  std::optional<ThreadSettings> row = stored(thread);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->reasoning_effort, ai::ReasoningEffort::THREE);
  EXPECT_EQ(row->message_context_limit, 0);
  // The slider's single-precision value, widened: not the double 0.7.
  EXPECT_EQ(row->temperature, step_value(7));
  EXPECT_NE(row->temperature, 0.7);
  EXPECT_EQ(open_thread()->settings, *row);

  // Another provider's model: both ids on the thread, the provider on the conversation's row.
  choose("ProviderModelSelectTrigger", kPlainModel);
  row = stored(thread);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->model_id, xstd::SharedString(std::string_view(kPlainModel)));
  EXPECT_EQ(row->provider_id, provider_of(kPlainModel));
  // The level stays, though the new model has none.
  EXPECT_EQ(row->reasoning_effort, ai::ReasoningEffort::THREE);
  auto c = pool->acquire();
  const ::xdb::Value id[] = {::xdb::int_value(conversation)};
  auto provider = c->get().fetch_optional("SELECT provider_id FROM conversations WHERE id = ?", id);
  ASSERT_TRUE(provider && *provider);
  EXPECT_EQ(std::get<std::string>((*provider)->at(0)), provider_of(kPlainModel).str());
}

TEST_F(ThreadDrawer, ADragOverADelayedStoreEndsWithItsLastValue) {
  const auto [conversation, thread] = store_thread({});
  open_window();
  open_conversation(conversation);
  open_drawer();
  const Place t = track(0);
  // Another connection holds the store's write lock: every write of the drag waits behind it.
  auto lock = std::make_optional(pool->acquire());
  ASSERT_TRUE(*lock && (**lock).get().execute_script("BEGIN IMMEDIATE"));
  const float y = t.cy();
  send(zazi::test::press_at(t.x + t.w * 0.5f, y));
  for (int step = 1; step <= 20; ++step) {
    // Out to the right end and back to 0.2.
    const float f = step <= 10 ? 0.5f + 0.05f * static_cast<float>(step) : 1.0f - 0.08f * static_cast<float>(step - 10);
    control().simulate_input(zazi::test::move_to(t.x + t.w * f, y, zazi::MouseButton::Left));
    app.t.run_until_parked();
  }
  send(zazi::test::release_at(t.x + t.w * 0.2f, y));
  EXPECT_TRUE(shows("Temperature: 0.2"));
  EXPECT_GT(app.t.update([](zazi::App& a) { return store_row_writes_pending(a); }), 0u);
  ASSERT_TRUE((**lock).get().execute_script("COMMIT"));
  lock.reset();
  std::optional<ThreadSettings> row = stored(thread);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->temperature, step_value(2));
  EXPECT_EQ(open_thread()->settings.temperature, step_value(2));
}

// Quitting (the path SIGTERM and the window's closing take) with a drawer open writes its focused
// field as its blur would, before the store closes: the next start finds the text in the row.
TEST_F(ThreadDrawer, QuittingWritesTheFocusedFieldBeforeTheStoreCloses) {
  // As the program does, before any window: the store closes at quit.
  app.t.update([](zazi::App& a) {
    a.on_app_quit([](zazi::App& q) { return tovana_ai_chat::xdb::close_main_db_on_quit(q); }).detach();
  });
  const auto [conversation, thread] = store_thread({});
  open_window();
  open_conversation(conversation);
  open_drawer();
  click(field_below("System prompt"));
  type("Kept at quit");
  EXPECT_EQ(stored(thread)->system_prompt, std::nullopt) << "the row waits for the blur";
  app.t.update([](zazi::App& a) { a.shutdown(); });
  // The test platform does not wait for the runtime during shutdown: real time for the write and
  // the close, without running the main thread.
  for (int i = 0; i < 300 && !pool->is_closed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(pool->is_closed());
  auto reopened = ::xdb::open_database(dir.file("main.sqlite"));
  ASSERT_TRUE(reopened);
  auto c = (*reopened)->acquire();
  const ::xdb::Value id[] = {::xdb::int_value(thread)};
  auto row = c->get().fetch_optional("SELECT system_prompt FROM threads WHERE id = ?", id);
  ASSERT_TRUE(row && *row);
  ASSERT_TRUE(std::holds_alternative<std::string>((*row)->at(0)));
  EXPECT_EQ(std::get<std::string>((*row)->at(0)), "Kept at quit");
}

// Closing the window releases the drawer's view: its focused field is written as its blur would.
TEST_F(ThreadDrawer, ClosingTheWindowWritesTheFocusedField) {
  const auto [conversation, thread] = store_thread({});
  open_window();
  open_conversation(conversation);
  open_drawer();
  click(field_below("System prompt"));
  type("Kept at close");
  control().simulate_close();
  app.t.run_until_parked();
  EXPECT_EQ(stored(thread)->system_prompt, xstd::SharedString("Kept at close"));
}

TEST_F(ThreadDrawer, ClosingTheDrawerWritesTheFocusedField) {
  const auto [conversation, thread] = store_thread({});
  open_window();
  open_conversation(conversation);
  open_drawer();
  click(field_below("System prompt"));
  type("  Be brief");
  // Typing sets the thread; the row waits for the field to lose focus.
  EXPECT_EQ(open_thread()->settings.system_prompt, xstd::SharedString("  Be brief"));
  EXPECT_EQ(stored(thread)->system_prompt, std::nullopt);
  key("escape");
  settle();
  EXPECT_FALSE(shows("System prompt"));
  EXPECT_EQ(stored(thread)->system_prompt, xstd::SharedString("  Be brief"));

  open_drawer();
  click(field_below("Output token limit"));
  type("-");
  EXPECT_EQ(field_texts().first, "") << "a lone sign is refused";
  paste("-5");
  EXPECT_EQ(field_texts().first, "-5");
  EXPECT_EQ(open_thread()->settings.output_token_limit, std::nullopt) << "a limit below 1 is absent";
  key("ctrl-a");
  type("4096");
  click(last(zazi::ElementId("X")));
  settle();
  EXPECT_FALSE(shows("Output token limit"));
  std::optional<ThreadSettings> row = stored(thread);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->output_token_limit, 4096);
  EXPECT_EQ(row->system_prompt, xstd::SharedString("  Be brief"));

  // Reopened, the drawer starts from the thread's values.
  open_drawer();
  EXPECT_EQ(field_texts(), (std::pair<std::string, std::string>("4096", "  Be brief")));
}

TEST_F(ThreadDrawer, TheThreadToBesDrawerWritesNothingAndItsValuesReachTheCreatedThread) {
  ChatWindowOptions tall;
  tall.height = 1000.0f;  // every slider in sight
  open_window(tall);
  open_new_page();
  open_drawer();
  EXPECT_TRUE(shows("Thread"));
  EXPECT_FALSE(find(zazi::ElementId("X"))) << "no close button";
  choose("ProviderModelSelectTrigger", kReasoningModel);
  choose("ReasoningEffortSelectTrigger", "Low reasoning effort");
  press_track(0, 0.3f);
  press_track(1, 0.75f);  // presence penalty 0.5
  click(field_below("Output token limit"));
  paste("-20");
  EXPECT_EQ(transient().output_token_limit, std::nullopt) << "a limit below 1 is absent";
  key("ctrl-a");
  type("300");
  click(field_below("System prompt"));
  type("Terse");
  key("escape");
  settle();

  const ThreadSettings t = transient();
  EXPECT_EQ(t.model_id, xstd::SharedString(std::string_view(kReasoningModel)));
  EXPECT_EQ(t.reasoning_effort, ai::ReasoningEffort::ONE);
  EXPECT_EQ(t.temperature, step_value(3));
  EXPECT_EQ(t.presence_penalty, step_value(5));
  EXPECT_EQ(t.output_token_limit, 300);
  EXPECT_EQ(t.system_prompt, xstd::SharedString("Terse"));
  app.t.run_until_parked();
  EXPECT_EQ(stored_thread_count(), 0);

  auto s = state();
  app.t.update([&](zazi::App& a) { create_conversation_and_threads(a, s, 1).detach(); });
  ASSERT_TRUE(pump([&] { return open_thread().has_value() && stored_thread_count() == 1; }));
  std::optional<ThreadSettings> row = stored(open_thread()->id);
  ASSERT_TRUE(row);
  EXPECT_EQ(*row, t);
}

}  // namespace
}  // namespace tovana_ai_chat::testing
