/*
 * Drives coroutine chains by hand, without an executor: the tests poll a future with a counting
 * waker and open gates or fire wakers between polls to choose when a leaf becomes ready. Polls,
 * wakes and resumptions are counted separately, because a wake alone must not run any coroutine
 * code. The coroutines take logs, counters and gates by reference, so the tests declare those
 * before the future that uses them. The death tests pin the messages for misuse.
 */
#include "zazi/future/future.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zazi/future/test_gate.h"

namespace zazi {
namespace {

// A waker that counts its wakes.
class CountingTarget final : public WakeTarget {
 public:
  void wake() override { ++wakes; }
  void retain() override { ++refs; }
  // Only counts: the target is a plain member of CountingWaker, so reaching zero must not free it.
  void release() override { --refs; }
  int wakes = 0;
  // Starts at one for the reference that the adopting waker takes over.
  int refs = 1;
};

// Member order matters: target is built before the waker that points at it and destroyed after it.
struct CountingWaker {
  CountingTarget target;
  Waker waker = Waker::adopt(&target);
};

using Gate = TestGate;

// Counts destructions in the caller's variable, which shows when the locals of a coroutine frame
// are torn down.
struct Tracker {
  explicit Tracker(int& destroyed) : destroyed(destroyed) {}
  ~Tracker() { ++destroyed; }
  int& destroyed;
};

// The body writes the log entry, so the entry marks when the future first runs, not when it is
// created.
Future<int> constant(std::vector<std::string>& log, int value) {
  log.push_back("constant " + std::to_string(value));
  co_return value;
}

Future<int> sum_of_two(std::vector<std::string>& log) {
  log.push_back("sum starts");
  int a = co_await constant(log, 2);
  int b = co_await constant(log, 3);
  co_return a + b;
}

TEST(FutureTest, IsLazyAndRunsNestedFuturesInline) {
  std::vector<std::string> log;
  Future<int> future = sum_of_two(log);
  // The body is parked before its first statement, so the call alone logs nothing.
  EXPECT_TRUE(log.empty());
  CountingWaker w;
  // Neither child waits, so a single poll runs the whole chain to 2 + 3 = 5 and no wake is needed.
  ASSERT_TRUE(future.poll(w.waker));
  EXPECT_EQ(log, (std::vector<std::string>{"sum starts", "constant 2", "constant 3"}));
  EXPECT_EQ(future.take(), 5);
  EXPECT_EQ(w.target.wakes, 0);
}

Future<void> wait_on(Gate& gate, int& resumed) {
  // gate is an lvalue, so the awaiter keeps a reference and the polls are counted on the caller's
  // gate.
  co_await poll_leaf(gate);
  ++resumed;
}

Future<void> nested_wait(Gate& gate, int& resumed) {
  co_await wait_on(gate, resumed);
  ++resumed;
}

TEST(FutureTest, ResumesOnlyOnceTheLeafIsReadyWhateverTheWakes) {
  Gate gate;
  int resumed = 0;
  Future<void> future = nested_wait(gate, resumed);
  CountingWaker w;
  EXPECT_FALSE(future.poll(w.waker));
  EXPECT_FALSE(future.poll(w.waker));  // spurious poll: the leaf is asked again, nothing resumes
  EXPECT_EQ(gate.polls, 2);
  EXPECT_EQ(resumed, 0);
  gate.release();
  // Releasing the gate wakes the task but resumes nothing; the next poll does that.
  EXPECT_EQ(w.target.wakes, 1);
  EXPECT_TRUE(future.poll(w.waker));
  // One increment comes from wait_on and one from nested_wait, which continues within the same
  // poll.
  EXPECT_EQ(resumed, 2);
  EXPECT_EQ(gate.polls, 3);
}

Future<std::unique_ptr<int>> boxed(int value) { co_return std::make_unique<int>(value); }
Future<std::unique_ptr<int>> rebox(int value) {
  std::unique_ptr<int> inner = co_await boxed(value);
  ++*inner;
  co_return inner;
}

// The pointer can only be moved, so this covers both the child's output slot and the root's; 6
// becomes 7 between the two.
TEST(FutureTest, CarriesMoveOnlyOutputs) {
  Future<std::unique_ptr<int>> future = rebox(6);
  CountingWaker w;
  ASSERT_TRUE(future.poll(w.waker));
  EXPECT_EQ(*future.take(), 7);
}

Future<void> hold_then_wait(Gate& gate, int& destroyed) {
  Tracker tracker(destroyed);
  co_await poll_leaf(gate);
}

Future<void> outer_holder(Gate& gate, int& destroyed) {
  Tracker tracker(destroyed);
  co_await hold_then_wait(gate, destroyed);
}

// The root frame owns the child future it awaits, so destroying the root destroys the child frame
// too: one Tracker in each gives 2.
TEST(FutureTest, DroppingASuspendedChainDestroysEveryFrame) {
  // Declared before the gate so that it outlives the waker the gate stores while pending; this
  // gate is never released.
  CountingWaker w;
  Gate gate;
  int destroyed = 0;
  {
    Future<void> future = outer_holder(gate, destroyed);
    EXPECT_FALSE(future.poll(w.waker));
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 2);
}

Future<int> poll_fn_counter(int& polls) {
  int value = co_await poll_fn([&polls](const Waker& w) -> std::optional<int> {
    // Polls 1 and 2 wake the task before reporting pending, since nothing else would; poll 3
    // answers 3 * 10 = 30.
    if (++polls < 3) {
      w.wake();
      return std::nullopt;
    }
    return polls * 10;
  });
  co_return value;
}

TEST(FutureTest, PollFnIsPolledUntilItAnswers) {
  int polls = 0;
  Future<int> future = poll_fn_counter(polls);
  CountingWaker w;
  EXPECT_FALSE(future.poll(w.waker));
  EXPECT_FALSE(future.poll(w.waker));
  EXPECT_TRUE(future.poll(w.waker));
  EXPECT_EQ(future.take(), 30);
  EXPECT_EQ(w.target.wakes, 2);
}

Future<void> suspend_and_mark(std::vector<Waker>& handed_out, int& calls, bool& done) {
  co_await suspend_with([&](Waker w) {
    ++calls;
    // Keeps the waker instead of waking it, which lets the test choose the moment.
    handed_out.push_back(std::move(w));
  });
  done = true;
}

TEST(FutureTest, SuspendWithCallsItsFunctionOnceAndResumesAfterTheWake) {
  std::vector<Waker> handed_out;
  int calls = 0;
  bool done = false;
  Future<void> future = suspend_and_mark(handed_out, calls, done);
  CountingWaker w;
  EXPECT_FALSE(future.poll(w.waker));
  // The suspend state already exists, so this poll only checks it and does not call the function
  // again.
  EXPECT_FALSE(future.poll(w.waker));
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(handed_out.size(), 1u);
  Waker copy = handed_out[0];  // clones wake the same task
  copy.wake();
  // The copy wakes the suspend state, which forwards the wake to the task's waker.
  EXPECT_EQ(w.target.wakes, 1);
  EXPECT_TRUE(future.poll(w.waker));
  EXPECT_TRUE(done);
}

Future<void> suspend_woken_at_once(bool& done) {
  co_await suspend_with([](Waker w) { w.wake(); });
  done = true;
}

// The wake arrives while the leaf is still inside its first poll; the check after the function
// call sees it, so the chain never parks.
TEST(FutureTest, SuspendWithWokenInsideItsFunctionCompletesAtOnce) {
  bool done = false;
  Future<void> future = suspend_woken_at_once(done);
  CountingWaker w;
  EXPECT_TRUE(future.poll(w.waker));
  EXPECT_TRUE(done);
}

// A child that answers at once, or waits on the gate first when `gated`; records how deep in the
// stack it ran.
Future<int> child_at_depth(int value, Gate* gate, std::uintptr_t& lowest, std::uintptr_t& highest) {
  // Runs once the child is awaited, so it measures the depth of the resume rather than of the
  // call.
  auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  lowest = std::min(lowest, here);
  highest = std::max(highest, here);
  if (gate != nullptr) co_await poll_leaf(*gate);
  co_return value;
}

// Awaits `count` children in a loop; every `gate_every`-th one (0: none) waits on a fresh gate.
Future<long> await_in_a_loop(int count, int gate_every, std::vector<std::unique_ptr<Gate>>& gates,
                             std::uintptr_t& lowest, std::uintptr_t& highest) {
  long sum = 0;
  for (int i = 0; i < count; ++i) {
    Gate* gate = nullptr;
    // Gates are held by pointer because a waiting child keeps the raw address while the vector may
    // grow.
    if (gate_every > 0 && i % gate_every == 0) gate = gates.emplace_back(std::make_unique<Gate>()).get();
    auto child = child_at_depth(i, gate, lowest, highest);
    sum += co_await child;
  }
  co_return sum;
}

TEST(FutureTest, AwaitingChildrenThatFinishAtOnceKeepsTheStackFlat) {
  // Each loop iteration must start its child at the same depth: a chain that grew by a frame per
  // ready child overflows the stack long before a reply of this many deltas ends.
  struct Case {
    const char* name;
    int count;
    int gate_every;
  };
  // With 200,000 children and a gate at every 1000th, i = 0, 1000, ... 199,000 wait, which makes
  // 200 gates.
  const Case cases[] = {{"all ready", 200'000, 0}, {"one in a thousand pending", 200'000, 1000}, {"every one pending", 2'000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<Gate>> gates;
    // Inverted bounds, so the first child sets both.
    std::uintptr_t lowest = UINTPTR_MAX, highest = 0;
    Future<long> future = await_in_a_loop(c.count, c.gate_every, gates, lowest, highest);
    CountingWaker w;
    std::size_t opened = 0;
    while (!future.poll(w.waker)) {
      // Each pending poll must have added a gate; otherwise the test fails here instead of
      // indexing past the end.
      ASSERT_LT(opened, gates.size());
      gates[opened++]->release();
    }
    EXPECT_EQ(future.take(), static_cast<long>(c.count) * (c.count - 1) / 2);
    EXPECT_EQ(opened, gates.size());
    // Even one extra byte of depth per ready child would add up to about 200,000, well over the
    // limit of 65,536.
    EXPECT_LT(highest - lowest, 64u * 1024u);
  }
}

// suspend_always parks the frame without recording a pending leaf, which poll detects once the
// resume returns.
Future<void> awaits_plain_suspend() { co_await std::suspend_always{}; }

TEST(FutureDeathTest, SuspendingOnSomethingThatCannotWakeIsFatal) {
  EXPECT_DEATH(
      {
        Future<void> future = awaits_plain_suspend();
        CountingWaker w;
        future.poll(w.waker);
      },
      "a future suspended on something that cannot wake it");
}

// The first take destroys the frame and clears the handle, so the second finds nothing to read.
TEST(FutureDeathTest, TakingTwiceIsFatal) {
  EXPECT_DEATH(
      {
        std::vector<std::string> log;
        Future<int> future = constant(log, 1);
        CountingWaker w;
        future.poll(w.waker);
        (void)future.take();
        (void)future.take();
      },
      "future polled after its output was taken");
}

Future<int> await_started(Future<int>& child) { co_return co_await child; }

// Polling child as a root sets its context, and co_await rejects a future that has one, even with
// its output still untaken.
TEST(FutureDeathTest, AwaitingAFutureThatAlreadyRanIsFatal) {
  EXPECT_DEATH(
      {
        std::vector<std::string> log;
        Future<int> child = constant(log, 1);
        CountingWaker w;
        child.poll(w.waker);
        Future<int> parent = await_started(child);
        parent.poll(w.waker);
      },
      "a future was awaited after it had started");
}

}  // namespace
}  // namespace zazi
