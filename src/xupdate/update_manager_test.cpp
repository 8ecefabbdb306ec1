#include "xupdate/update_manager.h"

#include <condition_variable>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "network_http_client/network_http_client.h"
#include "network_http_client/test_server.h"
#include "xlog/log.h"
#include "xlog/test_capture.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "xupdate/xrequest_release.h"
#include "zazi/app/test_app.h"

namespace xupdate {
namespace {

using namespace std::chrono_literals;
using network_http_client::testing::LoopbackServer;
using xruntime::testing::pump_until;

// A release endpoint on loopback: answers GET /release with the configured reply, counts requests,
// and can hold its answer back until released.
class ReleaseServer {
 public:
  ReleaseServer() {
    server_.server().Get("/release", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++requests_;
      queries_.push_back(req.params);
      cv_.notify_all();
      cv_.wait(lock, [&] { return !hold_; });
      res.status = status_;
      res.set_content(body_, "application/json");
    });
    server_.start();
  }
  ~ReleaseServer() {
    release();
    server_.stop();
  }
  void reply(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  void hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    cv_.notify_all();
  }
  int requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  httplib::Params last_query() {
    std::lock_guard lock(mutex_);
    return queries_.back();
  }
  std::string origin() const { return server_.url(""); }

 private:
  LoopbackServer server_;
  std::mutex mutex_;
  std::condition_variable cv_;
  int status_ = 200;
  std::string body_;
  bool hold_ = false;
  int requests_ = 0;
  std::vector<httplib::Params> queries_;
};

std::string release_body(std::string_view version) {
  return std::string(R"({"appVersion":")") + std::string(version) + R"(","url":"https://downloads.test/setup"})";
}

class LogCapture : public xlog::testing::LogCapture {
 public:
  LogCapture() : xlog::testing::LogCapture("xupdate=debug") {}
};

class Updater : public testing::Test {
 protected:
  void SetUp() override {
    t_.update([](zazi::App& app) { xruntime::init(app); });
    client_ = network_http_client::NetworkHttpClient::create();
  }

  zazi::Entity<UpdateState> make_state(std::string_view version, xapp::AppChannel channel,
                                       UpdateStatus status = UpdateStatus::idle()) {
    UpdateState s;
    s.app_id = xstd::SharedString("app-id-1");
    s.app_name = xstd::SharedString("Tovana AI Chat");
    s.app_version = *parse_semver(version);
    s.app_channel = channel;
    s.status = std::move(status);
    auto state = t_.update([&](zazi::App& app) {
      return app.new_entity<UpdateState>([&](zazi::Context<UpdateState>&) { return s; });
    });
    subscriptions_.push_back(t_.update([&](zazi::App& app) { return app.observe(state, [this](zazi::App&) { ++notified_; }); }));
    return state;
  }

  void install(const zazi::Entity<UpdateState>& state, std::optional<std::string> server) {
    t_.update([&](zazi::App& app) { init(state, client_, std::move(server), app); });
  }

  bool in_progress() {
    return t_.with_app([](zazi::App& app) { return app.global<UpdateManager>().update_task->borrow()->has_value(); });
  }

  // One automatic check, waited for to its end.
  void check_once(UpdateCheck kind = UpdateCheck::Automatic) {
    int before = server_.requests();
    t_.update([&](zazi::App& app) { update_check(app, kind); });
    ASSERT_TRUE(pump_until(t_, [&] { return server_.requests() > before && !in_progress(); }));
  }

  // update_manager_run alone, its outcome returned.
  tl::expected<void, zazi::Error> run_once(const zazi::Entity<UpdateState>& state) {
    auto out = std::make_shared<std::optional<tl::expected<void, zazi::Error>>>();
    t_.update([&](zazi::App& app) {
      app.spawn([&, out](zazi::WeakApp& cx) -> zazi::Future<void> {
           auto run = update_manager_run(client_, state, cx, server_.origin());
           *out = co_await run;
         })
          .detach();
    });
    EXPECT_TRUE(pump_until(t_, [&] { return out->has_value(); }));
    return out->value_or(tl::unexpected(zazi::Error("never ended")));
  }

  UpdateStatus status(const zazi::Entity<UpdateState>& state) {
    return t_.read(state, [](const UpdateState& s) { return s.status; });
  }

  ReleaseServer server_;
  zazi::TestApp t_;
  std::shared_ptr<network_http_client::NetworkHttpClient> client_;
  std::vector<zazi::Subscription> subscriptions_;
  int notified_ = 0;
};

TEST_F(Updater, ComparesTheReleaseWithTheRunningVersion) {
  struct Case {
    const char* running;
    const char* release;
    bool newer;
  };
  const Case cases[] = {
      {"0.9.4", "0.9.5", true},          {"0.9.4", "0.9.4", false},     {"0.9.4", "0.9.3", false},
      {"1.2.0", "1.2.0+b", true},        {"1.2.0+b", "1.2.0", false},   {"1.2.0", "1.2.0-beta.1", false},
      {"1.2.0-beta.1", "1.2.0", true},   {"0.9.4", "1.0.0-rc.1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.running) + " vs " + c.release);
    auto state = make_state(c.running, xapp::AppChannel::STABLE);
    install(state, server_.origin());
    server_.reply(200, release_body(c.release));
    notified_ = 0;
    check_once();
    if (c.newer) {
      EXPECT_EQ(status(state), UpdateStatus::updated(*parse_semver(c.release), "https://downloads.test/setup"));
    } else {
      EXPECT_EQ(status(state), UpdateStatus::idle());
    }
    // Idle is set again (and told) even when it was Idle already.
    EXPECT_EQ(notified_, 1);
    subscriptions_.clear();
  }
}

TEST_F(Updater, AsksForTheChannelOnThisPlatform) {
  auto state = make_state("0.9.4", xapp::AppChannel::BETA);
  install(state, server_.origin());
  server_.reply(200, release_body("0.9.4"));
  check_once();
  auto query = server_.last_query();
  auto value = [&](const char* key) { return query.count(key) ? query.find(key)->second : std::string("<none>"); };
  EXPECT_EQ(value("app_id"), "app-id-1");
  EXPECT_EQ(value("app_channel"), "beta");
  EXPECT_EQ(value("os"), "linux");
  EXPECT_EQ(value("arch"), std::string(machine_arch()));
  EXPECT_EQ(value("app_version"), "<none>");
}

TEST_F(Updater, AFoundReleaseIsTheBaselineOfLaterChecks) {
  auto state = make_state("1.1.0", xapp::AppChannel::STABLE,
                          UpdateStatus::updated(*parse_semver("1.2.0"), "https://downloads.test/old"));
  install(state, server_.origin());
  server_.reply(200, release_body("1.2.0"));
  check_once();
  EXPECT_EQ(status(state), UpdateStatus::updated(*parse_semver("1.2.0"), "https://downloads.test/old"));
  EXPECT_EQ(notified_, 0);

  server_.reply(200, release_body("1.3.0"));
  check_once();
  EXPECT_EQ(status(state), UpdateStatus::updated(*parse_semver("1.3.0"), "https://downloads.test/setup"));
  EXPECT_EQ(notified_, 1);
}

TEST_F(Updater, LogsWhenTheRunningVersionIsTheLatest) {
  LogCapture log;
  auto state = make_state("0.9.4", xapp::AppChannel::STABLE);
  install(state, server_.origin());
  server_.reply(200, release_body("0.9.4"));
  check_once();
  EXPECT_TRUE(log.contains("app latest, app_version=0.9.4, release_app_version=0.9.4"));
  EXPECT_TRUE(log.contains("update_check=Automatic"));
  EXPECT_TRUE(log.contains("path=" + server_.origin() + "/release?app_id=app-id-1&app_channel=stable&os=linux"));
}

TEST_F(Updater, RunFailuresCarryTheBody) {
  struct Case {
    int status;
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {404, "Not here", "request release, body=Not here"},
      {500, release_body("9.9.9"), "request release, body=" + release_body("9.9.9")},
      {200, "{oops", "deserialize release, body={oops"},
      {200, R"({"appVersion":"x","url":"u"})", R"(deserialize release, body={"appVersion":"x","url":"u"})"},
      {200, R"({"appVersion":"1.0.0"})", R"(deserialize release, body={"appVersion":"1.0.0"})"},
      {200, "\xFF", "deserialize release, body=\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto state = make_state("0.9.4", xapp::AppChannel::STABLE);
    server_.reply(c.status, c.body);
    auto result = run_once(state);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), c.message);
    // The run leaves the status to its caller.
    EXPECT_EQ(status(state), UpdateStatus::idle());
  }
  // The reader's own message stays attached as the cause.
  auto state = make_state("0.9.4", xapp::AppChannel::STABLE);
  server_.reply(200, R"({"url":"u"})");
  auto result = run_once(state);
  ASSERT_FALSE(result.has_value());
  EXPECT_THAT(result.error().causes(), testing::ElementsAre(testing::HasSubstr("missing field `appVersion`")));
}

TEST_F(Updater, FailedAutomaticCheckIsIdleAndManualShowsTheError) {
  LogCapture log;
  auto state = make_state("0.9.4", xapp::AppChannel::STABLE,
                          UpdateStatus::updated(*parse_semver("1.0.0"), "https://downloads.test/x"));
  install(state, server_.origin());
  server_.reply(503, "busy");
  check_once(UpdateCheck::Automatic);
  EXPECT_EQ(status(state), UpdateStatus::idle());
  EXPECT_TRUE(log.contains("ERROR - update, error=request release, body=busy"));
  check_once(UpdateCheck::Manual);
  EXPECT_EQ(status(state), UpdateStatus::error("request release, body=busy"));
  EXPECT_EQ(notified_, 2);
}

TEST_F(Updater, WithoutAServerNothingIsAsked) {
  auto state = make_state("0.9.4", xapp::AppChannel::BETA);
  install(state, std::nullopt);
  auto loop = t_.update([](zazi::App& app) { return update_manager_start(app); });
  t_.run_until_parked();
  t_.advance_clock(600s);
  EXPECT_FALSE(in_progress());
  EXPECT_EQ(server_.requests(), 0);
  EXPECT_EQ(status(state), UpdateStatus::idle());
  EXPECT_EQ(notified_, 0);
}

TEST_F(Updater, ChecksAtOnceThenEveryIntervalOfTheChannel) {
  struct Case {
    xapp::AppChannel channel;
    zazi::Duration interval;
  };
  const Case cases[] = {{xapp::AppChannel::STABLE, 3600s}, {xapp::AppChannel::BETA, 60s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(xapp::app_channel_text(c.channel));
    int base = server_.requests();
    auto state = make_state("0.9.4", c.channel);
    install(state, server_.origin());
    server_.reply(200, release_body("0.9.4"));
    auto loop = t_.update([](zazi::App& app) { return update_manager_start(app); });
    ASSERT_TRUE(pump_until(t_, [&] { return server_.requests() == base + 1 && !in_progress(); }));
    t_.advance_clock(c.interval - 1s);
    EXPECT_FALSE(pump_until(t_, [&] { return server_.requests() > base + 1; }, 200ms));
    t_.advance_clock(1s);
    ASSERT_TRUE(pump_until(t_, [&] { return server_.requests() == base + 2 && !in_progress(); }));
    t_.advance_clock(c.interval);
    ASSERT_TRUE(pump_until(t_, [&] { return server_.requests() == base + 3 && !in_progress(); }));
  }
}

TEST_F(Updater, OneRunAtATimeAndTicksAreNotQueued) {
  auto state = make_state("0.9.4", xapp::AppChannel::BETA);
  install(state, server_.origin());
  server_.reply(200, release_body("1.0.0"));
  server_.hold();
  auto loop = t_.update([](zazi::App& app) { return update_manager_start(app); });
  ASSERT_TRUE(pump_until(t_, [&] { return server_.requests() == 1; }));
  for (int i = 0; i < 5; ++i) t_.advance_clock(60s);
  EXPECT_FALSE(pump_until(t_, [&] { return server_.requests() > 1; }, 200ms));
  EXPECT_TRUE(in_progress());
  server_.release();
  ASSERT_TRUE(pump_until(t_, [&] { return !in_progress(); }));
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_EQ(status(state), UpdateStatus::updated(*parse_semver("1.0.0"), "https://downloads.test/setup"));
  t_.advance_clock(60s);
  ASSERT_TRUE(pump_until(t_, [&] { return server_.requests() == 2 && !in_progress(); }));
}

TEST_F(Updater, TheLoopOutlivesTheAppLoggingEachTick) {
  auto state = make_state("0.9.4", xapp::AppChannel::BETA);
  install(state, server_.origin());
  server_.reply(200, release_body("0.9.4"));
  auto loop = t_.update([](zazi::App& app) { return update_manager_start(app); });
  ASSERT_TRUE(pump_until(t_, [&] { return server_.requests() == 1 && !in_progress(); }));
  subscriptions_.clear();
  LogCapture log;
  t_.drop_app();
  t_.advance_clock(60s);
  t_.advance_clock(60s);
  EXPECT_TRUE(log.contains("ERROR - app was released"));
  EXPECT_EQ(server_.requests(), 1);
}

TEST(UpdaterDeathTest, StartWithoutInitIsFatal) {
  EXPECT_DEATH(
      {
        zazi::TestApp t;
        auto loop = t.update([](zazi::App& app) { return update_manager_start(app); });
      },
      "no global of type xupdate::update_manager::UpdateManager exists");
}

}  // namespace
}  // namespace xupdate
