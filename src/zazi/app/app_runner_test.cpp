#include "zazi/app/app_runner.h"

#include <gtest/gtest.h>

#include <vector>

#include "zazi/platform/test/test_platform.h"

namespace zazi_test {
struct Flag {
  bool set = false;
};
}  // namespace zazi_test
XSTD_TYPE_NAME(zazi_test::Flag, "zazi_test::runner::Flag");

namespace zazi {
namespace {

using zazi_test::Flag;

TEST(AppRunnerTest, StartupEffectsWaitForTheNextEntryAndQuitRunsShutdown) {
  auto platform = std::make_shared<TestPlatform>();
  AppRunner runner(platform);
  std::vector<std::string> log;
  runner.run([&](App& app) {
    auto flag = app.new_entity<Flag>([](Context<Flag>&) { return Flag{}; });
    app.observe(flag, [&](App&) { log.push_back("observed"); }).detach();
    app.on_app_quit([&](App&) -> Future<void> {
         log.push_back("quit callback");
         co_return;
       }).detach();
    flag.update(app, [](Flag&, Context<Flag>& cx) { cx.notify(); });
    log.push_back("started");
    // A task: the first entry after start-up delivers what start-up queued, then quits.
    app.spawn([&, flag](AsyncApp& cx) -> Future<void> {
         (void)cx.update([&](App& app) {
           log.push_back("task");
           flag.update(app, [](Flag& f, Context<Flag>& cx) {
             f.set = true;
             cx.notify();
           });
           app.quit();
         });
         co_return;
       }).detach();
  });
  EXPECT_EQ(log, (std::vector<std::string>{"started", "task", "observed", "quit callback"}));
  EXPECT_TRUE(platform->quit_requested());
}

TEST(AppRunnerTest, KeyboardLayoutObserversRunUntilTheyDecline) {
  auto platform = std::make_shared<TestPlatform>();
  AppRunner runner(platform);
  int calls = 0;
  {
    auto app = runner.app()->borrow_mut();
    app->on_keyboard_layout_change([&](App&) { return ++calls < 2; }).detach();
  }
  for (int i = 0; i < 3; ++i) platform->simulate_keyboard_layout_change();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace zazi
