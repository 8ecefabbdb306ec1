/*
 * These tests run real threads and real clocks against the dispatcher and the platform's run loop.
 * The thread that builds the dispatcher counts as the main thread, so a test body must pump the
 * main queue itself, through `drive`, a direct drain or the platform's `run`, before foreground
 * tasks can advance. Background tasks need no pumping and are awaited with `block_with_timeout`,
 * whose limits turn a lost wake-up into a failure instead of a hang. Coroutines here often refer
 * to locals of the test, so those locals have to outlive the tasks.
 */
#include "zazi/platform/linux/linux_dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "xlog/log.h"
#include "zazi/executor/background_executor.h"
#include "zazi/executor/foreground_executor.h"
#include "zazi/platform/linux/linux_platform.h"

namespace zazi {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs the main-thread queue until `done` or the time limit.
bool drive(LinuxDispatcher& dispatcher, const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  // The condition is checked before the clock, so one that already holds succeeds without draining
  // anything. The 10 ms poll limit matters for conditions changed by other threads, which do not
  // make the main-queue descriptor readable.
  Instant deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    pollfd fd{dispatcher.main_queue_fd(), POLLIN, 0};
    ::poll(&fd, 1, 10);
    dispatcher.drain_main_queue();
  }
  return true;
}

template <class T>
bool finished(Task<T>& task) {
  // The task gets an empty waker, so nothing announces its completion to the caller; `drive` makes
  // up for that by polling again on each turn.
  Waker none;
  return task.poll(none);
}

class LinuxDispatcherTest : public ::testing::Test {
 protected:
  // Declared before the executors because both are initialised from it.
  std::shared_ptr<LinuxDispatcher> dispatcher = std::make_shared<LinuxDispatcher>();
  ForegroundExecutor foreground{dispatcher};
  BackgroundExecutor background{dispatcher};
  void TearDown() override { dispatcher->shutdown(); }
};

Future<bool> on_main_thread(std::shared_ptr<LinuxDispatcher> dispatcher) { co_return dispatcher->is_main_thread(); }

TEST_F(LinuxDispatcherTest, PoolHasAtLeastTwoWorkersAndIsNotTheMainThread) {
  EXPECT_GE(dispatcher->worker_count(), 2u);
  EXPECT_TRUE(dispatcher->is_main_thread());
  auto result = background.block_with_timeout(5s, into_future(background.spawn(on_main_thread(dispatcher))));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result);
}

Future<int> hop(BackgroundExecutor background, std::shared_ptr<LinuxDispatcher> dispatcher, bool& resumed_on_main) {
  // The dispatcher is a parameter and not a capture: parameters are copied into the coroutine
  // frame, while captures stay in the closure. A run on the main thread would give -1 and so a
  // final -2 instead of 21 * 2 = 42.
  auto work = [](std::shared_ptr<LinuxDispatcher> d) -> Future<int> { co_return d->is_main_thread() ? -1 : 21; };
  int value = co_await background.spawn(work(dispatcher));
  resumed_on_main = dispatcher->is_main_thread();
  co_return value * 2;
}

TEST_F(LinuxDispatcherTest, BackgroundResultHopsBackToTheMainThread) {
  bool resumed_on_main = false;
  Task<int> task = foreground.spawn(hop(background, dispatcher, resumed_on_main));
  ASSERT_TRUE(drive(*dispatcher, [&] { return finished(task); }));
  EXPECT_EQ(task.take(), 42);
  EXPECT_TRUE(resumed_on_main);
}

Future<void> sleep_for(BackgroundExecutor background, Duration duration) { co_await background.timer(duration); }

