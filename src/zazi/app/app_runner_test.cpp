/*
 * Drives an AppRunner on the test platform from start-up to quit, and checks that platform
 * callbacks reach the App. The first test goes through run, while the others borrow the App from
 * the runner to register listeners and then trigger the platform by hand. Such a borrow is kept in
 * its own block, because platform callbacks enter the App themselves and a second borrow is fatal.
 */
#include "zazi/app/app_runner.h"

#include <gtest/gtest.h>

#include <vector>

#include "zazi/platform/test/test_platform.h"

namespace zazi_test {
struct Flag {
  bool set = false;
};
struct OpenSettings : zazi::ActionBase<OpenSettings> {};
}  // namespace zazi_test
XSTD_TYPE_NAME(zazi_test::Flag, "zazi_test::runner::Flag");
ZAZI_REGISTER_ACTION(zazi_test::OpenSettings, "app_runner_test::OpenSettings");

namespace zazi {
namespace {

using zazi_test::Flag;
using zazi_test::OpenSettings;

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
  // "observed" comes after "task" because start-up ends without a flush. It appears once although
  // flag was notified twice: the second notify joins the one still queued. The quit callback runs
  // after that delivery.
  EXPECT_EQ(log, (std::vector<std::string>{"started", "task", "observed", "quit callback"}));
  EXPECT_TRUE(platform->quit_requested());
}

TEST(AppRunnerTest, KeyboardLayoutObserversRunUntilTheyDecline) {
  auto platform = std::make_shared<TestPlatform>();
  AppRunner runner(platform);
  int calls = 0;
  {
    auto app = runner.app()->borrow_mut();
    // Returns true for call 1 (1 < 2) and false for call 2, which removes the observer, so the
    // third simulated change leaves calls at 2.
    app->on_keyboard_layout_change([&](App&) { return ++calls < 2; }).detach();
  }
  for (int i = 0; i < 3; ++i) platform->simulate_keyboard_layout_change();
  EXPECT_EQ(calls, 2);
}

// The platform's menu callbacks reach the App: a dock entry's action is dispatched to its global
// listeners, and a menu command is available once a listener for it exists.
TEST(AppRunnerTest, MenuCallbacksDispatchAndValidateThroughTheApp) {
  auto platform = std::make_shared<TestPlatform>();
  AppRunner runner(platform);
  std::vector<AppMenuItem> dock;
  dock.push_back({MenuActionItem("Settings", std::make_unique<OpenSettings>())});
  platform->set_dock_menu(std::move(dock));
  EXPECT_FALSE(platform->simulate_validate_app_menu_command(OpenSettings{}));

  int heard = 0;
  {
    auto app = runner.app()->borrow_mut();
    app->on_action<OpenSettings>([&](const OpenSettings&, DispatchPhase phase, App&) {
      // The listener is told the phase of each call, so counting one phase alone ties heard to the
      // number of dispatches.
      if (phase == DispatchPhase::Bubble) ++heard;
    });
  }
  EXPECT_TRUE(platform->simulate_validate_app_menu_command(OpenSettings{}));
  platform->perform_dock_menu_action(0);
  platform->run_until_parked();
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace zazi
