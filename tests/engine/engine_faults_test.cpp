// Replies that go wrong on the wire, and a process killed in the middle of a reply.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "engine_fixture.h"
#include "raw_server.h"

extern char** environ;

namespace tovana_ai_chat::testing {
namespace {

ai::Provider provider_at(const std::string& base, std::shared_ptr<http_client::HttpClient> client) {
  ai::Provider p = ai::catalogue_provider(ai::ProviderKind::OpenAI, client);
  ai::set_provider_api_base(p, ai::SharedString(base));
  ai::set_provider_api_key(p, ai::SharedString("sk-test"));
  return p;
}

TEST_F(EngineTest, DroppedConnectionKeepsWhatArrived) {
  RawServer raw([](int fd) {
    RawServer::send_all(fd, kStreamHead + RawServer::chunk(sse_text_chunk("Hel")) + RawServer::chunk(sse_text_chunk("lo")));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::shutdown(fd, SHUT_RDWR);  // gone in the middle of the body
  });
  offer(provider_at(raw.base_url(), client), "gpt-5");
  auto ids = open_conversation({{"open-ai", "gpt-5"}});
  type("Hi");
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1); }));
  EXPECT_EQ(*messages(0)[1].content, ai::Content::text(xstd::SharedString("Hello")));
  EXPECT_EQ(stored_contents(ids[0]).at(1), "\"Hello\"");
}

TEST_F(EngineTest, ServerThatNeverAnswersEndsWithAToast) {
  RawServer raw([&](int) {
    for (int i = 0; i < 300 && !raw_stop_.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  network_http_client::Options options;
  options.time_limit = std::chrono::milliseconds(500);
  auto impatient = network_http_client::NetworkHttpClient::create(options);
  offer(provider_at(raw.base_url(), impatient), "gpt-5");
  auto ids = open_conversation({{"open-ai", "gpt-5"}});
  type("Hi");
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1) && !toasts().empty(); }));
  EXPECT_EQ(toasts().size(), 1u);
  EXPECT_FALSE(messages(0)[1].content);
  EXPECT_EQ(stored_contents(ids[0]).at(1), std::nullopt);
  raw_stop_ = true;
}

TEST_F(EngineTest, QuittingLeavesTheShownReplyInTheStore) {
  std::atomic<bool> stop{false};
  RawServer raw([&](int fd) {
    RawServer::send_all(fd, kStreamHead);
    for (int i = 0; i < 3000 && !stop; ++i) {
      RawServer::send_all(fd, RawServer::chunk(sse_text_chunk("q" + std::to_string(i) + " ")));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  offer(provider_at(raw.base_url(), client), "gpt-5");
  auto ids = open_conversation({{"open-ai", "gpt-5"}});
  type("Hi");
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] {
    auto m = messages(0);
    return m.size() == 2 && m[1].content && m[1].content->as_text()->size() > 300;
  }));
  std::string shown = messages(0)[1].content->as_text()->str();
  // As in the program, the store closes at quit too: only after the reply's final write.
  t.update([](zazi::App& app) {
    app.on_app_quit([](zazi::App& a) { return tovana_ai_chat::xdb::close_main_db_on_quit(a); }).detach();
    app.shutdown();
  });
  stop = true;
  // The test platform does not wait for the runtime during shutdown: give the writer the real time
  // it would get, without running the main thread (no further delta lands).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(pool->is_closed());
  pool = *::xdb::open_database(dir.file("main.sqlite"));
  // The store holds at least what the window showed when quitting began (the deltas that arrived
  // but were not shown yet too), as one consistent text of whole deltas.
  auto stored = stored_contents(ids[0]).at(1);
  ASSERT_TRUE(stored);
  auto content = ai::content_from_json(*stored);
  ASSERT_TRUE(content);
  std::string text = content->as_text()->str();
  EXPECT_EQ(text.rfind(shown, 0), 0u);
  std::string whole;
  for (int i = 0; whole.size() < text.size(); ++i) whole += "q" + std::to_string(i) + " ";
  EXPECT_EQ(text, whole);
}

// The child half of the kill test: streams a slow reply into the store named by the environment
// until it is killed. Not a test of its own: the binary runs it when started with kKillChildFlag.
class KilledChild final : public EngineTest {
 public:
  void TestBody() override {
    const char* store = std::getenv("ENGINE_KILL_STORE");
    const char* base = std::getenv("ENGINE_KILL_BASE");
    if (!store || !base) return;
    use_store(store);
    offer(provider_at(base, client), "gpt-5");
    open_conversation({{"open-ai", "gpt-5"}});
    type("Hi");
    send();
    xruntime::testing::pump_until(t, [] { return false; }, std::chrono::seconds(30));
  }
};

TEST_F(EngineTest, KillMidStreamLeavesTheLastWrittenContent) {
  std::string all;
  RawServer raw([&](int fd) {
    RawServer::send_all(fd, kStreamHead);
    for (int i = 0; i < 2000 && !raw.stopping(); ++i) {
      RawServer::send_all(fd, RawServer::chunk(sse_text_chunk("w" + std::to_string(i) + " ")));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::string store = dir.file("main.sqlite");
  std::string env_store = "ENGINE_KILL_STORE=" + store, env_base = "ENGINE_KILL_BASE=" + raw.base_url();
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(env_store.data());
  envp.push_back(env_base.data());
  envp.push_back(nullptr);
  std::string flag = kKillChildFlag;
  char self[] = "/proc/self/exe";
  char* argv[] = {self, flag.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv, envp.data()), 0);
  // Wait until a good part of the reply is in the store, then kill the child mid-stream.
  bool streaming = false;
  for (int i = 0; i < 3000 && !streaming; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto c = pool->acquire();
    auto n = c->get().fetch_one_i64("SELECT coalesce(max(length(content)), 0) FROM messages WHERE role = 'Assistant'");
    streaming = n && *n > 200;
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(streaming);
  EXPECT_TRUE(WIFSIGNALED(status));
  // The store is readable and holds a JSON text that is a prefix of the reply, ending on a delta.
  auto c = pool->acquire();
  auto rows = c->get().fetch_all("SELECT content FROM messages WHERE role = 'Assistant'");
  ASSERT_TRUE(rows && rows->size() == 1);
  std::string json = std::get<std::string>(rows->front().at(0));
  auto content = ai::content_from_json(json);
  ASSERT_TRUE(content) << json;
  std::string text = content->as_text()->str();
  std::string expected;
  for (int i = 0; expected.size() < text.size(); ++i) expected += "w" + std::to_string(i) + " ";
  EXPECT_EQ(text, expected);
  auto check = c->get().fetch_all("PRAGMA integrity_check");
  ASSERT_TRUE(check);
  EXPECT_EQ(std::get<std::string>(check->front().at(0)), "ok");
  raw.stopping() = true;
}

}  // namespace

int stream_until_killed() {
  KilledChild child;
  child.SetUp();
  child.TestBody();
  return 0;
}

}  // namespace tovana_ai_chat::testing