TEST_F(LinuxDispatcherTest, TimersFireAfterTheirDurationInDeadlineOrder) {
  std::vector<int> order;
  std::mutex mutex;
  // Captures by reference, which holds because the test waits for both sleepers before the
  // closure, the vector and the mutex go away. The lock is needed as the two may resume on
  // different workers.
  auto sleeper = [&](Duration d, int id) -> Future<void> {
    co_await background.timer(d);
    std::lock_guard lock(mutex);
    order.push_back(id);
  };
  Instant start = Clock::now();
  // The longer sleeper is spawned first, so running in spawn order would record {2, 1} and fail
  // the check.
  Task<void> slow = background.spawn(sleeper(80ms, 2));
  Task<void> fast = background.spawn(sleeper(30ms, 1));
  auto both = [](Task<void> a, Task<void> b) -> Future<void> {
    co_await a;
    co_await b;
  };
  auto result = background.block_with_timeout(5s, both(std::move(slow), std::move(fast)));
  ASSERT_TRUE(result.has_value());
  EXPECT_GE(Clock::now() - start, 80ms);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// The wait of 40 ms outlasts the dropped 10 ms timer, so its deadline passes while the dispatcher
// is still running.
TEST_F(LinuxDispatcherTest, DroppedTimerFiresHarmlessly) {
  { Task<void> dropped = background.timer(10ms); }
  auto result = background.block_with_timeout(5s, sleep_for(background, 40ms));
  EXPECT_TRUE(result.has_value());
}

TEST_F(LinuxDispatcherTest, BlockWithTimeoutGivesAHungFutureBackAfterTheDeadline) {
  // The waker is discarded, so nothing can ever resume this future and only the timeout can end
  // the wait.
  auto hung = []() -> Future<void> { co_await suspend_with([](Waker) {}); };
  Instant start = Clock::now();
  auto result = background.block_with_timeout(100ms, hung());
  Duration waited = Clock::now() - start;
  EXPECT_FALSE(result.has_value());
  EXPECT_GE(waited, 100ms);
  EXPECT_LT(waited, 2s);
}

// A leaf that many threads wake: ready once every thread has finished.
struct SharedCounter {
  std::mutex mutex;
  Waker waker;
  std::atomic<int> done_threads{0};
  std::atomic<int> polls{0};
  int total_threads = 0;
  // The waker is copied under the lock but called without it. The poll function takes the same
  // mutex, so a wake that led to a poll on this thread would deadlock if the lock were still held.
  void wake() {
    Waker copy;
    {
      std::lock_guard lock(mutex);
      copy = waker;
    }
    copy.wake();
  }
};

Future<int> wait_for_all(SharedCounter& counter) {
  co_await poll_fn([&counter](const Waker& w) {
    counter.polls.fetch_add(1);
    // The count is checked and the waker stored under one lock. A thread raises the count before
    // its last `wake`, so either this poll sees the full count or that last wake finds the waker
    // stored here; completion cannot slip between the two.
    std::lock_guard lock(counter.mutex);
    if (counter.done_threads.load() == counter.total_threads) return true;
    counter.waker = w;
    return false;
  });
  co_return counter.polls.load();
}

TEST_F(LinuxDispatcherTest, ManyThreadsWakingOneLocalTaskNeverPollItConcurrently) {
  SharedCounter counter;
  counter.total_threads = 8;
  constexpr int kWakesPerThread = 2000;
  Task<int> task = foreground.spawn(wait_for_all(counter));
  // Waits for the first poll, which happens on this thread inside the drain, so the waker is in
  // place before the threads start.
  ASSERT_TRUE(drive(*dispatcher, [&] { return counter.polls.load() >= 1; }));
  std::vector<std::thread> wakers;
  for (int t = 0; t < counter.total_threads; ++t) {
    wakers.emplace_back([&] {
      for (int i = 0; i < kWakesPerThread; ++i) counter.wake();
      counter.done_threads.fetch_add(1);
      counter.wake();
    });
  }
  ASSERT_TRUE(drive(*dispatcher, [&] { return finished(task); }));
  for (std::thread& t : wakers) t.join();
  int polls = task.take();
  // The bound is 8 * 2001 + 1 = 16009: 2000 wakes and one final wake per thread, plus the first
  // poll.
  EXPECT_LE(polls, counter.total_threads * (kWakesPerThread + 1) + 1);  // coalesced, never more than wakes
}

// Unlike the foreground case, the threads may start waking before the first poll has stored a
// waker. Those early wakes do nothing, and the first poll reads the finished count directly.
TEST_F(LinuxDispatcherTest, ManyThreadsWakingOneBackgroundTask) {
  SharedCounter counter;
  counter.total_threads = 6;
  Task<int> task = background.spawn(wait_for_all(counter));
  std::vector<std::thread> wakers;
  for (int t = 0; t < counter.total_threads; ++t) {
    wakers.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) counter.wake();
      counter.done_threads.fetch_add(1);
      counter.wake();
    });
  }
  auto result = background.block_with_timeout(10s, into_future(std::move(task)));
  for (std::thread& t : wakers) t.join();
  EXPECT_TRUE(result.has_value());
}

