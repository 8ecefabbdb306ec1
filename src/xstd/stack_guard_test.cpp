#include "xstd/stack_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "xstd/test_small_stack.h"

namespace xstd {
namespace {

using testing::on_small_stack;

int deep_recursion(int n) {
  volatile char pad[512];
  pad[0] = static_cast<char>(n);
  if (n == 0) return pad[0];
  return deep_recursion(n - 1) + pad[0] - static_cast<char>(n) + 1;
}

TEST(StackGuard, SwitchesOnlyWhenTheStackRunsLow) {
  std::size_t before = stack_guard_switch_count();
  bool ran = false;
  with_stack_guard([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(stack_guard_switch_count(), before) << "the main test thread has room";

  on_small_stack(256 * 1024, [] {
    std::optional<std::size_t> left = remaining_stack();
    ASSERT_TRUE(left.has_value());
    EXPECT_LT(*left, 256u * 1024u);
    std::size_t start = stack_guard_switch_count();
    thread_local int marker = 0;
    marker = 42;
    const std::thread::id me = std::this_thread::get_id();
    int result = -1;
    // Ask for more than the thread has: the work runs on a 2 MiB segment of this same thread.
    with_stack_guard(
        [&] {
          EXPECT_EQ(std::this_thread::get_id(), me);
          EXPECT_EQ(marker, 42) << "thread-local state is the caller's";
          std::optional<std::size_t> on_segment = remaining_stack();
          ASSERT_TRUE(on_segment.has_value());
          EXPECT_GT(*on_segment, 1024u * 1024u);
          result = deep_recursion(1500);  // ~1 MiB of frames: more than the thread's own stack
        },
        512 * 1024);
    EXPECT_EQ(result, 1500);
    EXPECT_EQ(stack_guard_switch_count(), start + 1);
  });
}

// Recurses `frames` deep (more than half a KiB each), then runs `at_bottom` there.
int recurse_then(int frames, const std::function<int()>& at_bottom) {
  volatile char pad[512];
  pad[0] = 1;
  if (frames == 0) return at_bottom();
  return recurse_then(frames - 1, at_bottom) + pad[0] - 1;
}

TEST(StackGuard, NestedGuardsTakeANewSegmentWhenOneRunsLow) {
  on_small_stack(256 * 1024, [] {
    std::size_t start = stack_guard_switch_count();
    // Each level uses more than half a MiB of its segment (1,100 frames of over 512 bytes) before it
    // asks for 1.5 MiB again.
    std::function<int(int)> level = [&](int n) {
      if (n == 0) return 0;
      int out = 0;
      with_stack_guard([&] { out = 1 + recurse_then(1100, [&] { return level(n - 1); }); }, 1536 * 1024);
      return out;
    };
    EXPECT_EQ(level(3), 3);
    EXPECT_EQ(stack_guard_switch_count(), start + 3);
  });
}

// Recurses until less than `bytes` of stack remain, then runs `at_bottom` there.
int recurse_while_above(std::size_t bytes, const std::function<int()>& at_bottom) {
  volatile char pad[512];
  pad[0] = 1;
  if (remaining_stack().value_or(0) < bytes) return at_bottom();
  return recurse_while_above(bytes, at_bottom) + pad[0] - 1;
}

// A guard that ran in place, or on a segment, must not make a later one on a deeper frame or back on
// the thread's own stack believe it has the room seen then.
TEST(StackGuard, LaterGuardsStillSwitchDeeperDownAndAfterASegment) {
  on_small_stack(256 * 1024, [] {
    const std::size_t start = stack_guard_switch_count();
    with_stack_guard([] {}, 64 * 1024);  // in place: the thread has more than that left
    EXPECT_EQ(stack_guard_switch_count(), start);
    recurse_while_above(60 * 1024, [] {
      with_stack_guard([] {}, 64 * 1024);
      return 0;
    });
    EXPECT_EQ(stack_guard_switch_count(), start + 1);

    bool nested_in_place = false;
    with_stack_guard(
        [&] {
          const std::size_t on_segment = stack_guard_switch_count();
          with_stack_guard([] {}, 1024 * 1024);  // the fresh segment has room for it
          nested_in_place = stack_guard_switch_count() == on_segment;
        },
        512 * 1024);
    EXPECT_TRUE(nested_in_place);
    EXPECT_EQ(stack_guard_switch_count(), start + 2);
    // Back on the small stack: asking for the segment's room switches again.
    with_stack_guard([] {}, 1024 * 1024);
    EXPECT_EQ(stack_guard_switch_count(), start + 3);
  });
}

TEST(StackGuard, ExceptionsReachTheCaller) {
  on_small_stack(256 * 1024, [] {
    EXPECT_THROW(with_stack_guard([] { throw std::runtime_error("inside"); }, 1024 * 1024), std::runtime_error);
    // And the thread carries on normally afterwards.
    EXPECT_EQ(deep_recursion(10), 10);
  });
}

}  // namespace
}  // namespace xstd
