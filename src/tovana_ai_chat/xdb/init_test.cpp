/*
 * Exercises MainDb against database files in a temporary directory: one shared opening, waiting
 * without blocking a worker, closing, separate stores per App and a failed start-up. Tests without
 * an App wait through block_on. The test with two Apps goes through await_on, which pumps a
 * TestApp until a foreground task has left its result in a shared slot.
 */
#include "tovana_ai_chat/xdb/init.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/conversation/read_conversation_previews.h"
#include "tovana_ai_chat/xdb/prompt/read_prompts.h"
#include "tovana_ai_chat/xdb/store_test_support.h"
#include "tovana_ai_chat/xdb/thread/add_thread.h"
#include "tovana_ai_chat/xdb/thread/read_conversation_threads_messages.h"
#include "xruntime/spawn_io.h"
#include "xruntime/test_support.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat::xdb {
namespace {

using namespace std::chrono_literals;
using xruntime::testing::block_on;

class MainDbTest : public ::testing::Test {
 protected:
  // Only the directory is made; the database file is left for the store to create, which the
  // checks on its existence rely on.
  void SetUp() override { std::filesystem::create_directories(dir.file("db")); }
  ::xdb::testing::TempDir dir;
  // Must stay declared after dir, because its initialiser calls dir.file and members are
  // initialised in order of declaration.
  std::string path = dir.file("db") + "/main.sqlite";
};

TEST_F(MainDbTest, ConcurrentCallersShareOneInitialisation) {
  testing::LogCapture log;
  std::atomic<int> located{0};
  MainDb db([&] {
    ++located;
    return std::filesystem::path(path);
  });
  std::vector<std::future<std::shared_ptr<::xdb::Pool>>> callers;
  // db is captured by copy, so each thread uses its own handle to the one shared state.
  for (int i = 0; i < 5; ++i) callers.push_back(std::async(std::launch::async, [db] { return block_on(db.pool()); }));
  std::shared_ptr<::xdb::Pool> first = callers[0].get();
  ASSERT_TRUE(first);
  for (std::size_t i = 1; i < callers.size(); ++i) EXPECT_EQ(callers[i].get(), first);
  // The location function is called by the initialising job alone, so a count of 1 means the other
  // four callers only waited.
  EXPECT_EQ(located, 1);
  MainDb copy = db;
  EXPECT_EQ(block_on(copy.pool()), first);  // later calls, through any copy, return the stored pool
  EXPECT_TRUE(log.has("init main db"));
  EXPECT_TRUE(log.has("main db migrated"));
  auto prompts = block_on(db.run([](::xdb::Pool& pool) { return read_prompts(pool); }));
  ASSERT_TRUE(prompts);
  EXPECT_EQ(prompts->size(), 218u);
}

TEST_F(MainDbTest, WaitingForTheStoreNeverHoldsARuntimeWorker) {
  std::promise<void> release;
  auto gate = release.get_future().share();
  MainDb db([&, gate] {
    gate.wait();  // the initialisation is held until the test lets it go
    return std::filesystem::path(path);
  });
  // One worker is the point: if either pool() call blocked it, the future that yields 7 could not
  // run and the test would hang before the gate opens.
  xruntime::IoRuntime runtime = xruntime::IoRuntime::create(1);
  auto a = runtime.spawn(db.pool());
  auto b = runtime.spawn(db.pool());
  // The single worker still serves other futures while both wait for the store.
  auto other = runtime.spawn([]() -> zazi::Future<int> { co_return 7; }());
  EXPECT_EQ(block_on(zazi::into_future(std::move(other))), 7);
  // Has to follow the check above; with the gate open earlier, the store could be ready and the
  // waiting would no longer be tested.
  release.set_value();
  auto pa = block_on(zazi::into_future(std::move(a)));
  auto pb = block_on(zazi::into_future(std::move(b)));
  ASSERT_TRUE(pa);
  EXPECT_EQ(pa, pb);
}

TEST_F(MainDbTest, CloseEndsThePoolAndLaterWorkFailsCleanly) {
  MainDb db{std::filesystem::path(path)};
  block_on(db.close());  // never opened: nothing to do
  // Closing an unopened store neither creates the file nor marks anything closed, so the pool()
  // below still opens it.
  EXPECT_FALSE(std::filesystem::exists(path));
  auto pool = block_on(db.pool());
  auto id = block_on(db.run([](::xdb::Pool& p) -> DbResult<std::int64_t> {
    auto c = p.acquire();
    if (!c) return tl::unexpected(c.error());
    return create_conversation(c->get(), "x", false);
  }));
  ASSERT_TRUE(id);
  block_on(db.close());
  EXPECT_TRUE(pool->is_closed());
  EXPECT_EQ(pool->size(), 0u);
  // The state keeps its closed pool, so run() gets that pool at once and the read reports an error
  // instead of opening the file again.
  auto after = block_on(db.run([](::xdb::Pool& p) { return read_conversation_previews(p); }));
  ASSERT_FALSE(after);
  EXPECT_NE(after.error().message.find("closed"), std::string::npos);
}

// Six threads add to the same conversation at once, and exactly three adds may succeed, whatever
// their order.
TEST_F(MainDbTest, AddingThreadsFromManyCallersKeepsTheLimit) {
  MainDb db{std::filesystem::path(path)};
  auto conversation = block_on(db.run([](::xdb::Pool& p) -> DbResult<std::int64_t> {
    auto c = p.acquire();
    if (!c) return tl::unexpected(c.error());
    return create_conversation(c->get(), std::nullopt, false);
  }));
  ASSERT_TRUE(conversation);
  std::vector<std::future<DbResult<std::optional<std::int64_t>>>> adds;
  for (int i = 0; i < 6; ++i) {
    adds.push_back(std::async(std::launch::async, [&] {
      return block_on(db.run([id = *conversation](::xdb::Pool& p) { return add_thread(p, id, {}); }));
    }));
  }
  int added = 0;
  for (auto& a : adds) {
    auto r = a.get();
    ASSERT_TRUE(r) << r.error().message;
    // A refused add is an empty optional, not an error, so the six results are three ids and three
    // empties.
    added += r->has_value() ? 1 : 0;
  }
  EXPECT_EQ(added, 3);
  // Reads the threads back, so that the limit is checked in the store and not just in the returned
  // values.
  auto loaded = block_on(
      db.run([id = *conversation](::xdb::Pool& p) { return read_conversation_threads_messages(p, id); }));
  EXPECT_EQ(loaded->size(), 3u);
}

// Awaits a main-thread task while the test dispatcher and the runtime run.
template <class T>
zazi::Future<void> collect(zazi::Task<T> task, std::shared_ptr<std::optional<T>> out) {
  T value = co_await task;
  *out = std::move(value);
}

// Spawns the task on the App's foreground executor and pumps until its value arrives. The slot is
// shared with the detached coroutine, so it stays valid even if pumping stops first; in that case
// the EXPECT fails and value() throws std::bad_optional_access.
template <class T>
T await_on(zazi::TestApp& t, zazi::Task<T> task) {
  auto out = std::make_shared<std::optional<T>>();
  t.update([&](zazi::App& app) { app.foreground_executor().spawn(collect(std::move(task), out)).detach(); });
  EXPECT_TRUE(xruntime::testing::pump_until(t, [&] { return out->has_value(); }));
  return std::move(out->value());
}

// Gives a close a value to return, since await_on keeps its result in an optional, which cannot
// hold void.
zazi::Future<bool> closed_then(zazi::Future<void> close) {
  co_await close;
  co_return true;
}

// Each App holds its own store: starting one never opens, reuses or closes another's.
TEST_F(MainDbTest, TwoAppsKeepTheirOwnStores) {
  std::filesystem::create_directories(dir.file("other"));
  std::string other_path = dir.file("other") + "/main.sqlite";
  zazi::TestApp first, second;
  std::atomic<int> located{0};
  auto start = [&](zazi::TestApp& t, std::string at) {
    return t.update([&](zazi::App& app) {
      xruntime::init(app);
      return spawn_main_db_init(app, [&located, at] {
        ++located;
        return std::filesystem::path(at);
      });
    });
  };
  zazi::Task<void> started_first = start(first, path);
  zazi::Task<void> started_second = start(second, other_path);
  auto pool_of = [&](zazi::TestApp& t) {
    // Asks for the pool a second time, after the start-up hook has already asked; both requests
    // share one initialisation, so located ends at 2 for two stores and not at 4.
    return await_on(t, t.update([](zazi::App& app) { return xruntime::spawn_io(app, app.global<MainDb>().pool()); }));
  };
  std::shared_ptr<::xdb::Pool> a = pool_of(first), b = pool_of(second);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(located, 2);  // one initialisation per store
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists(other_path));

