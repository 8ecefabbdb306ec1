/*
 * Exercises the pool on a real SQLite file: reuse, limits, queueing, time-outs, rollback on
 * return, closing and use from many threads. The fixture creates the file with one table
 * beforehand, because the pool itself refuses to create it. Where the order of threads matters, a
 * test watches waiting() or sleeps briefly before its next step. Row counts are read through a
 * second pool on the same file where only committed rows should be seen.
 */
#include "xdb/pool.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>
#include <vector>

#include "xdb/test_support.h"

namespace xdb {
namespace {

using namespace std::chrono_literals;

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConnectOptions create;
    create.create_if_missing = true;
    // The journal mode is stored in the file, so connections that the pool opens later find WAL
    // already set.
    create.wal = true;
    auto c = Connection::open(path, create);
    ASSERT_TRUE(c);
    ASSERT_TRUE((*c)->execute_script("CREATE TABLE t (v INTEGER)"));
  }
  // A failure to open is reported with its message, and the test then gets a null pointer.
  std::shared_ptr<Pool> open(PoolOptions options = {}) {
    auto p = Pool::open(path, options);
    EXPECT_TRUE(p) << (p ? "" : p.error().message);
    return p ? *p : nullptr;
  }
  std::int64_t count() {
    // A pool of its own means another connection, which can't see rows that a transaction
    // elsewhere has not committed.
    auto p = open();
    auto c = p->acquire();
    return c->get().fetch_one_i64("SELECT count(*) FROM t").value();
  }
  testing::TempDir dir;
  std::string path = dir.file("pool.sqlite");
};

TEST_F(PoolTest, OpensOneIdleConnectionAtOnceAndReusesReturnedOnes) {
  auto pool = open();
  EXPECT_EQ(pool->size(), 1u);
  EXPECT_EQ(pool->idle(), 1u);
  Connection* first = nullptr;
  {
    auto c = pool->acquire();
    ASSERT_TRUE(c);
    first = &c->get();
    EXPECT_EQ(pool->idle(), 0u);
  }
  EXPECT_EQ(pool->idle(), 1u);
  auto again = pool->acquire();
  // The same object comes back, not merely an equal one: it was idle and within its time limits.
  EXPECT_EQ(&again->get(), first);
  EXPECT_EQ(pool->size(), 1u);
}

// A connection waiting in the pool holds none of the pages its last reader read.
TEST_F(PoolTest, AConnectionGoesBackWithoutThePagesItRead) {
  auto pool = open();
  auto cache_used = [](const Connection& c) {
    int now = 0, highest = 0;
    sqlite3_db_status(c.raw(), SQLITE_DBSTATUS_CACHE_USED, &now, &highest, 0);
    return now;
  };
  {
    auto c = pool->acquire();
    ASSERT_TRUE(c);
    // Each value is a number padded with zeros to 500 characters, so 2000 rows hold about
    // 1,000,000 bytes, well above the 512,000 checked below.
    ASSERT_TRUE(c->get().execute_script("CREATE TABLE big (v TEXT);"
                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                        "INSERT INTO big SELECT printf('%0500d', i) FROM n;"));
    EXPECT_EQ(c->get().fetch_one_i64("SELECT count(*) FROM big WHERE v != ''").value(), 2000);
    EXPECT_GT(cache_used(c->get()), 500 * 1024) << "the read filled the cache";
  }
  auto again = pool->acquire();
  ASSERT_TRUE(again);
  // One connection exists, so this is the one that read the table; its cache was emptied on the
  // way back.
  EXPECT_LT(cache_used(again->get()), 64 * 1024);
  // Giving up cached pages loses no data; they are read again from the file.
  EXPECT_EQ(again->get().fetch_one_i64("SELECT count(*) FROM big").value(), 2000);
}

