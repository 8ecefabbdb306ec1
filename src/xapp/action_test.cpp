/*
 * Checks the build's release identity and the application's actions, from parsing a channel text
 * to the decision to quit. The action tests call the listeners through a TestApp: update hands
 * them the App, and run_until_parked comes before the platform's quit_requested is read. About
 * needs the AppRelease global, so one test stores it with xapp_init and the death test relies on
 * its absence.
 */
#include "xapp/action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "xlog/log.h"
#include "xlog/test_capture.h"
#include "zazi/app/test_app.h"

namespace xapp {
namespace {

TEST(AppChannel, ParsesOnlyTheExactNames) {
  struct Case {
    const char* text;
    std::optional<AppChannel> channel;
  };
  const Case cases[] = {
      {"STABLE", AppChannel::STABLE}, {"BETA", AppChannel::BETA}, {"stable", std::nullopt}, {"Beta", std::nullopt},
      {"", std::nullopt},             {" BETA", std::nullopt},     {"BETA\n", std::nullopt}, {"NIGHTLY", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = app_channel_from_str(c.text);
    ASSERT_EQ(parsed.has_value(), c.channel.has_value());
    // An accepted text must survive the round trip through app_channel_text. A refused one such as
    // "stable" has no channel to print, yet app_channel_or_stable below still turns it into
    // STABLE.
    if (c.channel) {
      EXPECT_EQ(*parsed, *c.channel);
      EXPECT_EQ(app_channel_text(*parsed), c.text);
    }
    EXPECT_EQ(app_channel_or_stable(c.text), c.channel.value_or(AppChannel::STABLE));
  }
  EXPECT_EQ(static_cast<int>(AppChannel::STABLE), 0);
  EXPECT_EQ(static_cast<int>(AppChannel::BETA), 1);
}

TEST(AppRelease, BuildIdentityAndAboutMessage) {
  const AppRelease& release = app_release();
  EXPECT_EQ(release.name, "Tovana AI Chat");
  EXPECT_EQ(release.version, "0.9.4");
  EXPECT_EQ(release.channel, AppChannel::STABLE);
  EXPECT_FALSE(release.tagline.empty());
  EXPECT_EQ(release.tagline.find('\n'), std::string::npos);
  EXPECT_EQ(about_message(release), "Tovana AI Chat STABLE v0.9.4");
  // Changed on a copy, since app_release hands out one const object shared by the whole process.
  AppRelease beta = release;
  beta.channel = AppChannel::BETA;
  EXPECT_EQ(about_message(beta), "Tovana AI Chat BETA v0.9.4");
  EXPECT_EQ(&app_release(), &release);
}

TEST(AppActions, RegisteredUnderTheirNamesAndEqualByType) {
  zazi::ActionManager manager;
  for (const char* name : {"action::About", "action::Quit", "action::CloseWindow"}) {
    SCOPED_TRACE(name);
    auto built = manager.build_action(name);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ((*built)->name(), name);
    // The clone is a separate object, so equality has to come from the type and not from the
    // address.
    EXPECT_TRUE((*built)->equals(*(*built)->boxed_clone()));
  }
  EXPECT_EQ(manager.name_for_type(zazi::type_id<action::Quit>()), "action::Quit");
  EXPECT_FALSE(action::Quit{}.equals(action::About{}));
  EXPECT_TRUE(action::Quit{}.equals(action::Quit{}));
}

TEST(AppActions, QuitActsOnlyOnBubblingQuitAndLogsOnce) {
  zazi::TestApp t;
  xlog::testing::LogCapture log("debug");
  struct Case {
    std::unique_ptr<zazi::Action> action;
    DispatchPhase phase;
    bool quits;
  };
  // Filled by push_back because a unique_ptr cannot be copied out of an initializer list. The
  // bubbling Quit stands last: the cases share one TestApp, and an earlier quit could spoil the
  // false the others expect.
  std::vector<Case> cases;
  cases.push_back({std::make_unique<action::Quit>(), DispatchPhase::Capture, false});
  cases.push_back({std::make_unique<action::CloseWindow>(), DispatchPhase::Bubble, false});
  cases.push_back({std::make_unique<action::Quit>(), DispatchPhase::Bubble, true});
  for (const Case& c : cases) {
    t.update([&](zazi::App& app) { quit_action(*c.action, c.phase, app); });
    t.run_until_parked();
    EXPECT_EQ(t.platform().quit_requested(), c.quits);
  }
  // Three calls leave one line, because the phase and type check returns before the logging for
  // the first two.
  EXPECT_EQ(log.count("DEBUG - quit"), 1u);
}

TEST(AppActions, InitStoresTheReleaseForAbout) {
  zazi::TestApp t;
  AppRelease beta = app_release();
  beta.channel = AppChannel::BETA;
  t.update([&](zazi::App& app) { xapp_init(beta, app); });
  t.update([&](zazi::App& app) {
    EXPECT_EQ(app.global<AppRelease>(), beta);
    // No window is active: About shows nothing and quits nothing.
    dispatch_app_action(action::About{}, DispatchPhase::Bubble, app);
  });
  t.run_until_parked();
  EXPECT_FALSE(t.platform().quit_requested());
}

// The app is built inside the statement because EXPECT_DEATH runs it in a child process. The type
// name in the message is the text given to XSTD_TYPE_NAME for AppRelease, so the two must change
// together.
TEST(AppActionsDeathTest, AboutWithoutTheReleaseIsFatal) {
  EXPECT_DEATH(
      {
        zazi::TestApp t;
        t.update([](zazi::App& app) { about_action(action::About{}, DispatchPhase::Bubble, app); });
      },
      "no global of type xapp::app_release::AppRelease exists");
}

TEST(AppActions, OnlyTheLastWindowClosedQuits) {
  zazi::TestApp t;
  // Two windows open; one closes: the other keeps the program running.
  zazi::WindowId first = t.with_app([](zazi::App& app) { return app.window_ids()->reserve(); });
  zazi::WindowId second = t.with_app([](zazi::App& app) { return app.window_ids()->reserve(); });
  t.with_app([&](zazi::App& app) { return app.window_ids()->release(first); });
  t.update([](zazi::App& app) { quit_when_last_window_closed(app); });
  t.run_until_parked();
  EXPECT_FALSE(t.platform().quit_requested());
  // The live count went from 2 to 1 with the first release and reaches 0 here, the one value at
  // which quit_when_last_window_closed quits.
  t.with_app([&](zazi::App& app) { return app.window_ids()->release(second); });
  t.update([](zazi::App& app) { quit_when_last_window_closed(app); });
  t.run_until_parked();
  EXPECT_TRUE(t.platform().quit_requested());
}

}  // namespace
}  // namespace xapp
