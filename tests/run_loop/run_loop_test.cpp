// The Linux run loop end to end: launch, a background task whose result hops to the main thread,
// quit from there, the quit callback after the loop.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "zazi/platform/linux/linux_platform.h"

namespace {

using namespace std::chrono_literals;

struct Journal {
  std::vector<std::string> events;
  std::thread::id main_thread = std::this_thread::get_id();
  std::thread::id worker_thread;
};

zazi::Future<int> background_work(Journal& journal) {
  journal.worker_thread = std::this_thread::get_id();
  co_return 6 * 7;
}

zazi::Future<void> hop_and_quit(zazi::LinuxPlatform& platform, Journal& journal) {
  int answer = co_await platform.background_executor().spawn(background_work(journal));
  journal.events.push_back("answer " + std::to_string(answer) +
                           (std::this_thread::get_id() == journal.main_thread ? " on main" : " elsewhere"));
  platform.quit();
}

TEST(RunLoopTest, BackgroundTaskHopsToTheMainThreadAndQuits) {
  Journal journal;
  zazi::LinuxPlatform platform;
  platform.on_quit([&] { journal.events.push_back("quit callback"); });
  platform.run([&] {
    journal.events.push_back("launched");
    platform.foreground_executor().spawn(hop_and_quit(platform, journal)).detach();
  });
  EXPECT_EQ(journal.events, (std::vector<std::string>{"launched", "answer 42 on main", "quit callback"}));
  EXPECT_NE(journal.worker_thread, journal.main_thread);
}

TEST(RunLoopTest, QuitAskedTwiceEndsTheLoopOnceAndRunsTheQuitCallbackOnce) {
  int quit_callbacks = 0;
  zazi::LinuxPlatform platform;
  platform.on_quit([&] { ++quit_callbacks; });
  platform.run([&] {
    platform.quit();
    platform.quit();
  });
  EXPECT_EQ(quit_callbacks, 1);
}

TEST(RunLoopTest, BurstOfMainThreadWorkFromManyThreadsRunsInOneLoop) {
  zazi::LinuxPlatform platform;
  zazi::ForegroundExecutor foreground = platform.foreground_executor();
  zazi::BackgroundExecutor background = platform.background_executor();
  int finished = 0;
  constexpr int kTasks = 200;
  auto one = [&](int i) -> zazi::Future<void> {
    auto work = [](int n) -> zazi::Future<int> { co_return n; };
    int n = co_await background.spawn(work(i));
    if (n >= 0 && ++finished == kTasks) platform.quit();
  };
  platform.run([&] {
    for (int i = 0; i < kTasks; ++i) foreground.spawn(one(i)).detach();
  });
  EXPECT_EQ(finished, kTasks);
}

}  // namespace
