/*
 * Runs the model list refresh loop against a fake clock and a scripted HTTP client, so hours of
 * waiting pass at once. A test queues its replies, starts the loop, advances the clock and then
 * pumps until the provider entity or the captured error log shows the outcome. The count of sent
 * requests serves two ends: it shows when a request went out and, when it stays still over later
 * hours, that the loop has ended. Replies have to be queued before the clock reaches the request
 * that uses them.
 */
#include "tovana_ai_chat/model_lists/schedule_update_models.h"

#include <gtest/gtest.h>

#include "ai/provider/fake_http_client_test_support.h"
#include "ai/provider/provider_entities.h"
#include "xlog/test_capture.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

using namespace std::chrono_literals;

// Builds an LM Studio reply in which only the ids vary. {"b", "c"} gives two objects with one
// comma between them, and an empty list gives {"data":[]}, a well-formed reply that serves no
// models.
std::string lm_list(std::initializer_list<const char*> ids) {
  std::string out = R"({"data":[)";
  bool first = true;
  for (const char* id : ids) {
    if (!first) out += ",";
    first = false;
    out += std::string(R"({"id":")") + id +
           R"(","object":"model","type":"llm","publisher":"p","arch":"a","compatibility_type":"c","quantization":"q",)"
           R"("state":"s","max_context_length":1})";
  }
  return out + "]}";
}

class RefreshLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runtime goes in as a global in an update of its own, so it is there before a provider is
    // made or a loop started.
    t_.update([](zazi::App& app) { app.set_global(xruntime::IoRuntime::create(1)); });
    provider_ = t_.update([&](zazi::App& app) { return ai::new_lm_studio_provider(app, client_); });
  }

  std::vector<std::string> errors() { return log_.lines(); }
  std::size_t sent() { return client_->sent().size(); }
  // The ids of the provider's fetched list; "placeholder" before any.
  std::string models() {
    return t_.read(*provider_, [](const ai::Provider& p) {
      const auto& fetched = p.get_if<ai::LMStudioProvider>()->models;
      // An unset list and an empty one must stay apart: the first reads as "placeholder", the
      // second as an empty string.
      if (!fetched) return std::string("placeholder");
      std::string out;
      for (const auto& m : *fetched) out += (out.empty() ? "" : ",") + ai::model_id(m).str();
      return out;
    });
  }
  void start() {
    // The loop gets only a weak handle, which is what lets the tests release the provider under a
    // running loop.
    t_.update([&](zazi::App& app) { start_model_list_refresh(provider_->downgrade(), app); });
  }
  // Moves the fake clock and lets the runtime's work come back.
  void advance(zazi::Duration d) {
    t_.advance_clock(d);
    t_.run_until_parked();
  }
  // Needed after advance() where a reply comes back through the runtime: the clock alone does not
  // say when it has been stored. The 10 s limit turns a condition that never comes true into a
  // failed assertion.
  bool settle_until(auto done) { return xruntime::testing::pump_until(t_, done, std::chrono::seconds(10)); }

  // Shared with the provider, so a test can still queue replies and count requests once the
  // provider exists.
  std::shared_ptr<ai::testing::FakeHttpClient> client_ = std::make_shared<ai::testing::FakeHttpClient>();
  zazi::TestApp t_;
  // Optional because it can only be made in SetUp, after the runtime, and so that a test can drop
  // its strong handle with reset().
  std::optional<zazi::Entity<ai::Provider>> provider_;
  // Last, so the sink goes before the app does.
  xlog::testing::LogCapture log_{"error"};
};