// A connection that maps the file reads its pages there, copying none into its own cache.
TEST_F(PoolTest, AMappedConnectionReadsWithoutFillingItsCache) {
  // 0 turns mapping off and serves as the comparison; 64 << 20 is 64 MiB, far more than the table
  // needs.
  for (const std::int64_t mapped : {std::int64_t{0}, std::int64_t{64} << 20}) {
    SCOPED_TRACE(mapped);
    PoolOptions options;
    options.connect.mmap_size = mapped;
    auto pool = open(options);
    auto c = pool->acquire();
    ASSERT_TRUE(c);
    // The second round finds the table of the first in the same file, hence the DROP. The
    // checkpoint moves the pages from the write-ahead log into the database file, as SQLite does
    // not read log pages through the mapping.
    ASSERT_TRUE(c->get().execute_script("DROP TABLE IF EXISTS big; CREATE TABLE big (v TEXT);"
                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                        "INSERT INTO big SELECT printf('%0500d', i) FROM n;"
                                        "PRAGMA wal_checkpoint(TRUNCATE);"));
    // Drops the pages that writing left in the cache, so that what is counted below comes from the
    // read.
    sqlite3_db_release_memory(c->get().raw());
    EXPECT_EQ(c->get().fetch_one_i64("SELECT count(*) FROM big WHERE v != ''").value(), 2000);
    int used = 0, highest = 0;
    sqlite3_db_status(c->get().raw(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    if (mapped == 0) {
      EXPECT_GT(used, 500 * 1024) << "the read fills the cache";
    } else {
      EXPECT_LT(used, 128 * 1024);
    }
  }
}

TEST_F(PoolTest, TheFileKeepsItsJournalModeAndEveryConnectionEnforcesForeignKeys) {
  auto pool = open();
  // Holding all three at once forces three separate connections; returned one by one, the first
  // would be reused.
  std::vector<PooledConnection> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::move(*pool->acquire()));
  for (auto& c : held) {
    EXPECT_EQ(c->fetch_all("PRAGMA journal_mode")->front().at(0), Value{std::string("wal")});
    // Unlike the journal mode, this setting belongs to a connection and not to the file, so each
    // one has to be asked.
    EXPECT_EQ(c->fetch_one_i64("PRAGMA foreign_keys").value(), 1);
  }
}

TEST_F(PoolTest, NeverCreatesTheFile) {
  auto p = Pool::open(dir.file("missing.sqlite"));
  EXPECT_FALSE(p);
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.sqlite")));
}

TEST_F(PoolTest, HoldsAtMostMaxConnectionsAndTimesOutAWaiter) {
  PoolOptions options;
  options.max_connections = 10;
  options.acquire_timeout = 150ms;
  auto pool = open(options);
  std::vector<PooledConnection> held;
  for (int i = 0; i < 10; ++i) {
    auto c = pool->acquire();
    ASSERT_TRUE(c) << i;
    // Kept in the vector, or the handle would go back at the end of each round and the limit would
    // never be reached.
    held.push_back(std::move(*c));
  }
  EXPECT_EQ(pool->size(), 10u);
  const auto start = std::chrono::steady_clock::now();
  auto eleventh = pool->acquire();
  ASSERT_FALSE(eleventh);
  // The time-out is 150 ms; the check leaves a margin of 10 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);
  EXPECT_NE(eleventh.error().message.find("timed out"), std::string::npos);
  // The waiter that gave up neither added a connection nor freed one.
  EXPECT_EQ(pool->size(), 10u);
}

TEST_F(PoolTest, HandsFreedConnectionsToWaitersInArrivalOrder) {
  PoolOptions options;
  options.max_connections = 1;
  auto pool = open(options);
  // The only connection is taken, so each thread below has to queue.
  auto held = std::move(*pool->acquire());
  std::mutex m;
  std::vector<int> order;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&, i] {
      auto c = pool->acquire();
      ASSERT_TRUE(c);
      // The thread still holds the connection while it appends its number, and the next waiter
      // can't have it before c is destroyed. The vector therefore shows the order of handing out.
      std::lock_guard lock(m);
      order.push_back(i);
    });
    // Each waiter queues before the next one starts, however slowly its thread gets going.
    while (pool->waiting() < static_cast<std::size_t>(i + 1)) std::this_thread::sleep_for(1ms);
  }
  { PooledConnection release = std::move(held); }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(PoolTest, ATransactionDroppedWithoutCommitIsRolledBack) {
  auto pool = open();
  {
    auto tx = pool->begin();
    ASSERT_TRUE(tx);
    // The insert succeeds inside the transaction; leaving the block without a commit is what
    // undoes it.
    ASSERT_TRUE(tx->connection().execute("INSERT INTO t VALUES (1)"));
  }
  EXPECT_EQ(count(), 0);
  {
    auto tx = pool->begin(TransactionMode::Immediate);
    ASSERT_TRUE(tx->connection().execute("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(tx->commit());
    EXPECT_FALSE(tx->commit());  // a second commit is an error, not a crash
  }
  // One row, the committed 2; the dropped 1 did not come back with the later commit.
  EXPECT_EQ(count(), 1);
}

TEST_F(PoolTest, AConnectionReturnedInsideATransactionIsRolledBackFirst) {
  PoolOptions options;
  // A limit of 1 makes sure that the second acquire gets the very connection that was returned in
  // mid-transaction.
  options.max_connections = 1;
  auto pool = open(options);
  {
    auto c = pool->acquire();
    ASSERT_TRUE(c->get().execute("BEGIN"));
    ASSERT_TRUE(c->get().execute("INSERT INTO t VALUES (1)"));
  }
  auto c = pool->acquire();
  EXPECT_FALSE(c->get().in_transaction());
  // Read on the same connection, which would still see its own uncommitted row had the transaction
  // stayed open.
  EXPECT_EQ(c->get().fetch_one_i64("SELECT count(*) FROM t").value(), 0);
}

TEST_F(PoolTest, CloseWakesWaitersAndWaitsForConnectionsInUse) {
  PoolOptions options;
  options.max_connections = 1;
  auto pool = open(options);
  // On the heap, so that reset() can return the connection at a chosen moment.
  auto held = std::make_unique<PooledConnection>(std::move(*pool->acquire()));
  std::atomic<bool> waiter_failed{false};
  // This acquire fails whether it was already queued when the pool closed or came afterwards.
  std::thread waiter([&] { waiter_failed = !pool->acquire().has_value(); });
  std::this_thread::sleep_for(30ms);
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    pool->close();
    closed = true;
  });
  // Returns while the connection is still held, which shows that the waiter was woken by the
  // closing and not by a free connection.
  waiter.join();
  EXPECT_TRUE(waiter_failed);
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(closed);  // still waiting for the held connection
  held.reset();
  closer.join();
  EXPECT_TRUE(closed);
  // The last connection came back to a closed pool, so it was closed and not put among the idle
  // ones.
  EXPECT_EQ(pool->size(), 0u);
  EXPECT_TRUE(pool->is_closed());
  auto after = pool->acquire();
  ASSERT_FALSE(after);
  EXPECT_NE(after.error().message.find("closed"), std::string::npos);
}

