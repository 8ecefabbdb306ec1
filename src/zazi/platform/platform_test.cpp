#include "zazi/platform/platform.h"

#include <gtest/gtest.h>

#include <optional>

#include "zazi/future/test_gate.h"
#include "zazi/platform/test/test_platform.h"

namespace zazi {
namespace {

template <class T>
T ready_value(Task<T> task) {
  Waker none;
  EXPECT_TRUE(task.poll(none));  // answered at once, without any executor
  return task.take();
}

TEST(PlatformTest, FixedAnswersOfTheOperationTable) {
  TestPlatform platform;
  auto scheme = ready_value(platform.register_url_scheme("tovana"));
  ASSERT_FALSE(scheme.has_value());
  EXPECT_EQ(scheme.error().message(), "register_url_scheme unimplemented");
  auto capture = ready_value(platform.screen_capture_sources());
  ASSERT_FALSE(capture.has_value());
  EXPECT_EQ(capture.error().message(), "zadi was compiled without the screen-capture feature");
  auto path = platform.reserved_path_query();
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error().message(), "not yet implemented");
  EXPECT_FALSE(platform.reserved_none_query().has_value());
  EXPECT_EQ(platform.reserved_false_query_1(), 0u);
  EXPECT_EQ(platform.reserved_false_query_2(), 0u);
  EXPECT_TRUE(platform.reserved_true_query());
}

TEST(PlatformDeathTest, ReservedUnimplementedOperationsStopTheProgram) {
  TestPlatform platform;
  EXPECT_DEATH(platform.reserved_unimplemented_1(), "not implemented");
  EXPECT_DEATH(platform.reserved_unimplemented_2(), "not implemented");
}

TEST(TestPlatformTest, QuitIsDeliveredOnALaterTurnAndRunEndsWithTheQuitCallback) {
  TestPlatform platform;
  int quit_callbacks = 0;
  bool quit_seen_inside = true;
  platform.on_quit([&] { ++quit_callbacks; });
  platform.run([&] {
    platform.quit();
    quit_seen_inside = platform.quit_requested();
  });
  EXPECT_FALSE(quit_seen_inside);
  EXPECT_TRUE(platform.quit_requested());
  EXPECT_EQ(quit_callbacks, 1);
}

struct DropCounter {
  explicit DropCounter(int& dropped) : dropped(&dropped) {}
  DropCounter(DropCounter&& other) noexcept : dropped(std::exchange(other.dropped, nullptr)) {}
  ~DropCounter() {
    if (dropped != nullptr) ++*dropped;
  }
  int* dropped;
};

Future<void> wait_holding(TestGate& gate, DropCounter counter) {
  DropCounter held = std::move(counter);
  co_await poll_leaf(gate);
}

TEST(TestPlatformTest, TaskOutlivingItsPlatformIsDestroyedWhenDropped) {
  TestGate gate;
  int dropped = 0;
  std::optional<Task<void>> task;
  {
    TestPlatform platform;
    task.emplace(platform.foreground_executor().spawn(wait_holding(gate, DropCounter(dropped))));
    platform.run_until_parked();
  }
  EXPECT_EQ(dropped, 0);
  task.reset();  // the platform closed its dispatcher, which discards the closing run at once
  EXPECT_EQ(dropped, 1);
}

}  // namespace
}  // namespace zazi
