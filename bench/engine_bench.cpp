// A 200,000-character reply streamed in 20,000 deltas through the engine into a real store: the
// content writes coalesced (the newest content after each write) against one write per delta.
// The reply comes from an in-memory HTTP client, so the figures are the engine's and the store's.
// The pump loop yields between rounds without sleeping, and both modes must end in the same store
// state (the messages and threads rows, times left out).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "ai/provider/catalogue.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xai_chat/conversation/send_conversation_threads_message.h"
#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ai_chat/xdb/migrate.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"
#include "xdb/init.h"
#include "xdb/test_support.h"
#include "xlog/log.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "zazi/app/test_app.h"

namespace {

using namespace tovana_ai_chat;

constexpr int kDeltas = 20'000;
constexpr int kDeltaChars = 10;

class ReplayClient final : public http_client::HttpClient {
 public:
  explicit ReplayClient(std::shared_ptr<const std::string> body) : body_(std::move(body)) {}
  std::string_view type_name() const override { return "ReplayClient"; }
  http_client::ResponseFuture send(http_client::Request) const override {
    return [](std::shared_ptr<const std::string> body) -> http_client::ResponseFuture {
      http_client::Response r;
      r.status = 200;
      r.headers.push_back({"content-type", "text/event-stream"});
      r.body = http_client::AsyncBody::from_shared(body);
      co_return r;
    }(body_);
  }

 private:
  std::shared_ptr<const std::string> body_;
};

// Every row of `table` in id order, columns named *_at left out.
std::string table_state(sqlite3* db, const std::string& table) {
  std::string out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY id").c_str(), -1, &stmt, nullptr) != SQLITE_OK) return "?";
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      std::string name = sqlite3_column_name(stmt, i);
      if (name.size() > 3 && name.compare(name.size() - 3, 3, "_at") == 0) continue;
      const unsigned char* text = sqlite3_column_text(stmt, i);
      out += name + "=" + (text ? reinterpret_cast<const char*>(text) : "NULL") + ";";
    }
    out += "\n";
  }
  sqlite3_finalize(stmt);
  return out;
}

std::optional<std::string>& end_state_of_other_mode() {
  static std::optional<std::string> state;
  return state;
}

std::shared_ptr<const std::string> reply_body() {
  auto body = std::make_shared<std::string>();
  std::string delta(kDeltaChars, 'x');
  for (int i = 0; i < kDeltas; ++i) {
    delta[0] = static_cast<char>('a' + i % 26);
    *body += "data: {\"id\":\"c\",\"object\":\"chat.completion.chunk\",\"created\":1,\"model\":\"m\",\"choices\":[{\"index\":0,"
             "\"delta\":{\"content\":\"" + delta + "\"},\"finish_reason\":null}]}\n\n";
  }
  *body += "data: [DONE]\n\n";
  return body;
}

void stream_reply(benchmark::State& state, bool write_every_delta) {
  xlog::init("off", "never");
  auto body = reply_body();
  for (auto _ : state) {
    ::xdb::testing::TempDir dir;
    tovana_ai_chat::xdb::MainDb store{std::filesystem::path(dir.file("main.sqlite"))};
    auto pool = xruntime::testing::block_on(store.pool());
    std::int64_t conversation_id, thread_id;
    {
      auto c = pool->acquire();
      conversation_id = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, false);
      ThreadSettings s;
      s.provider_id = "open-ai";
      s.model_id = "gpt-5";
      thread_id = *tovana_ai_chat::xdb::create_thread(c->get(), conversation_id, s);
    }
    auto client = std::make_shared<ReplayClient>(body);
    zazi::TestApp t;
    zazi::Entity<AIChatWindowState> window;
    ProviderModels models;
    t.update([&](zazi::App& app) {
      xruntime::init(app);
      app.set_global(store);
      ChatEngine engine;
      engine.files_dir = dir.path();
      engine.http_client = client;
      engine.write_every_delta = write_every_delta;
      install_chat_engine(app, std::move(engine));
      window = new_ai_chat_window_state(app);
      models = zazi::VecEntity<ai::ProviderModelItem>::create(app);
      ai::Provider p = ai::catalogue_provider(ai::ProviderKind::OpenAI, client);
      ai::set_provider_api_key(p, ai::SharedString("sk-bench"));
      ai::LanguageModel m;
      m.id = ai::SharedString("gpt-5");
      models.push(app, app.new_entity<ai::ProviderModelItem>([&](auto&) { return ai::ProviderModelItem(m, p); }));
      const AIChatWindowState& w = window.read(app);
      w.conversation.update(app, [&](Conversation& c, zazi::Context<Conversation>& cx) {
        c.id = conversation_id;
        ThreadSettings s;
        s.provider_id = xstd::SharedString("open-ai");
        s.model_id = xstd::SharedString("gpt-5");
        Thread th = thread_from_settings(cx, thread_id, conversation_id, s);
        c.thread_vec_entity.push(cx, cx.new_entity<Thread>([&](auto&) { return th; }));
      });
      w.transient_conversation.update(app, [](TransientConversation& tc, auto&) { tc.message_content = xstd::SharedString("go"); });
    });
    auto start = std::chrono::steady_clock::now();
    t.update([&](zazi::App& app) { send_conversation_message(app, window, models); });
    auto done = [&] {
      auto c = pool->acquire();
      auto n = c->get().fetch_one_i64("SELECT coalesce(length(content), 0) FROM messages WHERE role = 'Assistant'");
      return n && *n == kDeltas * kDeltaChars + 2;
    };
    auto deadline = start + std::chrono::minutes(10);
    bool finished = false;
    for (;;) {
      t.run_until_parked();
      if ((finished = done()) || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::yield();
    }
    auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!finished) state.SkipWithError("the reply did not reach the store");
    state.SetIterationTime(elapsed);
    t.run_until_parked();
    std::string end_state;
    {
      auto c = pool->acquire();
      end_state = table_state(c->get().raw(), "messages") + table_state(c->get().raw(), "threads");
    }
    auto& other = end_state_of_other_mode();
    if (other && *other != end_state) state.SkipWithError("the two modes ended in different store states");
    other = end_state;
  }
  state.counters["deltas"] = kDeltas;
  state.counters["chars"] = kDeltas * kDeltaChars;
}

void BM_ReplyCoalescedWrites(benchmark::State& state) { stream_reply(state, false); }
void BM_ReplyOneWritePerDelta(benchmark::State& state) { stream_reply(state, true); }

BENCHMARK(BM_ReplyCoalescedWrites)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyOneWritePerDelta)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