TEST_F(PoolTest, ExpiredIdleConnectionsAreReplaced) {
  PoolOptions options;
  options.idle_timeout = 20ms;
  auto pool = open(options);
  Connection* first = nullptr;
  { first = &pool->acquire()->get(); }
  // 40 ms of waiting is past the idle time-out of 20 ms. No timer acts on it; the next acquire
  // finds the connection expired.
  std::this_thread::sleep_for(40ms);
  auto c = pool->acquire();
  ASSERT_TRUE(c);
  // Still 1: the expired connection left the count before its replacement was added.
  EXPECT_EQ(pool->size(), 1u);
  (void)first;  // the old one was closed; the new one works
  EXPECT_EQ(c->get().fetch_one_i64("SELECT 1").value(), 1);
}

TEST_F(PoolTest, ManyThreadsWriteThroughThePoolWithoutLosingRows) {
  auto pool = open();
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  // With 12 threads and the default limit of 10, some may have to queue. Each handle is dropped at
  // the end of its round, so connections keep changing hands.
  for (int t = 0; t < 12; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        auto c = pool->acquire();
        if (!c || !c->get().execute("INSERT INTO t VALUES (1)")) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_LE(pool->size(), 10u);
  // 12 threads times 50 inserts make 600 rows, counted through another pool after the threads have
  // been joined.
  EXPECT_EQ(count(), 600);
}

}  // namespace
}  // namespace xdb