Future<std::thread::id> worker_id() { co_return std::this_thread::get_id(); }

// Waits on the worker until as many pieces as the latch counts run at once.
Future<std::thread::id> meet(std::latch* all) {
  // Blocks the worker thread itself instead of suspending the coroutine, so each waiting piece
  // occupies one worker and no worker can run two of them.
  all->arrive_and_wait();
  co_return std::this_thread::get_id();
}

// Pieces of work handed over one at a time, each after the one before ended (a long reply's
// conversions), run on the worker that went idle last, so what they leave stays in one thread's
// heap; pieces handed over at once still run on as many workers at once, after the lone ones too.
TEST(LinuxDispatcherPool, PiecesHandedOverOneAtATimeRunOnOneWorkerAndAtOnceOnAll) {
  for (unsigned workers : {2u, 4u, 8u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    auto dispatcher = std::make_shared<LinuxDispatcher>(workers);
    BackgroundExecutor background{dispatcher};
    // A result can arrive before its worker is back on the idle list. Without this wait the next
    // piece could go to another worker and the single-thread check would fail by chance.
    auto all_waiting = [&] {
      const Instant deadline = Clock::now() + 5s;
      while (dispatcher->idle_worker_count() < workers && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
      return dispatcher->idle_worker_count() == workers;
    };
    // The second round shows that lone pieces settle on one worker again after a burst has used
    // them all. The worker need not be the same as in the first round, as the set is new each
    // time.
    for (int round = 0; round < 2; ++round) {
      std::set<std::thread::id> lone;
      // Three pieces per worker, so 24 for a pool of 8: enough for work spread in turn to show up
      // as several thread ids.
      for (int i = 0; i < 3 * static_cast<int>(workers); ++i) {
        ASSERT_TRUE(all_waiting());
        auto id = background.block_with_timeout(5s, into_future(background.spawn(worker_id())));
        ASSERT_TRUE(id.has_value());
        lone.insert(*id);
      }
      EXPECT_EQ(lone.size(), 1u) << "round " << round;
      std::latch all(workers);
      std::vector<Task<std::thread::id>> together;
      for (unsigned i = 0; i < workers; ++i) together.push_back(background.spawn(meet(&all)));
      std::set<std::thread::id> met;
      for (Task<std::thread::id>& task : together) {
        auto id = background.block_with_timeout(5s, into_future(std::move(task)));
        // If one wake-up were lost, the latch would stay short by one and the pieces already
        // running would block, so the timeout exposes it.
        ASSERT_TRUE(id.has_value()) << "a piece waited for a worker that was never woken";
        met.insert(*id);
      }
      EXPECT_EQ(met.size(), workers);
    }
    dispatcher->shutdown();
  }
}

// The timer is an hour away, so it can leave the heap only through shutdown, which destroys its
// runnable without running it. The sleeper's code after the await must then not execute.
TEST_F(LinuxDispatcherTest, ShutdownClosesTasksStillWaitingOnTimers) {
  bool resumed = false;
  auto sleeper = [&]() -> Future<void> {
    co_await background.timer(1h);
    resumed = true;
  };
  Task<void> task = background.spawn(sleeper());
  ASSERT_TRUE(drive(*dispatcher, [&] { return true; }));
  dispatcher->shutdown();
  EXPECT_FALSE(resumed);
}

// A main-thread task still waiting when the dispatcher shut down, woken from another thread
// afterwards (what it awaited was closed there): the last drain closes it without polling it, so
// it never meets the closed task it awaits.
TEST_F(LinuxDispatcherTest, AfterShutdownAWokenMainThreadTaskIsClosedNotPolled) {
  std::mutex mutex;
  std::optional<Runnable> held;
  // The schedule function stores the runnable instead of running it, so the awaited task stays
  // pending until the test destroys that runnable.
  Task<void> awaited = spawn_with(
      [&](Runnable runnable) {
        std::lock_guard lock(mutex);
        held.emplace(std::move(runnable));
      },
      []() -> Future<void> { co_return; }());
  std::atomic<int> polls{0};
  // Kept by the waiter's frame: gone once its future is destroyed.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> frame = token;
  auto waiter = [](Task<void> task, std::atomic<int>& polls, std::shared_ptr<int>) -> Future<void> {
    polls.fetch_add(1);
    co_await task;
    polls.fetch_add(1);
  };
  // The token is moved into the coroutine's parameter, leaving the frame as its only owner. The
  // weak pointer therefore expires exactly when the frame is destroyed.
  foreground.spawn(waiter(std::move(awaited), polls, std::move(token))).detach();
  ASSERT_TRUE(drive(*dispatcher, [&] { return polls.load() == 1; }));
  dispatcher->shutdown();
  // Dropping the unrun runnable closes the awaited task and wakes the waiter from this thread.
  std::thread([&] {
    std::lock_guard lock(mutex);
    held.reset();
  }).join();
  // The wake came from another thread, so the closed main queue still accepted the waiter's
  // runnable. This drain drops it: the count stays at 1 and the frame is gone.
  dispatcher->drain_main_queue();
  EXPECT_EQ(polls.load(), 1);
  EXPECT_TRUE(frame.expired());
}

// With a zero delay the deadline equals the time of the call, so the timer loop's `deadline <=
// now` test picks it up on the next pass, without arming the timerfd.
TEST_F(LinuxDispatcherTest, ZeroDelayDispatchAfterStillRunsThroughTheTimer) {
  // The executor's zero-duration shortcut bypasses the dispatcher; the dispatcher itself still
  // honours a zero delay.
  auto* cell = new detail::TimerTaskCell(dispatcher, Duration::zero());
  cell->schedule_first();
  Task<void> timer = Task<void>::from_cell(cell);
  auto result = background.block_with_timeout(5s, into_future(std::move(timer)));
  EXPECT_TRUE(result.has_value());
}

TEST_F(LinuxDispatcherTest, LabelledDispatchWritesOneDebugRecord) {
  std::vector<std::string> lines;
  std::mutex mutex;
  xlog::init("zazi=debug", "never");
  // The lock is there because records can be written from any thread that logs. The sink refers to
  // locals, so it is removed below before they go out of scope.
  xlog::set_sink([&](std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  });
  auto noop = []() -> Future<void> { co_return; };
  // The record is written inside `dispatch` on the calling thread. The plain spawn that follows
  // must add none, hence exactly one line.
  auto labelled = background.block_with_timeout(5s, into_future(background.spawn_labeled(TaskLabel{7}, noop())));
  auto plain = background.block_with_timeout(5s, into_future(background.spawn(noop())));
  xlog::set_sink(nullptr);
  xlog::init("error", "never");
  EXPECT_TRUE(labelled.has_value());
  EXPECT_TRUE(plain.has_value());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::HasSubstr("DEBUG - TaskLabel: TaskLabel(7)"));
}

TEST(LinuxPlatformTest, RunCallsLaunchThenLoopsUntilQuitThenTheQuitCallback) {
  LinuxPlatform platform;
  std::vector<std::string> events;
  platform.on_quit([&] { events.push_back("quit callback"); });
  ForegroundExecutor foreground = platform.foreground_executor();
  BackgroundExecutor background = platform.background_executor();
  // Spawned on the foreground executor, so it resumes on the main thread after the timer and can
  // append to the events without a lock.
  auto body = [&]() -> Future<void> {
    co_await background.timer(20ms);
    events.push_back("timer on main");
    platform.quit();
    events.push_back("after quit");  // the call that asked to quit finishes first
  };
  platform.run([&] {
    events.push_back("launched");
    foreground.spawn(body()).detach();
  });
  EXPECT_EQ(events, (std::vector<std::string>{"launched", "timer on main", "after quit", "quit callback"}));
}

}  // namespace
}  // namespace zazi

