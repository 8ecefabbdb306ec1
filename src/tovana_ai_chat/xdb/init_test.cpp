#include "tovana_ai_chat/xdb/init.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/run.h"
#include "tovana_ai_chat/xdb/store_test_support.h"
#include "tovana_ai_chat/xdb/tasks.h"
#include "xruntime/test_support.h"

namespace tovana_ai_chat::xdb {
namespace {

using xruntime::testing::block_on;

class MainDbTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_main_db_for_tests(); }
  void TearDown() override { reset_main_db_for_tests(); }
  ::xdb::testing::TempDir dir;
  std::string path = dir.file("db") + "/main.sqlite";
};

TEST_F(MainDbTest, ConcurrentCallersShareOneInitialisation) {
  std::filesystem::create_directories(dir.file("db"));
  testing::LogCapture log;
  ThreadPoolRunner runner(2);
  std::atomic<int> located{0};
  configure_main_db(runner, [&] {
    ++located;
    return std::filesystem::path(path);
  });
  std::vector<std::future<std::shared_ptr<::xdb::Pool>>> callers;
  for (int i = 0; i < 5; ++i) callers.push_back(std::async(std::launch::async, [] { return block_on(main_db()); }));
  std::shared_ptr<::xdb::Pool> first = callers[0].get();
  ASSERT_TRUE(first);
  for (std::size_t i = 1; i < callers.size(); ++i) EXPECT_EQ(callers[i].get(), first);
  EXPECT_EQ(located, 1);
  EXPECT_EQ(block_on(main_db()), first);  // later calls return the stored pool
  EXPECT_TRUE(log.has("init main db"));
  EXPECT_TRUE(log.has("main db migrated"));
  auto prompts = block_on(read_prompts_task());
  ASSERT_TRUE(prompts);
  EXPECT_EQ(prompts->size(), 218u);
}

TEST_F(MainDbTest, WaitingForTheStoreNeverBlocksThePollingThread) {
  std::filesystem::create_directories(dir.file("db"));
  ThreadPoolRunner runner(1);
  std::promise<void> release;
  auto gate = release.get_future().share();
  configure_main_db(runner, [&, gate] {
    gate.wait();  // the initialisation is held until the test lets it go
    return std::filesystem::path(path);
  });
  struct Flag final : zazi::WakeTarget {
    std::atomic<int> wakes{0};
    void wake() override { ++wakes; }
    void retain() override {}
    void release() override {}
  } flag_a, flag_b;
  zazi::Future<std::shared_ptr<::xdb::Pool>> a = main_db();
  zazi::Future<std::shared_ptr<::xdb::Pool>> b = main_db();
  zazi::Waker wa = zazi::Waker::adopt(&flag_a), wb = zazi::Waker::adopt(&flag_b);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(a.poll(wa));  // pending at once: the caller's thread goes on
  EXPECT_FALSE(b.poll(wb));
  EXPECT_FALSE(a.poll(wa));  // a repeated poll registers no second wake
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(flag_a.wakes + flag_b.wakes, 0);
  release.set_value();
  for (int i = 0; i < 2000 && (flag_a.wakes < 1 || flag_b.wakes < 1); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(flag_a.wakes, 1);  // each waiter is woken once
  EXPECT_EQ(flag_b.wakes, 1);
  ASSERT_TRUE(a.poll(wa));
  ASSERT_TRUE(b.poll(wb));
  EXPECT_EQ(a.take(), b.take());
}

TEST_F(MainDbTest, CloseEndsThePoolAndLaterWorkFailsCleanly) {
  std::filesystem::create_directories(dir.file("db"));
  ThreadPoolRunner runner(2);
  configure_main_db(runner, [&] { return std::filesystem::path(path); });
  block_on(close_main_db());  // never opened: nothing to do
  auto pool = block_on(main_db());
  auto id = block_on(in_transaction([](::xdb::Connection& c) { return create_conversation(c, "x", false); }));
  ASSERT_TRUE(id);
  // A failing body rolls its transaction back.
  auto failed = block_on(in_transaction([](::xdb::Connection& c) -> DbResult<std::int64_t> {
    (void)create_conversation(c, "y", false);
    return tl::unexpected(::xdb::Error{"stop", 0});
  }));
  EXPECT_FALSE(failed);
  auto count = block_on(
      with_connection([](::xdb::Connection& c) { return c.fetch_one_i64("SELECT count(*) FROM conversations"); }));
  EXPECT_EQ(count.value(), 1);
  block_on(close_main_db());
  EXPECT_TRUE(pool->is_closed());
  EXPECT_EQ(pool->size(), 0u);
  auto after = block_on(read_conversation_previews_task());
  ASSERT_FALSE(after);
  EXPECT_NE(after.error().message.find("closed"), std::string::npos);
}

TEST_F(MainDbTest, AddingThreadsThroughTasksKeepsTheLimit) {
  std::filesystem::create_directories(dir.file("db"));
  ThreadPoolRunner runner(4);
  configure_main_db(runner, [&] { return std::filesystem::path(path); });
  auto conversation =
      block_on(in_transaction([](::xdb::Connection& c) { return create_conversation(c, std::nullopt, false); }));
  std::vector<std::future<DbResult<std::optional<std::int64_t>>>> adds;
  for (int i = 0; i < 6; ++i) {
    adds.push_back(std::async(std::launch::async, [&] { return block_on(add_thread_task(*conversation, {})); }));
  }
  int added = 0;
  for (auto& a : adds) {
    auto r = a.get();
    ASSERT_TRUE(r) << r.error().message;
    added += r->has_value() ? 1 : 0;
  }
  EXPECT_EQ(added, 3);
  auto loaded = block_on(read_conversation_threads_messages_task(*conversation));
  EXPECT_EQ(loaded->size(), 3u);
}

using MainDbDeathTest = MainDbTest;

TEST_F(MainDbDeathTest, AFailedStartUpIsFatalAndLeavesTheStoreAsItWas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::filesystem::create_directories(dir.file("db"));
  {
    auto pool = *::xdb::open_database(path);
    auto c = std::move(*pool->acquire());
    ASSERT_TRUE(migrate(c.get()));
    ASSERT_TRUE(c->execute(
        "INSERT INTO _migrations (version, description, success, checksum, execution_time) VALUES (20, 'x', TRUE, "
        "x'00', 0)"));
  }
  const std::string before = ::xdb::testing::read_file(path);
  EXPECT_DEATH(
      {
        ThreadPoolRunner runner(1);
        configure_main_db(runner, [&] { return std::filesystem::path(path); });
        block_on(main_db());
      },
      "main db should be initialized: migration 20 is recorded in the store but unknown to this program");
  EXPECT_EQ(::xdb::testing::read_file(path), before);
}

}  // namespace
}  // namespace tovana_ai_chat::xdb
