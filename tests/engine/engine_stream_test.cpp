// The road of a streamed reply from the wire to the message and the store: deltas faster than
// frames, the store fed without the main thread, deleting a reply that streams, a cut stream.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>

#include "engine_fixture.h"
#include "raw_server.h"
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xai_chat/thread/reply_stream.h"

namespace tovana_ai_chat::testing {
namespace {

using Clock = std::chrono::steady_clock;

ai::Provider provider_at(const std::string& base, std::shared_ptr<http_client::HttpClient> client) {
  ai::Provider p = ai::catalogue_provider(ai::ProviderKind::OpenAI, client);
  ai::set_provider_api_base(p, ai::SharedString(base));
  ai::set_provider_api_key(p, ai::SharedString("sk-test"));
  return p;
}

class StreamTest : public EngineTest {
 protected:
  zazi::Entity<Thread> first_thread() {
    return t.update([&](zazi::App& app) { return window.read(app).conversation.read(app).thread_vec_entity.read(app)[0]; });
  }
  std::string shown() {
    auto m = messages(0);
    if (m.size() < 2 || !m[1].content || !m[1].content->as_text()) return {};
    return m[1].content->as_text()->str();
  }
  std::string stored_text(std::int64_t thread_id) {
    auto stored = stored_contents(thread_id);
    if (stored.size() < 2 || !stored[1]) return {};
    auto content = ai::content_from_json(*stored[1]);
    return content && content->as_text() ? content->as_text()->str() : std::string();
  }
  std::int64_t reply_id() { return messages(0).at(1).id; }
};

// The deltas of "w0 w1 w2 ...": the text of the first n.
std::string words(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "w" + std::to_string(i) + " ";
  return out;
}

TEST_F(StreamTest, DeltasFasterThanFramesReachTheMessageOnceAFrameAndTheStoreWhole) {
  constexpr int kDeltas = 20000;
  RawServer raw([&](int fd) {
    RawServer::send_all(fd, kStreamHead);
    // In bursts of a hundred deltas, much faster than frames.
    for (int i = 0; i < kDeltas; i += 100) {
      std::string burst;
      for (int k = i; k < i + 100; ++k) burst += RawServer::chunk(sse_text_chunk("w" + std::to_string(k) + " "));
      RawServer::send_all(fd, burst);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    RawServer::send_all(fd, RawServer::chunk("data: [DONE]\n\n") + "0\r\n\r\n");
  });
  offer(provider_at(raw.base_url(), client), "gpt-5");
  auto ids = open_conversation({{"open-ai", "gpt-5"}});
  type("Hi");
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return messages(0).size() == 2; }));
  // Every content update notifies the thread once.
  std::vector<Clock::time_point> updates;
  const zazi::EntityId thread = first_thread().entity_id();
  auto counting = t.update([&](zazi::App& app) {
    return app.observe_entity_id(thread, [&](zazi::App&) {
      updates.push_back(Clock::now());
      return true;
    });
  });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1) && shown().size() == words(kDeltas).size(); },
                                            std::chrono::seconds(60)));
  EXPECT_EQ(shown(), words(kDeltas));
  ASSERT_FALSE(updates.empty());
  // At most one update a frame interval, however many deltas came in between.
  const double spanned = std::chrono::duration<double>(updates.back() - updates.front()).count();
  const double frames = spanned / std::chrono::duration<double>(kReplyFrameInterval).count();
  EXPECT_LE(static_cast<double>(updates.size()), frames + 2) << updates.size() << " updates in " << spanned << " s";
  EXPECT_LT(updates.size(), static_cast<std::size_t>(kDeltas / 20));
  std::size_t too_close = 0;
  for (std::size_t i = 1; i < updates.size(); ++i) too_close += updates[i] - updates[i - 1] < kReplyFrameInterval;
  EXPECT_EQ(too_close, 0u) << "updates less than a frame interval apart";
  EXPECT_EQ(stored_text(ids[0]), words(kDeltas));
  EXPECT_TRUE(toasts().empty());
}

// The store is fed from the I/O side: a main thread that does not run (a frame that takes long)
// holds back the screen, not the store.
TEST_F(StreamTest, TheStoreGetsTheReplyWhileTheMainThreadIsBusy) {
  constexpr int kDeltas = 3000;
  std::atomic<bool> go{false};
  RawServer raw([&](int fd) {
    RawServer::send_all(fd, kStreamHead + RawServer::chunk(sse_text_chunk("w0 ")));
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::string rest;
    for (int i = 1; i < kDeltas; ++i) rest += RawServer::chunk(sse_text_chunk("w" + std::to_string(i) + " "));
    RawServer::send_all(fd, rest + RawServer::chunk("data: [DONE]\n\n") + "0\r\n\r\n");
  });
  offer(provider_at(raw.base_url(), client), "gpt-5");
  auto ids = open_conversation({{"open-ai", "gpt-5"}});
  type("Hi");
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return shown() == "w0 "; }));
  // The main thread stops here; the rest of the reply arrives meanwhile.
  go = true;
  bool whole = false;
  for (int i = 0; i < 2000 && !whole; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    whole = stored_text(ids[0]) == words(kDeltas);
  }
  EXPECT_TRUE(whole) << stored_text(ids[0]).size() << " of " << words(kDeltas).size() << " bytes stored";
  EXPECT_EQ(shown(), "w0 ");
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1) && shown() == words(kDeltas); }));
}

