/*
 * Drives the installed actions through a test App with two empty windows and checks what can be
 * seen afterwards: prompts, remaining windows and a requested quit. Set-up runs xapp_init, then
 * install_app_actions, and only then opens the windows. Simulated closes and activations are
 * followed by run_until_parked, so that pending work is done before the checks.
 */
#include "tovana_ai_chat/xapp/install_app_actions.h"

#include <gtest/gtest.h>

#include "xapp/action.h"
#include "xapp/app_release.h"
#include "xlog/test_capture.h"
#include "zazi/elements/element.h"
#include "zazi/window/headless/window_test_support.h"

namespace tovana_ai_chat {
namespace {

class AppActions : public testing::Test {
 protected:
  void SetUp() override {
    app_.t.update([](zazi::App& app) {
      xapp::xapp_init(xapp::app_release(), app);
      install_app_actions(app);
    });
    first_ = app_.open([](zazi::Window&, zazi::App&) { return zazi::into_element(zazi::Empty{}); });
    second_ = app_.open([](zazi::Window&, zazi::App&) { return zazi::into_element(zazi::Empty{}); });
  }
  bool quit() {
    app_.t.run_until_parked();  // the test platform notes a quit in a task of its own
    return app_.t.platform().quit_requested();
  }
  void dispatch(const zazi::Action& action) {
    app_.t.update([&](zazi::App& app) { app.dispatch_action(action); });
  }
  // False also when the window can no longer be updated, for example after it closed.
  bool has_prompt(zazi::AnyWindowHandle h) {
    auto shown = app_.update_window(h, [](zazi::Window& w, zazi::App&) { return w.has_prompt(); });
    return shown && *shown;
  }
  std::size_t open_windows() {
    return app_.t.update([](zazi::App& app) { return zazi::window_handles(app).size(); });
  }

  zazi::WindowTestApp app_;
  zazi::AnyWindowHandle first_;
  zazi::AnyWindowHandle second_;
};

TEST_F(AppActions, ClosingTheLastWindowQuitsAndNotBefore) {
  app_.windows.last().simulate_close();
  app_.t.run_until_parked();
  // One of the two windows is left, so the observer has run once without a quit.
  EXPECT_EQ(open_windows(), 1u);
  EXPECT_FALSE(quit());
  app_.windows.at(0).simulate_close();
  app_.t.run_until_parked();
  EXPECT_TRUE(quit());
}

TEST_F(AppActions, QuitLogsOnceAndQuits) {
  // Starts capturing before the dispatch, otherwise the quit record would be missed.
  xlog::testing::LogCapture logs("xapp=debug");
  dispatch(xapp::action::Quit{});
  EXPECT_TRUE(quit());
  EXPECT_EQ(logs.count("DEBUG - quit"), 1u);
}

TEST_F(AppActions, AboutAndCloseWindowActOnTheActiveWindowOnly) {
  app_.windows.at(0).simulate_active(false);
  app_.windows.last().simulate_active(false);
  app_.t.run_until_parked();
  dispatch(xapp::action::About{});
  dispatch(xapp::action::CloseWindow{});
  // With both windows inactive, active_window finds none and both actions return early.
  EXPECT_FALSE(has_prompt(first_));
  EXPECT_FALSE(has_prompt(second_));
  EXPECT_EQ(open_windows(), 2u);

  app_.windows.at(0).simulate_active(true);
  app_.t.run_until_parked();
  dispatch(xapp::action::About{});
  EXPECT_TRUE(has_prompt(first_));
  EXPECT_FALSE(has_prompt(second_));
  // The prompt opened by About is still unanswered here and must not keep the window from closing.
  dispatch(xapp::action::CloseWindow{});
  EXPECT_EQ(open_windows(), 1u);
  EXPECT_FALSE(quit());
}

}  // namespace
}  // namespace tovana_ai_chat
