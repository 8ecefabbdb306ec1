#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zazi/executor/background_executor.h"
#include "zazi/executor/foreground_executor.h"
#include "zazi/platform/test/test_platform.h"

namespace zazi {
namespace {

using std::chrono::milliseconds;

// A leaf that stays pending until the test opens it; counts its polls and keeps the last waker.
struct Gate {
  bool open = false;
  int polls = 0;
  Waker waker;
  void release() {
    open = true;
    waker.wake();
  }
};

Future<void> wait_gate(Gate& gate) {
  co_await poll_fn([&gate](const Waker& w) {
    ++gate.polls;
    if (gate.open) return true;
    gate.waker = w;
    return false;
  });
}

Future<int> value_after_gate(Gate& gate, int value) {
  co_await wait_gate(gate);
  co_return value;
}

Future<int> add_one(Task<int> task) { co_return co_await task + 1; }

Future<void> record(std::vector<std::string>& log, std::string entry) {
  log.push_back(std::move(entry));
  co_return;
}

class ExecutorTest : public ::testing::Test {
 protected:
  TestPlatform platform;
  ForegroundExecutor foreground = platform.foreground_executor();
  BackgroundExecutor background = platform.background_executor();
};

TEST_F(ExecutorTest, SpawnedTaskRunsOnlyWhenTheQueueRunsAndInOrder) {
  std::vector<std::string> log;
  Task<void> first = foreground.spawn(record(log, "first"));
  Task<void> second = foreground.spawn(record(log, "second"));
  EXPECT_TRUE(log.empty());
  platform.run_until_parked();
  EXPECT_THAT(log, ::testing::ElementsAre("first", "second"));
}

TEST_F(ExecutorTest, AwaitingATaskYieldsItsOutput) {
  Gate gate;
  Task<int> inner = background.spawn(value_after_gate(gate, 41));
  Task<int> outer = foreground.spawn(add_one(std::move(inner)));
  platform.run_until_parked();
  EXPECT_FALSE(outer.is_ready());
  gate.release();
  platform.run_until_parked();
  Waker none;
  ASSERT_TRUE(outer.poll(none));
  EXPECT_EQ(outer.take(), 42);
}

}  // namespace
}  // namespace zazi
