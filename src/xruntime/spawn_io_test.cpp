/*
 * Checks spawn_io and the chaining helpers spawn_io_task and spawn_io_after on a TestApp with a
 * real IoRuntime. Runtime futures proceed on worker threads by themselves, while steps on the main
 * thread advance when the test pumps the app with pump_until or run_until_parked. The tests follow
 * a result from worker to main thread and back, and follow cancellation the other way, from a
 * dropped Task to the runtime future. Atomics carry what workers report; plain locals are written
 * by main-thread continuations, or by ones expected not to run.
 */
#include "xruntime/spawn_io.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "xruntime/spawn_io_task.h"
#include "xruntime/test_support.h"
#include "zazi/app/test_app.h"

namespace xruntime {
namespace {

using namespace std::chrono_literals;
using testing::pump_until;

struct Counter {
  int value = 0;
};

}  // namespace
}  // namespace xruntime

// The macro is used at global scope, so the namespaces are closed around it. `xruntime::Counter`
// still names the type, because members of an unnamed namespace are visible in the enclosing one.
XSTD_TYPE_NAME(xruntime::Counter, "xruntime::spawn_io_test::Counter");

namespace xruntime {
namespace {

// The sleep forces a suspension, so the id is that of the thread which resumes the future after
// the timer's wake.
zazi::Future<std::thread::id> runtime_thread() {
  co_await sleep(1ms);
  co_return std::this_thread::get_id();
}

class SpawnIo : public ::testing::Test {
 protected:
  // spawn_io is fatal without the global, so the runtime is installed before each test body.
  SpawnIo() {
    t.update([](zazi::App& app) { init(app); });
  }
  zazi::TestApp t;
};

TEST_F(SpawnIo, ResultIsAppliedToAnEntityOnTheMainThread) {
  auto counter = t.update([](zazi::App& app) { return app.new_entity<Counter>([](auto&) { return Counter{}; }); });
  std::optional<std::thread::id> worker;
  std::optional<std::thread::id> continuation_thread;
  bool done = false;
  t.update([&](zazi::App& app) {
    auto job = spawn_io(app, runtime_thread());
    // The continuation is a coroutine lambda whose captures stay in the closure, not in its own
    // frame. main_step keeps the closure as a parameter while it awaits the result, so the
    // captures remain valid.
    spawn_io_task(app, std::move(job), [&, counter](std::thread::id id, zazi::AsyncApp& cx) -> zazi::Future<void> {
      worker = id;
      continuation_thread = std::this_thread::get_id();
      auto updated = cx.update_entity(counter, [](Counter& c, zazi::Context<Counter>&) { c.value = 41 + 1; });
      EXPECT_TRUE(updated.has_value());
      // Set last, so once the pump sees it the other values are written too.
      done = true;
      co_return;
    }).detach();
  });
  ASSERT_TRUE(pump_until(t, [&] { return done; }));
  EXPECT_NE(*worker, std::this_thread::get_id());
  EXPECT_EQ(*continuation_thread, std::this_thread::get_id());
  EXPECT_EQ(t.read(counter).value, 42);
}

TEST_F(SpawnIo, ContinuationAfterTheAppWasReleasedGetsTheReleasedError) {
  std::atomic<bool> background_finished{false};
  std::optional<std::string> error;
  bool continuation_ran = false;
  t.update([&](zazi::App& app) {
    // The flag goes in as a parameter, which is copied into the coroutine frame. A capture would
    // dangle, since this closure is a temporary gone at the end of the statement.
    auto job = spawn_io(app, [](std::atomic<bool>* finished) -> zazi::Future<int> {
      finished->store(true);
      co_return 5;
    }(&background_finished));
    spawn_io_task(app, std::move(job), [&](int value, zazi::AsyncApp& cx) -> zazi::Future<void> {
      continuation_ran = true;
      EXPECT_EQ(value, 5);
      auto updated = cx.update([](zazi::App&) { return 1; });
      if (!updated) error = updated.error().message();
      co_return;
    }).detach();
  });
  // Let the background work finish, then end the App before the main thread hears of it.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!background_finished.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  // The flag is set before co_return, so the value still has to pass through the completion on the
  // background executor. If the App went first, the stopping runtime could close the job and the
  // continuation would never run.
  std::this_thread::sleep_for(50ms);
  // The main thread has not been pumped since the spawn, so the continuation first runs when the
  // App is already gone. It still gets its value 5, and only cx.update fails.
  t.drop_app();
  t.run_until_parked();
  EXPECT_TRUE(continuation_ran);
  EXPECT_EQ(error, std::optional<std::string>("app was released"));
}

struct DropFlag {
  std::atomic<bool>* dropped;
  explicit DropFlag(std::atomic<bool>* d) : dropped(d) {}
  DropFlag(const DropFlag&) = delete;
  ~DropFlag() { dropped->store(true); }
};

// A full run sets `started`, `finished`, then `dropped` as the frame goes. An abort during the
// sleep leaves `finished` false.
zazi::Future<int> slow(std::atomic<bool>* started, std::atomic<bool>* dropped, std::atomic<bool>* finished,
                       std::chrono::milliseconds d) {
  DropFlag flag(dropped);
  started->store(true);
  co_await sleep(d);
  finished->store(true);
  co_return 3;
}

// Blocks the calling thread without pumping the app, so it suits flags set by runtime workers;
// pump_until is for conditions that may need the main thread to run.
bool wait_for(const std::atomic<bool>& flag, std::chrono::milliseconds limit = 5s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!flag.load()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST_F(SpawnIo, DroppedTaskAbortsTheRuntimeFutureQuietly) {
  std::atomic<bool> started{false}, dropped{false}, finished{false};
  std::optional<zazi::Task<int>> task;
  t.update([&](zazi::App& app) { task.emplace(spawn_io(app, slow(&started, &dropped, &finished, 30s))); });
  t.run_until_parked();
  // Dropped before its body starts, the future would have no DropFlag yet and `dropped` would
  // never be set.
  ASSERT_TRUE(wait_for(started));
  // Drops the completion future, which owns the runtime Task, and so aborts `slow` in its 30 s
  // sleep.
  task.reset();
  ASSERT_TRUE(pump_until(t, [&] { return dropped.load(); }));
  EXPECT_FALSE(finished.load());
}

TEST_F(SpawnIo, DetachedTaskRunsToCompletion) {
  std::atomic<bool> started{false}, dropped{false}, finished{false};
  t.update([&](zazi::App& app) { spawn_io(app, slow(&started, &dropped, &finished, 20ms)).detach(); });
  // Waiting for both flags shows that the frame was also destroyed after its normal end.
  ASSERT_TRUE(pump_until(t, [&] { return finished.load() && dropped.load(); }));
}

TEST_F(SpawnIo, DetachedTaskStillWaitingWhenTheAppGoesIsDroppedWithTheRuntime) {
  // A writer that waits for more work when the App goes: the runtime closes it unfinished, and
  // the completion on the background executor must not take that for an awaited cancelled task.
  std::atomic<bool> started{false}, dropped{false}, finished{false};
  t.update([&](zazi::App& app) { spawn_io(app, slow(&started, &dropped, &finished, 30s)).detach(); });
  t.run_until_parked();
  ASSERT_TRUE(wait_for(started));
  t.drop_app();
  t.run_until_parked();
  // The limit of 5 s is well below the 30 s sleep, so only the stop of the runtime can set the
  // flag in time.
  EXPECT_TRUE(wait_for(dropped));
  EXPECT_FALSE(finished.load());
}

TEST_F(SpawnIo, ContinuationOfAnAlreadyFinishedTaskRunsOnTheNextTurn) {
  int seen = 0;
  t.update([&](zazi::App& app) {
    // A ready Task needs no worker, so the only delay left is the scheduling of the continuation
    // itself.
    spawn_io_task(app, zazi::Task<int>::ready(9), [&](int v, zazi::AsyncApp&) -> zazi::Future<void> {
      seen = v;
      co_return;
    }).detach();
    EXPECT_EQ(seen, 0);  // nothing runs inside the call
  });
  t.run_until_parked();
  EXPECT_EQ(seen, 9);
}

TEST_F(SpawnIo, ChainRunsEachStepOnItsThread) {
  std::thread::id main = std::this_thread::get_id();
  std::optional<std::string> result;
  t.update([&](zazi::App& app) {
    // The value goes 20 on a worker, 20 + 1 = 21 on the main thread, 21 * 2 = 42 on a worker, and
    // returns to the main thread as the string "42".
    auto first = spawn_io(app, []() -> zazi::Future<int> { co_return 20; }());
    auto checked = spawn_io_task(app, std::move(first), [main](int n, zazi::AsyncApp&) -> zazi::Future<int> {
      EXPECT_EQ(std::this_thread::get_id(), main);
      co_return n + 1;
    });
    auto created = spawn_io_after(app, std::move(checked), [main](int n) -> zazi::Future<std::string> {
      EXPECT_NE(std::this_thread::get_id(), main);
      co_return std::to_string(n * 2);
    });
    spawn_io_task(app, std::move(created), [&](std::string s, zazi::AsyncApp&) -> zazi::Future<void> {
      result = s;
      co_return;
    }).detach();
  });
  ASSERT_TRUE(pump_until(t, [&] { return result.has_value(); }));
  EXPECT_EQ(*result, "42");
}

TEST_F(SpawnIo, DroppingTheLastTaskOfAChainCancelsBackToTheFirstStep) {
  std::atomic<bool> started{false}, dropped{false}, finished{false};
  bool any_continuation = false;
  std::optional<zazi::Task<void>> last;
  t.update([&](zazi::App& app) {
    // The first step sleeps 30 s, so none of the later steps has an input yet when the chain is
    // dropped.
    auto first = spawn_io(app, slow(&started, &dropped, &finished, 30s));
    auto second = spawn_io_task(app, std::move(first), [&](int n, zazi::AsyncApp&) -> zazi::Future<int> {
      any_continuation = true;
      co_return n;
    });
    auto third = spawn_io_after(app, std::move(second), [&](int) -> zazi::Future<void> {
      any_continuation = true;
      co_return;
    });
    last.emplace(spawn_io_task(app, std::move(third), [&](zazi::AsyncApp&) -> zazi::Future<void> {
      any_continuation = true;
      co_return;
    }));
  });
  t.run_until_parked();
  ASSERT_TRUE(pump_until(t, [&] { return started.load(); }));
  // `last` owns `third`, which owns `second`, which owns `first`, so one reset releases the whole
  // chain.
  last.reset();
  ASSERT_TRUE(pump_until(t, [&] { return dropped.load(); }));
  // One more pump gives any continuation that was still queued the chance to run and fail the
  // check below.
  t.run_until_parked();
  EXPECT_FALSE(finished.load());
  EXPECT_FALSE(any_continuation);
}

// A plain TEST, because the SpawnIo fixture would install the runtime.
TEST(SpawnIoDeath, WithoutAnInstalledRuntimeIsFatal) {
  // The threadsafe style runs the test binary anew for the child instead of continuing from a bare
  // fork, which matters in a process that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        zazi::TestApp t;
        t.update([](zazi::App& app) { spawn_io(app, []() -> zazi::Future<int> { co_return 1; }()).detach(); });
      },
      "no global of type xruntime::io_runtime::IoRuntime exists");
}

}  // namespace
}  // namespace xruntime
