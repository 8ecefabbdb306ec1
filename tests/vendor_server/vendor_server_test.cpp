/*
 * Checks transcript parsing on small texts and on the stored fixtures, then drives grouped streams
 * through a real server with concurrent clients. Each client posts on its own thread and collects
 * bytes as they arrive, while the test thread polls its state and the group's counters until a
 * deadline. Polling is needed because a piece written by the server reaches the client some time
 * later.
 */
#include "vendor_server.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vendor_server {
namespace {

// The last case combines all three cuts: "ab\n" becomes "ab\r\n" and is split after three bytes,
// then the marker restarts the count, so "c\r\n" stays whole.
TEST(Transcript, SettingsAndPieces) {
  struct Case {
    std::string text;
    int status;
    std::string content_type;
    std::vector<std::string> pieces;
    bool chunked;
  } cases[] = {
      {"====\na\nb\n", 200, "text/event-stream", {"a\nb\n"}, true},
      {"# note\nstatus 404\ncontent-type text/plain\nwhole\n====\n404 Not Found", 404, "text/plain", {"404 Not Found"}, false},
      {"split 2\n====\nabcde", 200, "text/event-stream", {"ab", "cd", "e"}, true},
      {"line-end crlf\n====\nx\ny\n", 200, "text/event-stream", {"x\r\ny\r\n"}, true},
      {"====\nda<<piece>>ta\n<<piece>>z", 200, "text/event-stream", {"da", "ta\n", "z"}, true},
      {"line-end crlf\nsplit 3\n====\nab\n<<piece>>c\n", 200, "text/event-stream", {"ab\r", "\n", "c\r\n"}, true},
  };
  EXPECT_EQ(parse_transcript("pause 40\n====\nx").pause, std::chrono::milliseconds(40));
  for (const Case& c : cases) {
    Reply r = parse_transcript(c.text);
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_EQ(r.content_type, c.content_type) << c.text;
    EXPECT_EQ(r.pieces, c.pieces) << c.text;
    EXPECT_EQ(r.chunked, c.chunked) << c.text;
  }
  // The first text lacks the "====" line, the second has an unknown setting.
  EXPECT_THROW(parse_transcript("status 200\n"), std::runtime_error);
  EXPECT_THROW(parse_transcript("colour blue\n====\n"), std::runtime_error);
}

TEST(Transcript, EveryFixtureReads) {
  for (const char* name : {"open_ai_chat.sse", "open_ai_chat_crlf.sse", "anthropic_messages.sse", "google_stream.sse",
                           "open_router_chat.sse", "open_ai_error_401.json", "string_error_400.json", "google_error_400.json",
                           "not_found_404.txt", "unknown_599.txt", "ollama_generate.ndjson", "ollama_tags.json",
                           "ollama_model_missing.json", "models_lm_studio_three.json", "lm_studio_chat_markdown.sse",
                           "lm_studio_title.sse"}) {
    EXPECT_NO_THROW(load_transcript(name)) << name;
  }
}

// A client of a grouped stream: posts on a thread of its own and keeps what arrived so far.
class GroupClient {
 public:
  GroupClient(int port, std::string model) : thread_([this, port, model] {
    httplib::Client client("127.0.0.1", port);
    // Longer than the 20 seconds one call of eventually allows, since a held stream stays silent
    // until its round is released.
    client.set_read_timeout(std::chrono::seconds(30));
    httplib::Request req;
    req.method = "POST";
    req.path = "/v1/chat/completions";
    req.body = R"({"model":")" + model + R"("})";
    req.set_header("Content-Type", "application/json");
    req.content_receiver = [this](const char* data, std::size_t n, std::uint64_t, std::uint64_t) {
      // The test thread reads the text while this thread is still appending to it.
      std::lock_guard lock(mutex_);
      received_.append(data, n);
      return true;
    };
    auto result = client.send(req);
    // Set whether the request succeeded or was cut off. Nothing is appended after this, so once
    // done() is true, received() is final.
    done_ = true;
  }) {}
  // Blocks until the request is over, so a client must not be destroyed while its stream is held,
  // unless waiting for the read timeout is acceptable.
  ~GroupClient() { thread_.join(); }
  std::string received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  bool done() const { return done_; }