TEST_F(RefreshLoopTest, FirstAfterOneSecondThenAfterEachHour) {
  client_->reply(200, lm_list({"a"}));
  client_->reply(200, lm_list({"b", "c"}));
  client_->reply(200, lm_list({}));
  start();
  // The two steps pin the delay from both sides: no request at 999 ms, one at 1000 ms.
  advance(999ms);
  EXPECT_EQ(sent(), 0u);
  advance(1ms);
  ASSERT_TRUE(settle_until([&] { return models() == "a"; })) << models();
  EXPECT_EQ(client_->sent().at(0).uri, "http://localhost:1234/api/v0/models");

  // 3600 s after the fetch, then the 1 s wait again.
  advance(3600s);
  EXPECT_EQ(sent(), 1u);
  advance(1s);
  ASSERT_TRUE(settle_until([&] { return models() == "b,c"; })) << models();
  EXPECT_EQ(sent(), 2u);

  // One step across both waits, 3600 s + 1 s, must bring exactly one more request.
  advance(3601s);
  // An empty served list replaces the earlier one (no placeholder comes back).
  ASSERT_TRUE(settle_until([&] { return models().empty(); })) << models();
  EXPECT_EQ(sent(), 3u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(RefreshLoopTest, FailureEndsTheLoopAndKeepsTheList) {
  client_->reply(200, lm_list({"a"}));
  client_->reply(404, "");
  // Stays unused. A loop that went on after the 404 would fetch it, and models() would turn to
  // "never".
  client_->reply(200, lm_list({"never"}));
  start();
  advance(1s);
  ASSERT_TRUE(settle_until([&] { return models() == "a"; }));
  advance(3601s);
  ASSERT_TRUE(settle_until([&] { return !errors().empty(); }));
  ASSERT_EQ(errors().size(), 1u);
  const std::string line = errors()[0];
  EXPECT_NE(line.find("Failed to request models, provider_name=LM Studio"), std::string::npos) << line;
  EXPECT_NE(line.find("LM Studio request models error: 404 Not Found"), std::string::npos) << line;
  EXPECT_NE(line.find("schedule_update_models.cpp"), std::string::npos) << line;
  // Three more full periods, enough for three requests if the loop were still alive.
  for (int i = 0; i < 3; ++i) advance(3601s);
  EXPECT_EQ(sent(), 2u);
  EXPECT_EQ(models(), "a");
}

TEST_F(RefreshLoopTest, UnreachableServerStopsAtTheFirstRequest) {
  // Fails without any HTTP status, unlike the 404 above, yet must end in the log and stop the loop
  // in the same way.
  client_->fail("Request error, Couldn't connect to server");
  start();
  advance(1s);
  ASSERT_TRUE(settle_until([&] { return !errors().empty(); }));
  EXPECT_NE(errors()[0].find("Couldn't connect to server"), std::string::npos) << errors()[0];
  EXPECT_EQ(models(), "placeholder");
  // 7202 s is two periods of 3601 s, so a surviving loop would have sent again.
  advance(7202s);
  EXPECT_EQ(sent(), 1u);
}

TEST_F(RefreshLoopTest, EndsQuietlyOnceTheProviderIsGone) {
  client_->reply(200, lm_list({"a"}));
  // Queued so that a wrongly sent second request would succeed and show in the count, not fail for
  // want of a reply.
  client_->reply(200, lm_list({"b"}));
  start();
  advance(1s);
  ASSERT_TRUE(settle_until([&] { return models() == "a"; }));
  provider_.reset();
  t_.update([](zazi::App&) {});  // the flush releases the entity
  advance(3601s);
  advance(3601s);
  EXPECT_EQ(sent(), 1u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(RefreshLoopTest, ProviderGoneWhileTheRequestRuns) {
  auto gate = std::make_shared<ai::testing::Gate>();
  client_->reply(200, lm_list({"a"}), gate);
  start();
  advance(1s);
  // The provider may go only after the request is out and while the gate still holds the reply;
  // released earlier, it would test the case above instead.
  ASSERT_TRUE(settle_until([&] { return sent() == 1u; }));
  provider_.reset();
  t_.update([](zazi::App&) {});
  // The reply now arrives with no entity left to store it in. It must be dropped without an error
  // line or another request.
  gate->open();
  t_.run_until_parked();
  advance(3601s);
  EXPECT_EQ(sent(), 1u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(RefreshLoopTest, LastFinisherWins) {
  auto slow = std::make_shared<ai::testing::Gate>();
  client_->reply(200, lm_list({"first-sent"}), slow);
  client_->reply(200, lm_list({"second-sent"}));
  // Two loops on one provider both send after 1 s. The first request's reply is held back, so the
  // second is stored first and then overwritten once the gate opens: the order of finishing
  // decides, not the order of sending.
  start();
  start();
  advance(1s);
  ASSERT_TRUE(settle_until([&] { return models() == "second-sent"; })) << models();
  slow->open();
  ASSERT_TRUE(settle_until([&] { return models() == "first-sent"; })) << models();
  EXPECT_EQ(sent(), 2u);
}

TEST_F(RefreshLoopTest, ScheduleStartsOneLoopPerProvider) {
  // Uses the same client as the LM Studio provider, so the replies below must be queued in the
  // order the providers are passed to schedule_update_models.
  auto ollama = t_.update([&](zazi::App& app) { return ai::new_ollama_provider(app, client_); });
  client_->reply(200, lm_list({"a"}));
  client_->reply(200, R"({"models":[{"name":"qwen3:8b","modified_at":"t","size":1}]})");
  t_.update([&](zazi::App& app) { schedule_update_models({*provider_, ollama}, app); });
  advance(1s);
  ASSERT_TRUE(settle_until([&] { return sent() == 2u && models() == "a"; }));
  // A second wait, because the request count rises before the Ollama reply has been stored.
  ASSERT_TRUE(settle_until([&] {
    return t_.read(ollama, [](const ai::Provider& p) { return p.get_if<ai::OllamaProvider>()->models.has_value(); });
  }));
  auto sent_requests = client_->sent();
  EXPECT_EQ(sent_requests[0].uri, "http://localhost:1234/api/v0/models");
  EXPECT_EQ(sent_requests[1].uri, "http://localhost:11434/api/tags");
}

}  // namespace
}  // namespace tovana_ai_chat