// Quitting while a reply streams: the store gets every delta that had arrived when quitting began,
// as one consistent text, shown on screen or not yet.
TEST_F(StreamTest, QuittingStoresWhatArrivedShownOrNot) {
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  RawServer raw([&](int fd) {
    RawServer::send_all(fd, kStreamHead);
    for (int i = 0; i < 3000 && !stop; ++i) {
      RawServer::send_all(fd, RawServer::chunk(sse_text_chunk("q" + std::to_string(i) + " ")));
      sent = i + 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  offer(provider_at(raw.base_url(), client), "gpt-5");
  auto ids = open_conversation({{"open-ai", "gpt-5"}});
  type("Hi");
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return shown().size() > 300; }));
  const std::string on_screen = shown();
  // Deltas go on arriving while the main thread does not run.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int sent_before_quit = sent;
  t.update([](zazi::App& app) {
    app.on_app_quit([](zazi::App& a) { return tovana_ai_chat::xdb::close_main_db_on_quit(a); }).detach();
    app.shutdown();
  });
  stop = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(pool->is_closed());
  pool = *::xdb::open_database(dir.file("main.sqlite"));
  const std::string stored = stored_text(ids[0]);
  // A whole number of deltas, more than the screen had, up to what the server sent.
  std::string expected;
  int n = 0;
  while (expected.size() < stored.size()) expected += "q" + std::to_string(n++) + " ";
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(stored.rfind(on_screen, 0), 0u);
  EXPECT_GT(stored.size(), on_screen.size());
  EXPECT_LE(n, sent_before_quit + 50);
}

// Deleting the reply's message, its thread or its conversation drops the response at once: the
// server sees its connection closed, and nothing of the reply stays in the store.
TEST_F(StreamTest, DeletingAStreamingReplyClosesItsConnectionAtOnce) {
  enum class What { Message, Thread, Conversation };
  std::atomic<std::int64_t> closed_at{0};
  RawServer raw([&](int fd) {
    RawServer::send_all(fd, kStreamHead + RawServer::chunk(sse_text_chunk("Hel")) + RawServer::chunk(sse_text_chunk("lo")));
    // Keeps the reply open, as a long one would, until the client goes.
    char byte;
    for (int i = 0; i < 1000; ++i) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0 && ::recv(fd, &byte, 1, 0) <= 0) {
        closed_at = Clock::now().time_since_epoch().count();
        return;
      }
      RawServer::send_all(fd, RawServer::chunk(": keep-alive\n\n"));
    }
  });
  offer(provider_at(raw.base_url(), client), "gpt-5");
  for (What what : {What::Message, What::Thread, What::Conversation}) {
    SCOPED_TRACE(what == What::Message ? "message" : what == What::Thread ? "thread" : "conversation");
    closed_at = 0;
    auto ids = open_conversation({{"open-ai", "gpt-5"}});
    type("Hi");
    send();
    ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return shown() == "Hello"; }, std::chrono::seconds(3))) << shown();
    const std::int64_t reply = reply_id();
    const auto deleted_at = Clock::now();
    t.update([&](zazi::App& app) {
      switch (what) {
        case What::Message: delete_message(app, window, ids[0], reply); break;
        case What::Thread: delete_thread(app, window, ids[0]); break;
        case What::Conversation: delete_conversation(app, window, conversation_id); break;
      }
    });
    ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return closed_at != 0; }, std::chrono::seconds(5)));
    const auto closed = Clock::time_point(Clock::duration(closed_at.load()));
    EXPECT_LE(closed - deleted_at, std::chrono::milliseconds(100));
    ASSERT_TRUE(xruntime::testing::pump_until(t, [&] {
      return count("SELECT count(*) FROM messages WHERE id = " + std::to_string(reply)) == 0 &&
             t.update([](zazi::App& app) { return store_row_writes_pending(app); }) == 0;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    t.run_until_parked();
    EXPECT_EQ(count("SELECT count(*) FROM messages WHERE id = " + std::to_string(reply)), 0);
    EXPECT_TRUE(toasts().empty()) << ::testing::PrintToString(toasts());
  }
}

// A server that closes the body after two chunks, with no "[DONE]": the text stays, on screen and
// in the store, and the cut is shown as the stream's errors are.
TEST_F(StreamTest, ACutStreamKeepsItsTextAndSaysSo) {
  vendor_server::Reply reply;
  reply.pieces = {sse_text_chunk("Second part, "), sse_text_chunk("and then")};
  server.route("POST", "/v1/chat/completions", reply);
  offer(provider(ai::ProviderKind::OpenAI), "gpt-5");
  auto ids = open_conversation({{"open-ai", "gpt-5"}});
  type("Hi");
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1) && !toasts().empty(); }));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"the reply ended before the server finished it"}));
  EXPECT_EQ(shown(), "Second part, and then");
  EXPECT_EQ(stored_text(ids[0]), "Second part, and then");
}

}  // namespace
}  // namespace tovana_ai_chat::testing
