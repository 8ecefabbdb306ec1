// The one writer of app_config.json: a burst of changes is one write, 500 ms after the last; a
// pending change is written at quit; a failed write is logged and the next change writes again.
#include "tovana_ai_chat/app_config_state/app_config_writer.h"

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "xlog/test_capture.h"
#include "xstd/test_env.h"
#include "xstd/test_temp_dir.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Drives the writer on a clock the test moves by hand: set_width changes and notifies the entity,
// wait lets time pass and runs what has become due, and the file on disk is the result.
class AppConfigWriter : public testing::Test {
 protected:
  void SetUp() override {
    config_ = t_.update([](zazi::App& app) { return app.new_entity<AppConfigState>([](auto&) { return AppConfigState{}; }); });
    writer_ = t_.update([&](zazi::App& app) { return start_app_config_writer(app, config_); });
  }
  // Drops the subscriptions, and with them the writer, while the App they belong to is still
  // alive.
  void TearDown() override { writer_.clear(); }
  fs::path file() const { return root_ / "tovana-ai-chat" / "app_config.json"; }
  std::string contents() const {
    std::ifstream in(file(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  void set_width(float width) {
    t_.update([&](zazi::App& app) {
      config_.update(app, [&](AppConfigState& c, zazi::Context<AppConfigState>& cx) {
        c.ai_chat_sidebar_width = geometry::Pixels(width);
        cx.notify();
      });
    });
  }
  void wait(milliseconds d) {
    t_.advance_clock(d);
    t_.run_until_parked();
  }

  // Member order matters: the folder and the variable exist before the App, and outlive it at
  // destruction, so no write can reach the real configuration folder.
  xstd::testing::TempDir dir_{"config-writer"};
  fs::path root_ = dir_.path();
  xstd::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", root_.string()};
  zazi::TestApp t_;
  zazi::Entity<AppConfigState> config_;
  std::vector<zazi::Subscription> writer_;
};

TEST_F(AppConfigWriter, FiftyChangesInOneSecondAreOneWriteHalfASecondAfterTheLast) {
  // Changes come 20 ms apart, well inside the 500 ms delay, so each one restarts it.
  for (int i = 1; i <= 50; ++i) {
    set_width(static_cast<float>(200 + i * 4));
    wait(milliseconds(20));
    ASSERT_FALSE(fs::exists(file())) << "written after change " << i;
  }
  // 20 ms have passed since the last change, so this makes 480 ms; the next 20 ms reach 500. The
  // width is that of the last change, 200 + 50 * 4 = 400.
  wait(milliseconds(460));
  EXPECT_FALSE(fs::exists(file()));
  wait(milliseconds(20));
  EXPECT_THAT(contents(), testing::HasSubstr("\"ai_chat_sidebar_width\":400.0"));
  // Nothing further happens without a change.
  fs::remove(file());
  wait(milliseconds(5000));
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(AppConfigWriter, APendingChangeIsWrittenAtQuit) {
  set_width(420);
  wait(milliseconds(100));
  // Only 100 ms of the delay are over, so the write found below comes from the quit handler and
  // not from the timer.
  t_.with_app([](zazi::App& app) { app.shutdown(); });
  EXPECT_THAT(contents(), testing::HasSubstr("\"ai_chat_sidebar_width\":420.0"));
  fs::remove(file());
  wait(milliseconds(1000));  // the cancelled delay writes nothing more
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(AppConfigWriter, NothingPendingWritesNothingAtQuit) {
  // Nothing was marked pending or scheduled, so the quit handler has no reason to create a file of
  // defaults.
  t_.with_app([](zazi::App& app) { app.shutdown(); });
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(AppConfigWriter, AFailedWriteIsLoggedAndTheNextChangeWritesTheWholeRecord) {
  fs::create_directories(file() / "blocked");  // a folder where the file should be
  xlog::testing::LogCapture logs("error");
  set_width(300);
  wait(milliseconds(500));
  // One failure gives one line, and its source is the writer's own file, where the error is
  // logged.
  auto lines = logs.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], testing::HasSubstr("app_config_writer.cpp"));
  EXPECT_THAT(lines[0], testing::HasSubstr("ERROR - failed to replace"));
  fs::remove_all(file());
  t_.update([&](zazi::App& app) {
    config_.update(app, [](AppConfigState& c, zazi::Context<AppConfigState>& cx) {
      // Only the address changes here. The width of 300 from the failed write still appears below,
      // because each write takes the whole record from memory.
      c.lm_studio_api_base = xstd::SharedString(std::string("http://127.0.0.1:1"));
      cx.notify();
    });
  });
  wait(milliseconds(500));
  EXPECT_THAT(contents(), testing::HasSubstr("\"ai_chat_sidebar_width\":300.0"));
  EXPECT_THAT(contents(), testing::HasSubstr("\"lm_studio_api_base\":\"http://127.0.0.1:1\""));
}

}  // namespace
}  // namespace tovana_ai_chat
