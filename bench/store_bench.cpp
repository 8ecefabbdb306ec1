#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/conversation/read_conversation_previews.h"
#include "tovana_ai_chat/xdb/message/create_message.h"
#include "tovana_ai_chat/xdb/message/update_message_content.h"
#include "tovana_ai_chat/xdb/migrate.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"
#include "tovana_ai_chat/xdb/thread/read_conversation_threads_messages.h"
#include "xdb/init.h"

namespace {

using namespace tovana_ai_chat::xdb;
using tovana_ai_chat::ThreadSettings;

// A migrated store in a fresh temporary folder, removed at exit.
struct Store {
  std::filesystem::path dir;
  std::shared_ptr<::xdb::Pool> pool;
  explicit Store(const char* name) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / (std::string("store-bench-") + name + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    pool = *::xdb::open_database(dir / "main.sqlite");
    auto c = pool->acquire();
    if (!migrate(c->get())) std::abort();
  }
  ~Store() {
    pool.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_ReadConversationPreviews(benchmark::State& state) {
  Store store("previews");
  {
    auto c = store.pool->acquire();
    (void)c->get().execute("BEGIN");
    for (int i = 0; i < 100'000; ++i) {
      auto id = *create_conversation(c->get(), "open-ai", i % 50 == 0);
      const ::xdb::Value p[] = {::xdb::text_value("A conversation about topic number " + std::to_string(i) +
                                                  " and what followed from it"),
                                ::xdb::int_value(id)};
      (void)c->get().execute(R"(UPDATE "conversations" SET "name" = ? WHERE "id" = ?)", p);
    }
    (void)c->get().execute("COMMIT");
  }
  auto c = store.pool->acquire();
  for (auto _ : state) {
    auto previews = read_conversation_previews(c->get());
    if (!previews || previews->size() != 1000) std::abort();
    benchmark::DoNotOptimize(previews);
  }
}
BENCHMARK(BM_ReadConversationPreviews)->Unit(benchmark::kMillisecond);

void BM_LoadConversation(benchmark::State& state) {
  Store store("load");
  std::int64_t conversation = 0;
  {
    auto c = store.pool->acquire();
    (void)c->get().execute("BEGIN");
    conversation = *create_conversation(c->get(), "open-ai", false);
    const std::string body = "\"" + std::string(480, 'w') + "\"";
    for (int t = 0; t < 3; ++t) {
      auto thread = *create_thread(c->get(), conversation, ThreadSettings{});
      for (int m = 0; m < 1000; ++m) {
        (void)create_message(c->get(), thread, m % 2 ? MessageRole::Assistant : MessageRole::User, body);
      }
    }
    (void)c->get().execute("COMMIT");
  }
  for (auto _ : state) {
    auto threads = read_conversation_threads_messages(*store.pool, conversation);
    if (!threads || threads->size() != 3 || (*threads)[2].messages.size() != 1000) std::abort();
    benchmark::DoNotOptimize(threads);
  }
}
BENCHMARK(BM_LoadConversation)->Unit(benchmark::kMillisecond);

// One reply streamed into the store: each delta rewrites the whole content, which grows by a
// typical delta of 24 bytes, ending near 240 kB.
void BM_GrowingMessageUpdates(benchmark::State& state) {
  Store store("growing");
  auto c = store.pool->acquire();
  auto conversation = *create_conversation(c->get(), "open-ai", false);
  auto thread = *create_thread(c->get(), conversation, ThreadSettings{});
  for (auto _ : state) {
    auto message = *create_message(c->get(), thread, MessageRole::Assistant, std::nullopt);
    std::string text = "\"";
    for (int i = 0; i < 10'000; ++i) {
      text.append("a streamed reply delta. ");
      if (!update_message_content(c->get(), message, text + "\"")) std::abort();
    }
  }
  state.counters["per_update_us"] =
      benchmark::Counter(10'000.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_GrowingMessageUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