 private:
  mutable std::mutex mutex_;
  std::string received_;
  std::atomic<bool> done_{false};
  // Declared last so that the mutex, text and flag its function uses are constructed before the
  // thread starts.
  std::thread thread_;
};

// Calls the condition repeatedly on the test's own thread, so it should have no side effects.
// Returns as soon as it holds, and false after about 20 seconds.
template <class F>
bool eventually(F holds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// For "a" and 3 the pieces are "a0;", "a1;" and "a2;". The pause is zero, so only the group
// decides when a piece goes out.
Reply pieces_of(std::string name, int n, const std::shared_ptr<StreamGroup>& group) {
  Reply r;
  for (int i = 0; i < n; ++i) r.pieces.push_back(name + std::to_string(i) + ";");
  r.pause = std::chrono::milliseconds(0);
  r.group = group;
  return r;
}

// The three streams are open together and go out a round at a time: no stream gets its next
// piece before every other has its current one, and one that is shorter drops out of the turns.
TEST(StreamGroup, PacedStreamsAreHeldOpenTogetherAndSentInRounds) {
  VendorServer server;
  auto group = std::make_shared<StreamGroup>(3, /*paced=*/true);
  const std::vector<std::pair<std::string, int>> models = {{"a", 3}, {"b", 3}, {"c", 2}};
  for (const auto& [model, n] : models) {
    // The clients may arrive in any order, so replies are matched by model and not by arrival;
    // each client's expected text is then fixed.
    server.route_when("POST", "/v1/chat/completions", body_model_is(model), pieces_of(model, n, group));
  }
  std::vector<std::unique_ptr<GroupClient>> clients;
  for (const auto& model : models) clients.push_back(std::make_unique<GroupClient>(server.port(), model.first));
  // Without this wait, the check for empty text could pass merely because the requests had not
  // arrived yet.
  ASSERT_TRUE(eventually([&] { return group->joined() == 3; }));
  for (auto& c : clients) EXPECT_EQ(c->received(), "") << "nothing goes out before the first round is released";
  for (int round = 0; round < 2; ++round) {
    group->release_round();
    // Releasing one round lets three slots go by, after which the count rises by one and the next
    // round is held back.
    ASSERT_TRUE(eventually([&] { return group->rounds_written() == static_cast<std::size_t>(round + 1); }));
    for (std::size_t i = 0; i < clients.size(); ++i) {
      std::string expected;
      for (int k = 0; k <= round; ++k) expected += models[i].first + std::to_string(k) + ";";
      // The comparison is exact, so a piece from a later round would make it fail as surely as a
      // missing one.
      ASSERT_TRUE(eventually([&] { return clients[i]->received() == expected; })) << clients[i]->received();
    }
  }
  // The third client is left out because its two pieces are already sent and its stream may have
  // closed.
  EXPECT_FALSE(clients[0]->done() || clients[1]->done()) << "the longer streams are still open";
  group->release_round();
  for (std::size_t i = 0; i < clients.size(); ++i) {
    std::string whole;
    for (int k = 0; k < models[i].second; ++k) whole += models[i].first + std::to_string(k) + ";";
    ASSERT_TRUE(eventually([&] { return clients[i]->done(); }));
    EXPECT_EQ(clients[i]->received(), whole);
  }
}

// A group that never fills sends nothing, and the server's end lets its waiting streams go.
TEST(StreamGroup, AGroupShortOfAStreamSendsNothingAndDoesNotHoldTheServerAtItsEnd) {
  auto group = std::make_shared<StreamGroup>(3);
  // Clients are declared outside the server's block so that the server ends first. Destroyed
  // before it, they would join threads whose streams are still being held.
  std::vector<std::unique_ptr<GroupClient>> clients;
  {
    VendorServer server;
    server.route("POST", "/v1/chat/completions", pieces_of("x", 2, group));
    for (int i = 0; i < 2; ++i) clients.push_back(std::make_unique<GroupClient>(server.port(), "m"));
    ASSERT_TRUE(eventually([&] { return group->joined() == 2; }));
    // Gives a piece sent by mistake time to arrive before the texts are checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto& c : clients) EXPECT_EQ(c->received(), "");
  }
  // The server's destructor has abandoned the group by now, so both requests must finish without
  // having received any body.
  for (auto& c : clients) {
    EXPECT_TRUE(eventually([&] { return c->done(); }));
    EXPECT_EQ(c->received(), "");
  }
}

}  // namespace
}  // namespace vendor_server
