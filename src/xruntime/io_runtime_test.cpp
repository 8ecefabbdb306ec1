/*
 * Drives IoRuntime with real worker, timer and blocking threads and the real clock, so the checks
 * are about thread ids, thread counts and elapsed time. A test gets its runtime from
 * IoRuntime::create, or from init inside a TestApp, and takes results on its own thread with
 * block_on. Where no Task is left to await, it polls an atomic or a live-thread count up to a
 * deadline, so a missing event ends in a failed expectation. The small coroutines and flag types
 * between the tests serve as probes: they report which thread ran them and whether their frame was
 * destroyed.
 */
#include "xruntime/io_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "xruntime/test_support.h"
#include "zazi/app/test_app.h"

namespace xruntime {
namespace {

using namespace std::chrono_literals;
using testing::block_on;

TEST(IoRuntime, InitInstallsFiveWorkersWhateverTheProcessorCount) {
  zazi::TestApp t;
  t.update([](zazi::App& app) { init(app); });
  t.update([](zazi::App& app) {
    const IoRuntime& runtime = app.global<IoRuntime>();
    EXPECT_EQ(runtime.worker_count(), 5u);
    // Polled because a worker may not be counted as live yet when init returns.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (runtime.live_worker_threads() < 5 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(runtime.live_worker_threads(), 5u);
  });
}

TEST(IoRuntime, ZeroWorkersStillRunsOne) {
  IoRuntime runtime = IoRuntime::create(0);
  // The count reports the raised number, and the spawned future shows that this one worker really
  // polls.
  EXPECT_EQ(runtime.worker_count(), 1u);
  EXPECT_EQ(block_on(zazi::into_future(runtime.spawn([]() -> zazi::Future<int> { co_return 7; }()))), 7);
}

TEST(IoRuntime, SecondInitReplacesAndStopsTheFirst) {
  zazi::TestApp t;
  t.update([](zazi::App& app) { init(app); });
  // Holding the Scheduler keeps it readable after its runtime is replaced. It also keeps its
  // address from being reused, which the inequality at the end relies on.
  std::shared_ptr<Scheduler> first = t.update([](zazi::App& app) { return app.global<IoRuntime>().scheduler(); });
  t.update([](zazi::App& app) { init(app); });
  // Checked without polling: replacing the global joins the old threads before init returns.
  EXPECT_EQ(live_worker_threads(*first), 0u);
  std::shared_ptr<Scheduler> second = t.update([](zazi::App& app) { return app.global<IoRuntime>().scheduler(); });
  EXPECT_NE(first, second);
}

// Never suspends, so the id is that of the thread that runs the body.
zazi::Future<std::thread::id> worker_thread_id() { co_return std::this_thread::get_id(); }

TEST(IoRuntime, SpawnedFuturesRunOnWorkerThreads) {
  IoRuntime runtime = IoRuntime::create(3);
  std::thread::id id = block_on(zazi::into_future(runtime.spawn(worker_thread_id())));
  EXPECT_NE(id, std::this_thread::get_id());
}

// The clock is read inside the body, so time spent queued before it starts is not counted. The
// delay between the timer's wake and the next poll is, so the result may exceed `d` but must not
// fall below it.
zazi::Future<std::chrono::steady_clock::duration> timed_sleep(std::chrono::milliseconds d) {
  auto start = std::chrono::steady_clock::now();
  co_await sleep(d);
  co_return std::chrono::steady_clock::now() - start;
}

TEST(IoRuntime, SleepCompletesAfterItsDuration) {
  IoRuntime runtime = IoRuntime::create(2);
  auto elapsed = block_on(zazi::into_future(runtime.spawn(timed_sleep(50ms))));
  EXPECT_GE(elapsed, 50ms);
  EXPECT_LT(elapsed, 5s);
  // Outside any runtime the process-wide timer serves.
  EXPECT_GE(block_on(timed_sleep(20ms)), 20ms);
}

TEST(IoRuntime, ManySleepersWakeInDeadlineOrderWithoutHoldingWorkers) {
  // 40 sleeping futures on 2 workers: sleeping must not occupy a worker.
  IoRuntime runtime = IoRuntime::create(2);
  std::vector<zazi::Task<std::chrono::steady_clock::duration>> tasks;
  for (int i = 0; i < 40; ++i) tasks.push_back(runtime.spawn(timed_sleep(100ms)));
  auto start = std::chrono::steady_clock::now();
  for (auto& task : tasks) EXPECT_GE(block_on(zazi::into_future(std::move(task))), 100ms);
  // If a sleep held its worker, 40 sleeps of 100 ms on 2 workers would take 40 / 2 * 100 ms, about
  // 2 s. Sleeping side by side they take little more than 100 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(IoRuntime, BlockingJobsRunOffTheWorkersAndReturnTheirResult) {
  IoRuntime runtime = IoRuntime::create(1);
  std::atomic<bool> release{false};
  // One long blocking job must not stop the single worker from serving other futures.
  auto stuck = runtime.spawn(blocking([&] {
    while (!release.load()) std::this_thread::sleep_for(1ms);
    return 1;
  }));
  // Needs both a free worker and a second blocking thread, as `stuck` keeps the first one until
  // `release` is set.
  auto quick = runtime.spawn(blocking([] { return std::string("done"); }));
  EXPECT_EQ(block_on(zazi::into_future(std::move(quick))), "done");
  EXPECT_EQ(block_on(zazi::into_future(runtime.spawn(worker_thread_id()))) == std::this_thread::get_id(), false);
  // Must come before awaiting `stuck`, which would otherwise never finish. Awaiting it also keeps
  // `release` alive for as long as the job reads it by reference.
  release = true;
  EXPECT_EQ(block_on(zazi::into_future(std::move(stuck))), 1);
}

zazi::Future<bool> blocking_runs_elsewhere() {
  // Taken before the co_await, while still on the polling thread.
  std::thread::id worker = std::this_thread::get_id();
  std::thread::id job = co_await blocking([] { return std::this_thread::get_id(); });
  co_return job != worker;
}

TEST(IoRuntime, BlockingHelperLeavesTheWorkerOnARuntimeAndRunsInPlaceElsewhere) {
  IoRuntime runtime = IoRuntime::create(1);
  EXPECT_TRUE(block_on(zazi::into_future(runtime.spawn(blocking_runs_elsewhere()))));
  // With no current scheduler the job runs in place, both ids are equal and the result is false.
  EXPECT_FALSE(block_on(blocking_runs_elsewhere()));
}

// A burst of blocking work starts a thread per job waiting at once; idle for the keep-alive they end,
// and later work starts threads again.
TEST(IoRuntime, IdleBlockingThreadsEndAfterTheKeepAlive) {
  // A 50 ms keep-alive replaces the 2 s default to keep the wait for idle threads short.
  IoRuntime runtime = IoRuntime::create(1, 50ms);
  std::atomic<int> running{0};
  std::atomic<bool> release{false};
  std::vector<zazi::Task<int>> jobs;
  for (int i = 0; i < 6; ++i) {
    // Each job holds its thread until `release`, so no thread can serve two of them and six jobs
    // need six threads.
    jobs.push_back(runtime.spawn(blocking([&] {
      running.fetch_add(1);
      while (!release.load()) std::this_thread::sleep_for(1ms);
      return 1;
    })));
  }
  // One deadline covers both the start of the jobs and the end of their threads.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (running.load() < 6 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(runtime.live_blocking_threads(), 6u);
  release = true;
  for (auto& job : jobs) EXPECT_EQ(block_on(zazi::into_future(std::move(job))), 1);
  while (runtime.live_blocking_threads() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(runtime.live_blocking_threads(), 0u);
  EXPECT_EQ(block_on(zazi::into_future(runtime.spawn(blocking([] { return 7; })))), 7);
  // Read right after the job, within the keep-alive, so the newly started thread still counts.
  EXPECT_EQ(runtime.live_blocking_threads(), 1u);
}

struct BlockingCounts {
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::atomic<bool> release{false};
};

// The job captures the pointer by value and so refers to nothing in this coroutine's frame, which
// is destroyed while the job still runs.
zazi::Future<void> count_in_blocking_job(BlockingCounts* counts) {
  co_await blocking([counts] {
    counts->started.fetch_add(1);
    while (!counts->release.load()) std::this_thread::sleep_for(1ms);
    counts->finished.fetch_add(1);
  });
}

TEST(IoRuntime, ABlockingJobRunsToItsEndWhenItsFutureIsDropped) {
  IoRuntime runtime = IoRuntime::create(1);
  BlockingCounts counts;
  {
    std::vector<zazi::Task<void>> tasks;
    for (int i = 0; i < 10; ++i) tasks.push_back(runtime.spawn(count_in_blocking_job(&counts)));
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (counts.started.load() < 10 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    // All ten jobs must be running before the scope ends, since the test is about dropping futures
    // whose jobs are already under way.
    EXPECT_EQ(counts.started.load(), 10);
  }
  // Set only after the Tasks are gone, so every job reaches its end with nobody awaiting it.
  counts.release = true;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (counts.finished.load() < 10 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(counts.finished.load(), 10);
}

// Lives as a local in a coroutine, so its destructor reports the end of the frame, by completion
// or by abort. Copying is deleted so that a second object cannot report early.
struct DropFlag {
  std::atomic<bool>* dropped;
  explicit DropFlag(std::atomic<bool>* d) : dropped(d) {}
  DropFlag(const DropFlag&) = delete;
  ~DropFlag() { dropped->store(true); }
};

// `dropped` without `finished` means the frame was destroyed while suspended in the sleep.
zazi::Future<int> sleeps_long(std::atomic<bool>* dropped, std::atomic<bool>* finished) {
  DropFlag flag(dropped);
  co_await sleep(30s);
  finished->store(true);
  co_return 1;
}

TEST(IoRuntime, DroppingTheTaskAbortsTheFuture) {
  IoRuntime runtime = IoRuntime::create(2);
  std::atomic<bool> dropped{false};
  std::atomic<bool> finished{false};
  {
    auto task = runtime.spawn(sleeps_long(&dropped, &finished));
    // Gives the future time to reach its sleep. The 30 s sleep far outlasts the 5 s deadline
    // below, so `dropped` cannot come from a normal finish.
    std::this_thread::sleep_for(20ms);
  }
  // The abort destroys the future on a worker, not in the Task's destructor, so the flag is
  // awaited.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!dropped.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(dropped.load());
  EXPECT_FALSE(finished.load());
}

TEST(IoRuntime, StoppingDropsQueuedAndSleepingWork) {
  std::atomic<bool> dropped{false};
  std::atomic<bool> finished{false};
  {
    IoRuntime runtime = IoRuntime::create(1);
    // Detached, so no Task is left to abort the future and only the runtime's stop can end it.
    runtime.spawn(sleeps_long(&dropped, &finished)).detach();
    std::this_thread::sleep_for(20ms);
  }
  // The sleeping future's waker went with the timer thread; the cell was closed and destroyed.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!dropped.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(dropped.load());
  EXPECT_FALSE(finished.load());
}

}  // namespace
}  // namespace xruntime