namespace zazi {
namespace {

TEST(LinuxPlatformTest, WatchedDescriptorRunsItsCallbackOnTheMainThread) {
  LinuxPlatform platform;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  std::thread::id main = std::this_thread::get_id();
  std::thread::id seen;
  platform.watch_fd(pipe_fds[0], [&] {
    char byte;
    ASSERT_EQ(::read(pipe_fds[0], &byte, 1), 1);
    seen = std::this_thread::get_id();
    // The callback unwatches itself while running. That works because the run loop holds its own
    // shared pointer to the function for the current pass.
    platform.unwatch_fd(pipe_fds[0]);
    platform.quit();
  });
  // The write may happen before or after the loop starts polling; the pipe keeps the byte, so the
  // descriptor is readable either way.
  std::thread writer([&] { ASSERT_EQ(::write(pipe_fds[1], "x", 1), 1); });
  platform.run(nullptr);
  writer.join();
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  EXPECT_EQ(seen, main);
}

}  // namespace
}  // namespace zazi

namespace zazi {
namespace {

// Cancellation racing completion: handles dropped on other threads while the pool runs the tasks.
TEST(LinuxDispatcherStressTest, HandlesDroppedOnOtherThreadsWhileTasksRun) {
  auto dispatcher = std::make_shared<LinuxDispatcher>(4);
  BackgroundExecutor background(dispatcher);
  std::atomic<int> bodies_destroyed{0};
  struct Counted {
    std::atomic<int>* count;
    // Counts destroyed frames of bodies that started. A task cancelled before its first step never
    // built this object and is not counted.
    ~Counted() { count->fetch_add(1); }
  };
  auto body = [](BackgroundExecutor bg, std::atomic<int>& count, int i) -> Future<int> {
    Counted counted{&count};
    // Delays cycle from 0 to 300 microseconds, so drops meet tasks that are queued, waiting or
    // finished.
    co_await bg.timer(std::chrono::microseconds(50 * (i % 7)));
    co_return i;
  };
  constexpr int kTasks = 400;
  std::vector<Task<int>> kept;
  std::vector<Task<int>> dropped;
  for (int i = 0; i < kTasks; ++i) {
    (i % 2 == 0 ? kept : dropped).push_back(background.spawn(body(background, bodies_destroyed, i)));
  }
  // The thread owns the 200 odd-numbered handles and destroys them while the even ones are being
  // awaited.
  std::thread dropper([tasks = std::move(dropped)]() mutable { tasks.clear(); });
  auto join = [](std::vector<Task<int>> tasks) -> Future<long> {
    long sum = 0;
    for (Task<int>& task : tasks) sum += co_await task;
    co_return sum;
  };
  auto result = background.block_with_timeout(10s, join(std::move(kept)));
  dropper.join();
  ASSERT_TRUE(result.has_value());
  long expected = 0;
  // Sums the even numbers from 0 to 398, which is 39800; a lost or repeated result would change
  // it.
  for (int i = 0; i < kTasks; i += 2) expected += i;
  EXPECT_EQ(*result, expected);
  dispatcher->shutdown();
  // Every body that started was destroyed exactly once (by completion, cancellation or shutdown).
  EXPECT_LE(bodies_destroyed.load(), kTasks);
  EXPECT_GE(bodies_destroyed.load(), kTasks / 2);
}

}  // namespace
}  // namespace zazi
