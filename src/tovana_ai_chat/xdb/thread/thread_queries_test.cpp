/*
 * Exercises the thread queries against the store that StoreTest provides: settings written and
 * read back, updates, the load with messages, counts, deletion and concurrent adds. The fixture
 * creates one conversation before each test, and the tests hang their threads on it. Results are
 * checked through the load and also through direct SQL, because the load decodes values and can
 * hide what a column really holds.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/message/create_message.h"
#include "tovana_ai_chat/xdb/store_test_support.h"
#include "tovana_ai_chat/xdb/thread/add_thread.h"
#include "tovana_ai_chat/xdb/thread/count_threads.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"
#include "tovana_ai_chat/xdb/thread/delete_thread.h"
#include "tovana_ai_chat/xdb/thread/read_conversation_threads_messages.h"
#include "tovana_ai_chat/xdb/thread/update_thread.h"
#include "tovana_ai_chat/xdb/thread/update_thread_provider_id_model_id.h"
#include "tovana_ai_chat/xdb/thread/update_thread_reasoning_effort.h"

namespace tovana_ai_chat::xdb {
namespace {

// Settings with a value in each column the load reads back. The numbers differ from one another,
// so two columns swapped in a binding show up as a difference.
ThreadSettings full() {
  ThreadSettings s;
  s.provider_id = "open-ai";
  s.model_id = "gpt";
  s.reasoning_effort = ai::ReasoningEffort::THREE;
  s.message_context_limit = 6;
  s.system_prompt = "You're terse.";
  s.output_token_limit = 2048;
  s.temperature = 0.7;
  s.presence_penalty = -0.5;
  s.frequency_penalty = 0.25;
  s.top_p = 0.9;
  s.top_k = 40;
  return s;
}

class ThreadQueries : public testing::StoreTest {
 protected:
  // The base SetUp comes first because conn() is used right after it. The connection is local and
  // goes out of scope when SetUp ends; only the conversation's id is kept.
  void SetUp() override {
    StoreTest::SetUp();
    auto c = conn();
    conversation = *create_conversation(c.get(), "open-ai", false);
  }
  // Runs the load on the pool. A failed load is recorded as a test failure and gives an empty
  // list, so the tests check the size before indexing or use at(0), which throws on an empty list.
  std::vector<ThreadWithMessages> load(std::int64_t id) {
    auto r = read_conversation_threads_messages(*pool, id);
    EXPECT_TRUE(r) << r.error().message;
    return r.value_or(std::vector<ThreadWithMessages>{});
  }
  std::int64_t conversation = 0;
};

TEST_F(ThreadQueries, SettingsRoundTripAndAbsentOnesAreNull) {
  auto c = conn();
  const auto a = *create_thread(c.get(), conversation, full());
  const auto b = *create_thread(c.get(), conversation, ThreadSettings{});
  // typed gives the storage class along with the value, so this shows that the level is stored as
  // its name and not as a number.
  EXPECT_EQ(typed("SELECT reasoning_effort AS v FROM threads WHERE id = " + std::to_string(a)), "text:THREE");
  EXPECT_EQ(typed("SELECT temperature AS v FROM threads WHERE id = " + std::to_string(a)), "real:0.7");
  // NULL is checked in SQL because an absent value after a load proves less: the decoder also
  // turns an unknown reasoning level into an absent one.
  EXPECT_EQ(i64("SELECT count(*) FROM threads WHERE id = " + std::to_string(b) +
                " AND provider_id IS NULL AND model_id IS NULL AND reasoning_effort IS NULL AND system_prompt IS NULL "
                "AND message_context_limit IS NULL AND output_token_limit IS NULL AND temperature IS NULL AND "
                "presence_penalty IS NULL AND frequency_penalty IS NULL AND top_p IS NULL AND top_k IS NULL"),
            1);
  auto threads = load(conversation);
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[0].thread, (ThreadRecord{a, conversation, full()}));
  EXPECT_EQ(threads[1].thread, (ThreadRecord{b, conversation, ThreadSettings{}}));
}

TEST_F(ThreadQueries, StoredValuesOutOfRangeReadBackClamped) {
  auto c = conn();
  const auto id = *create_thread(c.get(), conversation, ThreadSettings{});
  // Plain SQL puts values in the row that are out of range for the decoder. On load 1.5 becomes
  // 1.0, -0.2 becomes 0.0 and -4 becomes -1.0, while the unknown level FOUR becomes absent instead
  // of failing the load.
  exec("UPDATE threads SET temperature = 1.5, top_p = -0.2, presence_penalty = -0.8, frequency_penalty = -4, "
       "reasoning_effort = 'FOUR' WHERE id = " + std::to_string(id));
  auto t = load(conversation).at(0).thread.settings;
  EXPECT_EQ(t.temperature, 1.0);
  EXPECT_EQ(t.top_p, 0.0);
  EXPECT_EQ(t.presence_penalty, -0.8);  // a saved negative penalty survives
  EXPECT_EQ(t.frequency_penalty, -1.0);
  EXPECT_EQ(t.reasoning_effort, std::nullopt);
}

TEST_F(ThreadQueries, UpdateThreadWritesItsTenSettingsAndLeavesTheReasoningLevel) {
  auto c = conn();
  const auto id = *create_thread(c.get(), conversation, full());
  // Of the ten settings update_thread writes, only the provider and the temperature are set here.
  // The other eight must replace the values from full() with NULL, which shows that the update is
  // a whole write and not a merge.
  ThreadSettings changed;
  changed.provider_id = "anthropic";
  changed.temperature = 0.1;
  changed.reasoning_effort = ai::ReasoningEffort::ONE;  // not written by update_thread
  ASSERT_TRUE(update_thread(c.get(), id, changed));
  auto t = load(conversation).at(0).thread.settings;
  EXPECT_EQ(t.provider_id, "anthropic");
  EXPECT_EQ(t.model_id, std::nullopt);
  EXPECT_EQ(t.system_prompt, std::nullopt);
  EXPECT_EQ(t.top_k, std::nullopt);
  EXPECT_EQ(t.temperature, 0.1);
  EXPECT_EQ(t.reasoning_effort, ai::ReasoningEffort::THREE);

  ASSERT_TRUE(update_thread_reasoning_effort(c.get(), id, ai::ReasoningEffort::TWO));
  EXPECT_EQ(typed("SELECT reasoning_effort AS v FROM threads WHERE id = " + std::to_string(id)), "text:TWO");
  // An absent level clears the column; it does not mean "leave unchanged".
  ASSERT_TRUE(update_thread_reasoning_effort(c.get(), id, std::nullopt));
  EXPECT_EQ(typed("SELECT reasoning_effort AS v FROM threads WHERE id = " + std::to_string(id)), "null:");
  ASSERT_TRUE(update_thread_provider_id_model_id(c.get(), id, "google-ai", "gemini"));
  t = load(conversation).at(0).thread.settings;
  EXPECT_EQ(t.provider_id, "google-ai");
  EXPECT_EQ(t.model_id, "gemini");
  // 999 stands for a thread that does not exist. An UPDATE or DELETE that matches no row still
  // succeeds, so the result does not tell a caller whether the thread was there.
  EXPECT_TRUE(update_thread(c.get(), 999, changed));
  EXPECT_TRUE(delete_thread(c.get(), 999));
}

TEST_F(ThreadQueries, LoadingGivesAtMostTenThreadsEachWithOnlyItsOwnMessages) {
  testing::LogCapture log;
  auto c = conn();
  std::vector<std::int64_t> threads;
  // One thread more than the load's limit of ten, so the last one created must be left out.
  for (int i = 0; i < 11; ++i) threads.push_back(*create_thread(c.get(), conversation, ThreadSettings{}));
  std::vector<std::int64_t> first, second;
  // Messages are created in turn for the two threads, so their ids interleave. Grouping them by
  // neighbouring rows would fail here; matching by thread id does not.
  for (int i = 0; i < 3; ++i) {
    first.push_back(*create_message(c.get(), threads[0], MessageRole::User, "\"q\""));
    second.push_back(*create_message(c.get(), threads[1], MessageRole::Assistant, std::nullopt));
  }
  auto loaded = load(conversation);
  ASSERT_EQ(loaded.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(loaded[i].thread.id, threads[i]);
  auto ids = [](const std::vector<MessageRecord>& ms) {
    std::vector<std::int64_t> out;
    for (const auto& m : ms) out.push_back(m.id);
    return out;
  };
  EXPECT_EQ(ids(loaded[0].messages), first);
  EXPECT_EQ(ids(loaded[1].messages), second);
  EXPECT_TRUE(loaded[2].messages.empty());
  // The logged count is taken after the LIMIT: 10, although the conversation has 11 threads.
  EXPECT_TRUE(log.has("conversation_id=" + std::to_string(conversation) + ", rows.len=10")) << log.all();
  EXPECT_TRUE(log.has("thread_ids=[" + std::to_string(threads[0]) + ", " + std::to_string(threads[1]) + ", " +
                      std::to_string(threads[2]) + ", " + std::to_string(threads[3]) + ", " +
                      std::to_string(threads[4]) + ", " + std::to_string(threads[5]) + ", " +
                      std::to_string(threads[6]) + ", " + std::to_string(threads[7]) + ", " +
                      std::to_string(threads[8]) + ", " + std::to_string(threads[9]) + "]"));
}

TEST_F(ThreadQueries, AConversationWithoutThreadsLoadsEmpty) {
  testing::LogCapture log;
  EXPECT_TRUE(load(conversation).empty());
  EXPECT_TRUE(log.has("conversation_id=" + std::to_string(conversation) + ", rows.len=0"));
  EXPECT_TRUE(log.has("thread_ids=[]"));
  // An unknown conversation loads as an empty list too, so an empty result does not prove that the
  // conversation exists.
  EXPECT_TRUE(load(12345).empty());
}

TEST_F(ThreadQueries, CountsAndDeletesWithItsMessages) {
  testing::LogCapture log;
  auto c = conn();
  EXPECT_EQ(count_threads(c.get(), conversation).value(), 0);
  EXPECT_EQ(count_threads(c.get(), 999).value(), 0);
  const auto a = *create_thread(c.get(), conversation, ThreadSettings{});
  const auto b = *create_thread(c.get(), conversation, ThreadSettings{});
  ASSERT_TRUE(create_message(c.get(), a, MessageRole::User, "\"x\""));
  ASSERT_TRUE(create_message(c.get(), b, MessageRole::User, "\"y\""));
  EXPECT_EQ(count_threads(c.get(), conversation).value(), 2);
  // Deleting the first thread must take its message along and nothing else: one of the two
  // messages and the conversation stay.
  ASSERT_TRUE(delete_thread(c.get(), a));
  EXPECT_TRUE(log.has("delete_thread, thread_id=" + std::to_string(a)));
  EXPECT_EQ(count_threads(c.get(), conversation).value(), 1);
  EXPECT_EQ(i64("SELECT count(*) FROM messages"), 1);
  EXPECT_EQ(i64("SELECT count(*) FROM conversations"), 1);
}

TEST_F(ThreadQueries, AThreadOfAMissingConversationIsRefused) {
  auto c = conn();
  // No conversation 4242 was created, so the insert must report an error and not leave a thread
  // without an owner.
  EXPECT_FALSE(create_thread(c.get(), 4242, ThreadSettings{}));
}

TEST_F(ThreadQueries, AddingThreadsAtTheSameMomentNeverPassesTheLimit) {
  {
    // One thread exists before the race. The block ends the use of this connection before the
    // workers turn to the pool.
    auto c = conn();
    ASSERT_TRUE(create_thread(c.get(), conversation, ThreadSettings{}));
  }
  // Atomic because eight threads count at once. add_thread has three outcomes: an error, true for
  // added and false for refused because of the limit.
  std::atomic<int> added{0}, refused{0}, failed{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 8; ++i) {
    workers.emplace_back([&] {
      auto r = add_thread(*pool, conversation, ThreadSettings{});
      if (!r) {
        ++failed;
      } else if (*r) {
        ++added;
      } else {
        ++refused;
      }
    });
  }
  // The workers hold references to the locals of this test, so they are joined before the counters
  // are read and before the scope ends.
  for (auto& w : workers) w.join();
  EXPECT_EQ(failed, 0);
  // With one thread present and room for three, exactly two of the eight calls may succeed: 1 + 2
  // = 3, and 8 - 2 = 6 are refused.
  EXPECT_EQ(added, 2);
  EXPECT_EQ(refused, 6);
  EXPECT_EQ(i64("SELECT count(*) FROM threads"), 3);
}

}  // namespace
}  // namespace tovana_ai_chat::xdb