  // Closing the first App's store leaves the second one's open.
  EXPECT_TRUE(await_on(first, first.update([](zazi::App& app) {
    return app.foreground_executor().spawn(closed_then(close_main_db_on_quit(app)));
  })));
  EXPECT_TRUE(a->is_closed());
  EXPECT_FALSE(b->is_closed());
  auto previews = await_on(second, second.update([](zazi::App& app) {
    return xruntime::spawn_io(
        app, app.global<MainDb>().run([](::xdb::Pool& p) { return read_conversation_previews(p); }));
  }));
  EXPECT_TRUE(previews);
}

using MainDbDeathTest = MainDbTest;

TEST_F(MainDbDeathTest, AFailedStartUpIsFatalAndLeavesTheStoreAsItWas) {
  // In this style the child process runs the test again from its start up to the death statement,
  // instead of only forking from a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    // The block releases the connection and the pool before the file is read below.
    auto pool = *::xdb::open_database(path);
    auto c = std::move(*pool->acquire());
    ASSERT_TRUE(migrate(c.get()));
    // Records a migration version that the program does not know, so the next start-up must fail
    // in migrate.
    ASSERT_TRUE(c->execute(
        "INSERT INTO _migrations (version, description, success, checksum, execution_time) VALUES (20, 'x', TRUE, "
        "x'00', 0)"));
  }
  const std::string before = ::xdb::testing::read_file(path);
  EXPECT_DEATH(
      {
        MainDb db{std::filesystem::path(path)};
        block_on(db.pool());
      },
      "main db should be initialized: migration 20 is recorded in the store but unknown to this program");
  EXPECT_EQ(::xdb::testing::read_file(path), before);
}

}  // namespace
}  // namespace tovana_ai_chat::xdb
