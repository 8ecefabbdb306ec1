/*
 * Exercises foreground and background tasks, timers, blocking waits and error logging on a test
 * dispatcher whose queues and clock the tests move by hand. Spawning only queues a runnable;
 * draining the queue polls it, and a gate keeps a future pending until the test releases it.
 * Destruction is observed through a counter, so many tests follow one order: spawn, drain, release
 * or drop, then drain again. The closing tests use a plain queue as the executor and a dispatcher
 * that is closed before its task goes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "xlog/log.h"
#include "zazi/executor/background_executor.h"
#include "zazi/executor/foreground_executor.h"
#include "zazi/future/test_gate.h"
#include "zazi/platform/test/test_dispatcher.h"

namespace zazi {
namespace {

using std::chrono::milliseconds;
using ::testing::ElementsAre;

using Gate = TestGate;

// A move nulls the source's pointer, so a value passed from a coroutine into its task's output
// still adds exactly one to the counter, when the last holder dies.
struct Tracker {
  explicit Tracker(int& destroyed) : destroyed(&destroyed) {}
  Tracker(Tracker&& other) noexcept : destroyed(std::exchange(other.destroyed, nullptr)) {}
  ~Tracker() {
    if (destroyed != nullptr) ++*destroyed;
  }
  int* destroyed;
};

Future<void> wait_gate(Gate& gate) { co_await poll_leaf(gate); }

Future<int> value_after_gate(Gate& gate, int value) {
  co_await poll_leaf(gate);
  co_return value;
}

// The task is a by-value parameter and so lives in the coroutine's frame: destroying the outer
// future also drops the inner handle.
Future<int> add_one(Task<int> task) { co_return co_await task + 1; }

// The log is held by reference and must outlive the run, while the entry is moved into the frame.
Future<void> record(std::vector<std::string>& log, std::string entry) {
  log.push_back(std::move(entry));
  co_return;
}

// The tracker is built on the first poll, so a body dropped before that leaves the counter at 0.
// With a null gate the body ends in that first poll; otherwise it waits with the tracker alive in
// its frame.
Future<void> body_with_tracker(bool& ran, int& destroyed, Gate* gate) {
  Tracker tracker(destroyed);
  ran = true;
  if (gate != nullptr) co_await poll_leaf(*gate);
}

Future<Tracker> tracker_output(int& destroyed) { co_return Tracker(destroyed); }

template <class T>
bool poll_now(Task<T>& task) {
  // A default-constructed waker is enough here, since the test looks at the result itself and
  // expects no wake.
  Waker none;
  return task.poll(none);
}

// The executors over a test dispatcher, driven as the test platform drives them (the layer above
// this one); the dispatcher is closed when the harness goes, as the platform closes it.
struct TestExecutors {
  TestExecutors() = default;
  TestExecutors(const TestExecutors&) = delete;
  TestExecutors& operator=(const TestExecutors&) = delete;
  ~TestExecutors() { dispatcher->close(); }
  ForegroundExecutor foreground_executor() const { return ForegroundExecutor(dispatcher); }
  BackgroundExecutor background_executor() const { return BackgroundExecutor(dispatcher); }
  void run_until_parked() { dispatcher->run_until_parked(); }
  void advance_clock(Duration duration) { dispatcher->advance_clock(duration); }

  std::shared_ptr<TestDispatcher> dispatcher = std::make_shared<TestDispatcher>();
};

class ExecutorTest : public ::testing::Test {
 protected:
  // Must stay first: the members below are built from it, and they are destroyed before its
  // destructor closes the dispatcher.
  TestExecutors platform;
  ForegroundExecutor foreground = platform.foreground_executor();
  BackgroundExecutor background = platform.background_executor();
  TestDispatcher& dispatcher = *platform.dispatcher;
};

TEST_F(ExecutorTest, SpawnedTaskRunsAfterEverythingQueuedBeforeIt) {
  std::vector<std::string> log;
  Task<void> first = foreground.spawn(record(log, "first"));
  Task<void> second = foreground.spawn(record(log, "second"));
  EXPECT_TRUE(log.empty());  // never polled inside spawn
  EXPECT_EQ(dispatcher.pending_main(), 2u);
  platform.run_until_parked();
  EXPECT_THAT(log, ElementsAre("first", "second"));
}

TEST_F(ExecutorTest, AwaitingABackgroundTaskFromALocalOneYieldsItsOutput) {
  Gate gate;
  // In the first drain the inner task stops at the gate and the outer one waits for it. The
  // release wakes the inner task, whose completion wakes the outer, so the second drain gives 41 +
  // 1 = 42.
  Task<int> outer = foreground.spawn(add_one(background.spawn(value_after_gate(gate, 41))));
  platform.run_until_parked();
  EXPECT_FALSE(poll_now(outer));
  gate.release();
  platform.run_until_parked();
  ASSERT_TRUE(poll_now(outer));
  EXPECT_EQ(outer.take(), 42);
}

TEST_F(ExecutorTest, ReadyTaskCompletesOnFirstPollWithoutAnyExecutor) {
  Task<int> ready = Task<int>::ready(7);
  Task<int> outer = foreground.spawn(add_one(std::move(ready)));
  platform.run_until_parked();
  ASSERT_TRUE(poll_now(outer));
  EXPECT_EQ(outer.take(), 8);
  Task<void> unit = Task<void>::ready();
  EXPECT_TRUE(poll_now(unit));
}

TEST_F(ExecutorTest, TaskWokenSeveralTimesBeforeItRunsIsPolledOnce) {
  Gate gate;
  Task<void> task = foreground.spawn(wait_gate(gate));
  platform.run_until_parked();
  EXPECT_EQ(gate.polls, 1);
  // The first wake queues the task and the next two find it already queued, so the poll count goes
  // from 1 to 2, not to 4.
  gate.waker.wake();
  gate.waker.wake();
  gate.waker.wake();
  EXPECT_EQ(dispatcher.pending_main(), 1u);  // at most one runnable per task
  platform.run_until_parked();
  EXPECT_EQ(gate.polls, 2);
}

TEST_F(ExecutorTest, TaskWokenDuringItsPollIsQueuedAgainAfterThePoll) {
  int polls = 0;
  // Starts at -1 so that the 0 expected later also proves that the check inside the poll ran.
  int queued_during_poll = -1;
  // The coroutine reaches its captures through the lambda object, so body has to stay alive until
  // the last poll.
  auto body = [&]() -> Future<void> {
    co_await poll_fn([&](const Waker& w) {
      if (++polls == 1) {
        // Waking from inside the poll must be remembered, not lost: the poll then returns false,
        // and nothing else would ever queue the task again. Each tick below runs one runnable,
        // which lets the test look at the queue between the two polls.
        w.wake();
        queued_during_poll = static_cast<int>(dispatcher.pending_main());
        return false;
      }
      return true;
    });
  };
  Task<void> task = foreground.spawn(body());
  EXPECT_TRUE(dispatcher.tick());
  EXPECT_EQ(queued_during_poll, 0);  // not queued while it runs
  EXPECT_EQ(dispatcher.pending_main(), 1u);
  EXPECT_TRUE(dispatcher.tick());
  EXPECT_EQ(polls, 2);
  EXPECT_TRUE(poll_now(task));
}

TEST_F(ExecutorTest, DroppedBeforeFirstRunIsNeverPolledAndDroppedByThatRun) {
  bool ran = false;
  int destroyed = 0;
  (void)foreground.spawn(body_with_tracker(ran, destroyed, nullptr));  // handle dropped at once
  // This is the runnable that spawn queued. Dropping the handle adds no second one, because the
  // run already due can destroy the future.
  EXPECT_EQ(dispatcher.pending_main(), 1u);
  platform.run_until_parked();
  EXPECT_FALSE(ran);
  EXPECT_EQ(destroyed, 0);  // the body never started, so its tracker was never built
  EXPECT_EQ(dispatcher.pending_main(), 0u);
}

// Unlike a task that has not run yet, this one waits at its gate with no runnable queued, so
// dropping the handle has to queue one.
TEST_F(ExecutorTest, DroppingAnIdleTaskQueuesItOnceMoreToDestroyItsFuture) {
  Gate gate;
  bool ran = false;
  int destroyed = 0;
  {
    Task<void> task = foreground.spawn(body_with_tracker(ran, destroyed, &gate));
    platform.run_until_parked();
    EXPECT_TRUE(ran);
  }
  EXPECT_EQ(destroyed, 0);  // not destroyed by the dropping code...
  EXPECT_EQ(dispatcher.pending_main(), 1u);
  platform.run_until_parked();
  EXPECT_EQ(destroyed, 1);  // ...but by the executor's next run
  gate.release();           // a late wake of a closed task does nothing
  EXPECT_EQ(dispatcher.pending_main(), 0u);
}

TEST_F(ExecutorTest, TimerThatCannotBeArmedFailsItsAwaiterInsteadOfHanging) {
  auto sleeper = [](Task<void> timer) -> Future<void> { co_await timer; };
  Task<void> task = foreground.spawn(sleeper(background.timer(milliseconds(10))));
  platform.run_until_parked();
  // The statement runs in a child process, so the timers are dropped there and this process's
  // dispatcher keeps its own. Losing the timer's runnable closes the timer task and wakes the
  // sleeper, which then dies on a result that can never come.
  EXPECT_DEATH(
      {
        dispatcher.drop_timers();  // as a platform does with a timer it cannot arm
        EXPECT_EQ(dispatcher.pending_main(), 1u);  // the awaiter was woken
        platform.run_until_parked();
      },
      "awaited a task that was cancelled before it completed");
}

TEST_F(ExecutorTest, DetachedTaskRunsToCompletionAndItsOutputIsDropped) {
  Gate gate;
  int destroyed = 0;
  auto body = [](Gate& g, int& d) -> Future<Tracker> {
    co_await poll_leaf(g);
    co_return Tracker(d);
  };
  foreground.spawn(body(gate, destroyed)).detach();
  platform.run_until_parked();
  // The body has not passed the gate, so no tracker exists yet.
  EXPECT_EQ(destroyed, 0);
  gate.release();
  platform.run_until_parked();
  // No handle is left to take the output, so it is destroyed in the drain that completes the task.
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ExecutorTest, DetachingACompletedTaskDropsItsOutputAtOnce) {
  int destroyed = 0;
  Task<Tracker> task = foreground.spawn(tracker_output(destroyed));
  platform.run_until_parked();
  EXPECT_EQ(destroyed, 0);
  // The output is already stored in the task, so detaching destroys it on the spot, with no
  // further drain.
  std::move(task).detach();
  EXPECT_EQ(destroyed, 1);
}

// With no handle and no waker left, nothing could ever resume this task and its frame would leak.
// Letting go of the last waker therefore queues one more run, which only destroys the future.
TEST_F(ExecutorTest, DetachedTaskNothingCanWakeIsStillDestroyedOnItsExecutor) {
  int destroyed = 0;
  bool ran = false;
  auto gate = std::make_unique<Gate>();
  foreground.spawn(body_with_tracker(ran, destroyed, gate.get())).detach();
  platform.run_until_parked();
  EXPECT_TRUE(ran);
  gate.reset();  // the only waker goes away
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(dispatcher.pending_main(), 1u);
  platform.run_until_parked();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ExecutorTest, BackgroundTaskDroppedBeforeItRanIsNeverPolled) {
  bool ran = false;
  int destroyed = 0;
  (void)background.spawn(body_with_tracker(ran, destroyed, nullptr));
  // The cancelled task still counts as pending until a drain takes its runnable.
  EXPECT_EQ(dispatcher.pending_background(), 1u);
  platform.run_until_parked();
  EXPECT_FALSE(ran);
}

TEST_F(ExecutorTest, LabelsReachTheDispatcher) {
  std::vector<std::string> log;
  background.spawn_labeled(TaskLabel{7}, record(log, "labeled")).detach();
  background.spawn(record(log, "plain")).detach();
  platform.run_until_parked();
  EXPECT_THAT(log, ElementsAre("labeled", "plain"));
  // The plain spawn passes no label, so the dispatcher has recorded just the one.
  EXPECT_THAT(dispatcher.labels(), ElementsAre(TaskLabel{7}));
}

TEST_F(ExecutorTest, DiscardedRunnableClosesItsTaskWithoutPollingIt) {
  bool ran = false;
  int destroyed = 0;
  Task<void> never = foreground.spawn(body_with_tracker(ran, destroyed, nullptr));
  // Clearing destroys the queued runnable unrun, and this closes the task. The later poll is fatal
  // because a closed task has no output to give and reporting it as pending would hang the caller.
  dispatcher.clear();
  EXPECT_FALSE(ran);
  EXPECT_DEATH(poll_now(never), "awaited a task that was cancelled before it completed");
}

// --- thread checks ---

TEST_F(ExecutorTest, LocalTaskSpawnedOnAnotherThreadIsFatalAtItsFirstPoll) {
  // A local task belongs to the thread that called spawn, not to the one that drains the queue.
  // The spawn itself succeeds on the other thread; the first poll, made here on the main thread,
  // is the fatal step. The pattern leaves the line and column open so that edits to this file do
  // not break it.
  EXPECT_DEATH(
      {
        std::optional<Task<void>> task;
        std::vector<std::string> log;
        std::thread spawner([&] { task.emplace(foreground.spawn(record(log, "x"))); });
        spawner.join();
        platform.run_until_parked();
      },
      "local task polled by a thread that didn't spawn it. Task spawned at "
      "src/zazi/executor/executor_test.cpp:[0-9]+:[0-9]+");
}

TEST_F(ExecutorTest, LocalFutureDroppedOnAnotherThreadIsFatal) {
  // Dropping the handle on the spawning thread is allowed. The closing run then happens on the
  // runner thread, and destroying the future there is what ends the process.
  EXPECT_DEATH(
      {
        std::vector<std::string> log;
        (void)foreground.spawn(record(log, "x"));  // cancelled; its closing run drops the future
        std::thread runner([&] { dispatcher.tick(); });
        runner.join();
      },
      "local task dropped by a thread that didn't spawn it. Task spawned at "
      "src/zazi/executor/executor_test.cpp:[0-9]+:[0-9]+");
}

TEST_F(ExecutorTest, HandlesMayBeDroppedOnAnyThread) {
  Gate gate;
  bool ran = false;
  int destroyed = 0;
  Task<void> task = foreground.spawn(body_with_tracker(ran, destroyed, &gate));
  platform.run_until_parked();
  // Only the future is bound to its thread, not the handle. The handle moves into the lambda and
  // dies on the other thread, which merely queues the closing run, so the counter still reads 0
  // after the join.
  std::thread dropper([t = std::move(task)]() mutable { Task<void> gone = std::move(t); });
  dropper.join();
  EXPECT_EQ(destroyed, 0);
  platform.run_until_parked();  // the future is still destroyed on the main thread
  EXPECT_EQ(destroyed, 1);
}

// --- timers ---

TEST_F(ExecutorTest, TimerCompletesWhenTheFakeClockReachesItsDuration) {
  std::vector<std::string> log;
  // Everything the coroutine needs is passed as a parameter, because parameters are copied or
  // moved into its frame, while captures would stay behind in the lambda object.
  auto sleeper = [](BackgroundExecutor bg, std::vector<std::string>& out, int ms, std::string name) -> Future<void> {
    co_await bg.timer(milliseconds(ms));
    out.push_back(std::move(name));
  };
  Task<void> late = foreground.spawn(sleeper(background, log, 200, "200ms"));
  Task<void> early = foreground.spawn(sleeper(background, log, 100, "100ms"));
  Task<void> tie = foreground.spawn(sleeper(background, log, 100, "100ms again"));
  // Each body creates its timer on its first poll, so this drain has to come before the clock
  // moves or the durations would start too late.
  platform.run_until_parked();
  EXPECT_EQ(dispatcher.pending_timers(), 3u);
  // One millisecond short of the first two timers. The next step reaches exactly 100 ms and fires
  // both, in the order they were set.
  platform.advance_clock(milliseconds(99));
  EXPECT_TRUE(log.empty());
  platform.advance_clock(milliseconds(1));
  EXPECT_THAT(log, ElementsAre("100ms", "100ms again"));
  // The clock now stands at 250 ms, past the 200 ms timer.
  platform.advance_clock(milliseconds(150));
  EXPECT_THAT(log, ElementsAre("100ms", "100ms again", "200ms"));
}

TEST_F(ExecutorTest, ZeroTimerIsReadyAtOnceAndNeverReachesThePlatform) {
  Task<void> timer = background.timer(Duration::zero());
  EXPECT_TRUE(timer.is_ready());
  EXPECT_EQ(dispatcher.pending_timers(), 0u);
  EXPECT_TRUE(poll_now(timer));
}

TEST_F(ExecutorTest, DroppedTimerStillFiresHarmlessly) {
  {
    Task<void> timer = background.timer(milliseconds(50));
  }
  EXPECT_EQ(dispatcher.pending_timers(), 1u);  // not withdrawn from the platform
  // Advancing the clock also runs what falls due, so the fired runnable is gone from both queues
  // without a separate drain.
  platform.advance_clock(milliseconds(50));
  EXPECT_EQ(dispatcher.pending_timers(), 0u);
  EXPECT_EQ(dispatcher.pending_main() + dispatcher.pending_background(), 0u);
}

TEST_F(ExecutorTest, LoopOfTimersAdvancesWithTheClock) {
  int ticks = 0;
  auto loop = [](BackgroundExecutor bg, int& count) -> Future<void> {
    for (;;) {
      co_await bg.timer(milliseconds(10));
      ++count;
    }
  };
  Task<void> task = foreground.spawn(loop(background, ticks));
  platform.run_until_parked();
  // Each timer is made only after the one before has fired, so the clock must stop at every due
  // time on the way. Ticks come at 10, 20, 30, 40 and 50 ms, and the timer due at 60 ms is still
  // pending at 55.
  platform.advance_clock(milliseconds(55));
  EXPECT_EQ(ticks, 5);
}

// --- blocking waits ---

TEST_F(ExecutorTest, BlockWithZeroTimeoutGivesTheFutureBackUnpolled) {
  std::vector<std::string> log;
  auto result = background.block_with_timeout(Duration::zero(), record(log, "ran"));
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(log.empty());
  Waker none;
  EXPECT_TRUE(result.error().poll(none));  // the same future, still able to run
  EXPECT_THAT(log, ElementsAre("ran"));
}

TEST_F(ExecutorTest, BlockWithTimeoutReturnsTheOutputOfBackgroundWork) {
  Gate gate;
  // Opened in advance because the test thread is blocked during the wait and could not release it.
  // The wait itself has to get the background queue run, as nothing else here drains it.
  gate.open = true;
  auto result = background.block_with_timeout(milliseconds(100), into_future(background.spawn(value_after_gate(gate, 5))));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 5);
}

TEST_F(ExecutorTest, BlockWithTimeoutWaitsForTimersWithinTheDeadline) {
  Instant start = dispatcher.now();
  auto result = background.block_with_timeout(milliseconds(100), into_future(background.timer(milliseconds(30))));
  EXPECT_TRUE(result.has_value());
  // The fake clock moves only to the timer's due time, so 30 ms pass and not the full 100.
  EXPECT_EQ(dispatcher.now() - start, milliseconds(30));
}

TEST_F(ExecutorTest, BlockWithTimeoutGivesAHungFutureBackAtTheDeadline) {
  Gate gate;
  Instant start = dispatcher.now();
  auto result = background.block_with_timeout(milliseconds(100), wait_gate(gate));
  ASSERT_FALSE(result.has_value());
  // Nobody releases the gate, so the wait ends exactly at its deadline and leaves no timer behind
  // on the dispatcher.
  EXPECT_EQ(dispatcher.now() - start, milliseconds(100));
  EXPECT_EQ(dispatcher.pending_timers(), 0u);
}

TEST_F(ExecutorTest, BlockWithTimeoutDoesNotRunMainThreadWork) {
  std::vector<std::string> log;
  Task<void> local = foreground.spawn(record(log, "local"));
  // The local task sits in the main queue and the main thread is the one waiting. Running it here
  // would start unrelated main-thread work in the middle of a call, so the wait gives up after 10
  // ms instead.
  auto result = background.block_with_timeout(milliseconds(10), into_future(std::move(local)));
  EXPECT_FALSE(result.has_value());
  EXPECT_TRUE(log.empty());
}

// --- detach_with_error_log ---

class LogCapture {
 public:
  LogCapture() {
    xlog::init("error", "never");
    // The sink is shared by the whole process and holds a pointer to this object, so captures must
    // not overlap and the destructor has to remove it before the lines are destroyed. Each line is
    // copied, as the view may not outlive the call.
    xlog::set_sink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { xlog::set_sink(nullptr); }
  std::vector<std::string> lines;
};

Future<tl::expected<void, Error>> outcome(bool fail) {
  if (fail) co_return tl::unexpected(Error("connection refused").context("loading prompts"));
  co_return tl::expected<void, Error>{};
}

TEST_F(ExecutorTest, DetachWithErrorLogWritesOneRecordAtTheCallSite) {
  LogCapture capture;
  // Computes the line of the statement that follows, so the two must stay next to each other.
  std::uint32_t line = __LINE__ + 1;
  background.spawn(outcome(true)).detach_with_error_log(foreground);
  platform.run_until_parked();
  ASSERT_EQ(capture.lines.size(), 1u);
  const std::string& record = capture.lines[0];
  EXPECT_THAT(record, ::testing::StartsWith("src/zazi/executor/executor_test.cpp:" + std::to_string(line) + " "));
  // The context added last comes first in the record, and the error it wraps follows under the
  // cause heading.
  EXPECT_THAT(record, ::testing::HasSubstr(" - ERROR - loading prompts\n\nCaused by:\n    connection refused"));
}

TEST_F(ExecutorTest, DetachWithErrorLogStaysQuietOnSuccess) {
  LogCapture capture;
  background.spawn(outcome(false)).detach_with_error_log(foreground);
  // Covers a task that is already complete at the call, with no background run before it.
  Task<tl::expected<void, Error>>::ready(tl::expected<void, Error>{}).detach_with_error_log(foreground);
  platform.run_until_parked();
  EXPECT_TRUE(capture.lines.empty());
}

// Offers little more than a foreground_executor accessor, which is enough for
// detach_with_error_log to accept it in place of an executor.
struct FakeApp {
  ForegroundExecutor& foreground_executor() { return executor; }
  ForegroundExecutor executor;
};

TEST_F(ExecutorTest, DetachWithErrorLogTakesAnAppAndLetsTheTaskRunOn) {
  LogCapture capture;
  FakeApp app{foreground};
  Gate gate;
  // Fails with a plain string instead of an Error, and only after the gate opens. By then the
  // handle is long gone, so the record proves that the detached task was kept running.
  auto slow_failure = [](Gate& g) -> Future<tl::expected<void, std::string>> {
    co_await poll_leaf(g);
    co_return tl::unexpected(std::string("late failure"));
  };
  background.spawn(slow_failure(gate)).detach_with_error_log(app);
  platform.run_until_parked();
  EXPECT_TRUE(capture.lines.empty());
  gate.release();
  platform.run_until_parked();
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_THAT(capture.lines[0], ::testing::HasSubstr(" - ERROR - late failure"));
}

}  // namespace
}  // namespace zazi

namespace zazi {
namespace {

// An executor of its own, as the I/O runtime has: a queue it drains by hand.
TEST(SpawnWithTest, EveryRunnableGoesToTheGivenScheduleAndADroppedOneClosesTheTask) {
  // Declared first so that it is destroyed last: the schedule callable refers to it, and a task or
  // gate going away may still queue a runnable.
  std::deque<Runnable> queue;
  auto schedule = [&queue](Runnable runnable) { queue.push_back(std::move(runnable)); };
  Gate gate;
  Task<int> task = spawn_with(schedule, value_after_gate(gate, 7));
  ASSERT_EQ(queue.size(), 1u);  // handed over at once, not yet polled
  EXPECT_EQ(gate.polls, 0);
  // Running consumes the runnable, so it is moved out and its slot popped first. Whatever is
  // scheduled during the run then lands in an empty queue.
  Runnable first = std::move(queue.front());
  queue.pop_front();
  std::move(first).run();
  EXPECT_EQ(gate.polls, 1);
  EXPECT_TRUE(queue.empty());
  gate.release();  // the wake schedules it again through the same callable
  ASSERT_EQ(queue.size(), 1u);
  Runnable second = std::move(queue.front());
  queue.pop_front();
  std::move(second).run();
  ASSERT_TRUE(poll_now(task));
  EXPECT_EQ(task.take(), 7);

  bool ran = false;
  int destroyed = 0;
  Gate held;
  // The optional lets the test drop the handle at a chosen moment.
  std::optional<Task<void>> cancelled(spawn_with(schedule, body_with_tracker(ran, destroyed, &held)));
  // The first half left the queue empty, so the front is this task's first runnable.
  Runnable start = std::move(queue.front());
  queue.pop_front();
  std::move(start).run();
  EXPECT_TRUE(ran);
  cancelled.reset();  // cancelling queues one more runnable so the executor destroys the future
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(destroyed, 0);
  queue.clear();  // an executor that drops it unrun closes the task all the same
  EXPECT_EQ(destroyed, 1);
}

TEST(TestDispatcherLifetimeTest, TaskOutlivingItsClosedDispatcherIsDestroyedWhenDropped) {
  Gate gate;
  bool ran = false;
  int destroyed = 0;
  // Declared outside the block so that the handle outlives the harness, whose destructor closes
  // the dispatcher.
  std::optional<Task<void>> task;
  {
    TestExecutors platform;
    task.emplace(platform.foreground_executor().spawn(body_with_tracker(ran, destroyed, &gate)));
    platform.run_until_parked();
  }
  EXPECT_TRUE(ran);
  // Closing the dispatcher does not touch an idle task: it had no runnable queued, and the handle
  // still keeps it open.
  EXPECT_EQ(destroyed, 0);
  task.reset();  // the closed dispatcher discards the closing run at once, on this (main) thread
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace zazi
