#include "xstd/thread_heaps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "xstd/allocation_test_support.h"

namespace {

// A thread that runs what it is handed, one at a time, and stays until it goes.
class Worker {
 public:
  Worker() : thread_([this] { loop(); }) {}
  ~Worker() {
    run(nullptr);
    thread_.join();
  }
  // Runs `f` there (none: ends the thread) and waits for it.
  void run(std::function<void()> f) {
    std::unique_lock lock(mutex_);
    job_ = std::move(f);
    stop_ = !job_;
    pending_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !pending_ || stop_; });
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return pending_; });
      if (stop_) return;
      job_();
      pending_ = false;
      changed_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool pending_ = false, stop_ = false;
  std::thread thread_;
};

class ThreadHeaps : public ::testing::Test {
 protected:
  void SetUp() override {
    xstd::keep_heap_free_top(std::size_t{64} << 20);
    xstd::give_back_free_heap();
  }
  // The allocator's default value (its own adjusting of it is not restored).
  void TearDown() override { xstd::keep_heap_free_top(std::size_t{128} << 10); }
};

// A thread is noted once however often it asks, until a give-back; then again.
TEST_F(ThreadHeaps, EachThreadIsNotedOnceUntilTheNextGiveBack) {
  Worker a, b;
  EXPECT_EQ(xstd::noted_thread_heaps(), 0u);
  for (int i = 0; i < 3; ++i) {
    a.run(xstd::note_thread_heap);
    b.run(xstd::note_thread_heap);
  }
  EXPECT_EQ(xstd::noted_thread_heaps(), 2u);
  xstd::give_back_free_heap();
  EXPECT_EQ(xstd::noted_thread_heaps(), 0u);
  a.run(xstd::note_thread_heap);
  a.run(xstd::note_thread_heap);
  EXPECT_EQ(xstd::noted_thread_heaps(), 1u);
}

// A thread that noted its heap leaves one handle there as it ends, pending or taken anew; one that
// runs once asks for a give-back then too. A thread that never noted leaves none.
TEST_F(ThreadHeaps, ANotedThreadsEndLeavesOneHandleAndAOneShotThreadsAsksForAGiveBack) {
  struct Case {
    const char* name;
    bool noted, one_shot;
    bool given_back_before_end;
    std::size_t handles_after_end;
    bool asks;
  };
  const Case cases[] = {
      {"never noted", false, false, false, 0, false},
      {"noted, its handle still pending", true, false, false, 1, false},
      {"noted, its handle given back", true, false, true, 1, false},
      {"a one-shot thread, not noted since", false, true, false, 1, true},
      {"a one-shot thread, noted and given back", true, true, true, 1, true},
  };
  for (const Case& c : cases) {
    xstd::give_back_free_heap();
    (void)xstd::take_give_back_asked();
    {
      Worker w;
      if (c.one_shot) w.run(xstd::give_back_at_thread_end);
      if (c.noted) w.run(xstd::note_thread_heap);
      if (c.given_back_before_end) xstd::give_back_free_heap();
      EXPECT_EQ(xstd::noted_thread_heaps(), c.noted && !c.given_back_before_end ? 1u : 0u) << c.name;
      EXPECT_FALSE(xstd::take_give_back_asked()) << c.name << ": asked before its end";
    }
    EXPECT_EQ(xstd::noted_thread_heaps(), c.handles_after_end) << c.name;
    EXPECT_EQ(xstd::take_give_back_asked(), c.asks) << c.name;
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
using xstd::testing::resident_bytes;

// What a noted thread frees as it ends (its thread-locals' buffers), after the last give-back,
// stays resident in its heap's top, which no later free there trims: the next give-back returns it.
TEST_F(ThreadHeaps, WhatANotedThreadFreesAsItEndsGoesBackAtTheNextGiveBack) {
  constexpr std::size_t kBlocks = 4096, kBlock = 2048;
  struct Buffers {
    std::vector<void*> blocks;
    ~Buffers() {
      for (std::size_t i = blocks.size(); i-- > 0;) std::free(blocks[i]);
    }
  };
  {
    Worker w;
    w.run([] {
      xstd::note_thread_heap();
      thread_local Buffers buffers;
      for (std::size_t i = 0; i < kBlocks; ++i) {
        buffers.blocks.push_back(std::malloc(kBlock));
        std::memset(buffers.blocks.back(), 1, kBlock);
      }
    });
    xstd::give_back_free_heap();  // while the thread holds its buffers
  }
  const std::size_t before = resident_bytes();
  xstd::give_back_free_heap();
  const std::size_t after = resident_bytes();
  EXPECT_GE(before, after + (std::size_t{6} << 20)) << "resident " << before << " -> " << after;
}

// Megabytes that a noted thread held in its own heap and freed stay resident in its heap's top
// under a raised threshold, and a give-back returns them. (The sanitizers' allocators keep freed
// memory in their own way: only a build without them shows this.)
TEST_F(ThreadHeaps, AGiveBackReturnsTheFreeTopOfANotedThreadsHeap) {
  constexpr std::size_t kBlocks = 4096, kBlock = 2048;
  Worker w;
  w.run([] {
    xstd::note_thread_heap();
    std::vector<void*> blocks(kBlocks);
    for (void*& b : blocks) {
      b = std::malloc(kBlock);
      std::memset(b, 1, kBlock);
    }
    for (std::size_t i = kBlocks; i-- > 0;) std::free(blocks[i]);
  });
  const std::size_t before = resident_bytes();
  xstd::give_back_free_heap();
  const std::size_t after = resident_bytes();
  EXPECT_GE(before, after + (std::size_t{6} << 20)) << "resident " << before << " -> " << after;
}
#endif

}  // namespace
