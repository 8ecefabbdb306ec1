// A streamed reply through the engine into a real store; the reply comes from an in-memory HTTP
// client, so the figures are the engine's and the store's. Two measurements, each in one process:
//   persistence  200,000 characters in 20,000 deltas: the content writes coalesced (the newest
//                content after each write) against one write per delta, interleaved (A, B, B, A, …);
//                both modes must end in the same store state (the messages and threads rows, times
//                left out).
//   sizes        replies of 16, 64 and 256 MB (coalesced writes) in deltas of a fixed size: the time
//                per MB must stay flat as the reply grows.
// The pump loop yields between rounds without sleeping; a reply counts as done when its send task
// has ended (its final content is then in the store, which is checked).
// Usage: bench_engine [persistence|sizes|all] [repetitions] [sizes in MB, comma-separated] [delta bytes]
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
using Clock = std::chrono::steady_clock;

// Answers any request with status 200 and the same prepared event stream, whatever was asked. The
// body is shared, not copied per client, so large replies cost their memory once.
class ReplayClient final : public http_client::HttpClient {
 public:
  explicit ReplayClient(std::shared_ptr<const std::string> body) : body_(std::move(body)) {}
  std::string_view type_name() const override { return "ReplayClient"; }
  http_client::ResponseFuture send(http_client::Request) const override {
    // The lambda is a coroutine, so the body comes in as a parameter and not as a capture:
    // parameters are kept in the coroutine frame, while captures would die with the temporary
    // lambda when send returns.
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

// `deltas` events of `delta_chars` characters each (a letter that changes per delta, then 'x's).
std::shared_ptr<const std::string> reply_body(std::size_t deltas, std::size_t delta_chars) {
  auto body = std::make_shared<std::string>();
  std::string delta(delta_chars, 'x');
  const std::string head =
      "data: {\"id\":\"c\",\"object\":\"chat.completion.chunk\",\"created\":1,\"model\":\"m\",\"choices\":[{\"index\":0,"
      "\"delta\":{\"content\":\"";
  const std::string tail = "\"},\"finish_reason\":null}]}\n\n";
  // The 16 extra bytes hold the closing "data: [DONE]" event, which takes 14 with its two
  // newlines, so appending never reallocates.
  body->reserve(deltas * (head.size() + delta_chars + tail.size()) + 16);
  for (std::size_t i = 0; i < deltas; ++i) {
    // Delta 0 starts with 'a', delta 25 with 'z' and delta 26 with 'a' again. Letters need no JSON
    // escaping, so the stored length can be worked out from the character count.
    delta[0] = static_cast<char>('a' + i % 26);
    body->append(head).append(delta).append(tail);
  }
  *body += "data: [DONE]\n\n";
  return body;
}

// Owns the send task until it ends, then lowers the count whatever the result was. A failed send
// therefore still ends the pump loop, and shows up later as a reply of the wrong length.
zazi::Future<void> mark_done(zazi::Task<EngineResult<std::int64_t>> send, std::shared_ptr<std::atomic<int>> left) {
  auto sent = std::move(send);
  (void)co_await sent;
  left->fetch_sub(1);
}

// Every row of `table` in id order, columns named *_at left out.
std::string table_state(sqlite3* db, const std::string& table) {
  std::string out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY id").c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    return "?";
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      std::string name = sqlite3_column_name(stmt, i);
      // "created_at" is skipped, as times differ between runs and would make equal states compare
      // unequal.
      if (name.size() > 3 && name.compare(name.size() - 3, 3, "_at") == 0) continue;
      // SQLite returns a null pointer for a NULL value, which is written as the word NULL. The
      // text is copied at once because the pointer is valid only until the next step.
      const unsigned char* text = sqlite3_column_text(stmt, i);
      out += name + "=" + (text ? reinterpret_cast<const char*>(text) : "NULL") + ";";
    }
    out += "\n";
  }
  sqlite3_finalize(stmt);
  return out;
}

struct Run {
  double ms = 0;
  bool complete = false;  // the whole reply is in the store
  std::string end_state;  // filled when asked for
};

// One reply streamed from `body` into a fresh store.
Run stream_reply(const std::shared_ptr<const std::string>& body, std::size_t reply_chars, bool write_every_delta,
                 bool want_end_state) {
  ::xdb::testing::TempDir dir;
  // Declared after `dir`, so the store is destroyed before the directory that holds its file.
  tovana_ai_chat::xdb::MainDb store{std::filesystem::path(dir.file("main.sqlite"))};
  auto pool = xruntime::testing::block_on(store.pool());
  std::int64_t conversation_id, thread_id;
  {
    // The conversation and thread rows are made before the engine exists and before the clock
    // starts. The connection goes out of scope with this block.
    auto c = pool->acquire();
    conversation_id = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, false);
    ThreadSettings s;
    s.provider_id = "open-ai";
    s.model_id = "gpt-5";
    thread_id = *tovana_ai_chat::xdb::create_thread(c->get(), conversation_id, s);
  }
  auto client = std::make_shared<ReplayClient>(body);
  Run run;
  {
    // The app lives in its own block, so it is gone before the store is read for the checks.
    zazi::TestApp t;
    zazi::Entity<AIChatWindowState> window;
    ProviderModels models;
    t.update([&](zazi::App& app) {
      xruntime::init(app);
      // The engine writes to the same store whose pool is read at the end.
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
        // The in-memory conversation and thread carry the ids of the rows created above, and the
        // provider and model ids repeat those of the thread row and of the model list.
        c.id = conversation_id;
        ThreadSettings s;
        s.provider_id = xstd::SharedString("open-ai");
        s.model_id = xstd::SharedString("gpt-5");
        Thread th = thread_from_settings(cx, thread_id, conversation_id, s);
        c.thread_vec_entity.push(cx, cx.new_entity<Thread>([&](auto&) { return th; }));
      });
    });
    auto left = std::make_shared<std::atomic<int>>(0);
    // Setup is excluded from the time; starting the sends is included.
    auto start = Clock::now();
    t.update([&](zazi::App& app) {
      const AIChatWindowState& w = window.read(app);
      ThreadsMessage message;
      message.text = "go";
      message.conversation = w.conversation;
      message.toaster = w.toaster;
      message.provider_models = models;
      for (auto& send : send_conversation_threads_message(app, message)) {
        // Counted before the task is spawned, so a send that ends quickly cannot take the count
        // below zero. The loop below starts only after all sends are counted.
        left->fetch_add(1);
        // The lambda is mutable because it moves the task out of its capture. The spawned task is
        // detached, so `left` is the only sign that it has ended.
        app.spawn([send = std::move(send), left](zazi::AsyncApp&) mutable { return mark_done(std::move(send), left); })
            .detach();
      }
    });
    auto replied = [&] { return left->load() == 0; };
    // A reply that never ends stops the loop after ten minutes instead of hanging the program; the
    // length check then decides whether it was complete.
    auto deadline = start + std::chrono::minutes(10);
    bool done = false;
    for (;;) {
      t.run_until_parked();
      if ((done = replied()) || Clock::now() >= deadline) break;
      std::this_thread::yield();
    }
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Work still queued once the send has ended runs here, after the time was taken and before the
    // app is destroyed.
    t.run_until_parked();
  }
  auto c = pool->acquire();
  // The stored content is the JSON string of the reply: two quotes more.
  auto n = c->get().fetch_one_i64("SELECT coalesce(length(content), 0) FROM messages WHERE role = 'Assistant'");
  // A reply of 200,000 characters must be stored as 200,002. A failed query counts as incomplete,
  // and so does NULL content, which coalesce turns into 0.
  run.complete = n && *n == static_cast<std::int64_t>(reply_chars) + 2;
  if (want_end_state) run.end_state = table_state(c->get().raw(), "messages") + table_state(c->get().raw(), "threads");
  return run;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 2, 4, 9 gives 3. The vector must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool persistence(int repetitions) {
  constexpr std::size_t kDeltas = 20'000, kDeltaChars = 10;
  auto body = reply_body(kDeltas, kDeltaChars);
  std::vector<double> coalesced, every;
  std::optional<std::string> state;
  bool ok = true;
  auto one = [&](bool write_every_delta) {
    Run r = stream_reply(body, kDeltas * kDeltaChars, write_every_delta, true);
    ok = ok && r.complete;
    // Each run is compared with the one before it, whichever mode that was, so a chain of equal
    // neighbours means that all runs agree.
    if (state && *state != r.end_state) {
      std::fprintf(stderr, "the two modes ended in different store states\n");
      ok = false;
    }
    state = r.end_state;
    (write_every_delta ? every : coalesced).push_back(r.ms);
  };
  // The times of these two runs are dropped below, but their completeness and end states still
  // count towards the result.
  one(false);  // warm-up of each side
  one(true);
  coalesced.clear();
  every.clear();
  for (int r = 0; r < repetitions; ++r) {
    // Round 0 runs coalesced and then every delta, round 1 the reverse, so neither mode always
    // goes first.
    one(r % 2 != 0);
    one(r % 2 == 0);
  }
  std::printf("persistence: 200,000 characters in 20,000 deltas, %d repetitions each\n", repetitions);
  std::printf("  %-22s %10s %10s\n", "mode", "min ms", "median ms");
  std::printf("  %-22s %10.1f %10.1f\n", "coalesced writes", *std::min_element(coalesced.begin(), coalesced.end()),
              median(coalesced));
  std::printf("  %-22s %10.1f %10.1f\n", "one write per delta", *std::min_element(every.begin(), every.end()),
              median(every));
  std::printf("  one write per delta / coalesced (median): %.1fx; end states %s\n", median(every) / median(coalesced),
              ok ? "equal" : "DIFFER OR INCOMPLETE");
  return ok;
}

bool sizes(int repetitions, const std::vector<std::size_t>& megabytes, std::size_t delta_chars) {
  bool ok = true;
  std::printf("sizes: coalesced writes, deltas of %zu characters, %d repetitions each (sizes interleaved)\n",
              delta_chars, repetitions);
  std::vector<std::shared_ptr<const std::string>> bodies;
  std::vector<std::vector<double>> times(megabytes.size());
  // All bodies are built up front and stay in memory together. 16 MB is 16,777,216 characters,
  // which makes 16,384 deltas of 1,024.
  for (std::size_t mb : megabytes) bodies.push_back(reply_body((mb << 20) / delta_chars, delta_chars));
  for (int r = 0; r < repetitions; ++r) {
    for (std::size_t k = 0; k < megabytes.size(); ++k) {
      // Odd rounds go through the sizes backwards: with three sizes the indices are 0, 1, 2 and
      // then 2, 1, 0. Times are filed under `i`, so the order does not mix them up.
      std::size_t i = r % 2 == 0 ? k : megabytes.size() - 1 - k;
      // Rounds down to whole deltas, as reply_body was given: with deltas of 1,000, 16 MB becomes
      // 16,777,000 characters. Without this the completeness check would expect characters that
      // were never sent.
      std::size_t chars = (megabytes[i] << 20) / delta_chars * delta_chars;
      // No end state is asked for, which avoids copying a reply of many megabytes out of the
      // store.
      Run run = stream_reply(bodies[i], chars, false, false);
      ok = ok && run.complete;
      times[i].push_back(run.ms);
    }
  }
  std::printf("  %-8s %10s %10s %12s %12s\n", "reply", "min ms", "median ms", "ms/MB (min)", "ms/MB (med)");
  for (std::size_t i = 0; i < megabytes.size(); ++i) {
    double lo = *std::min_element(times[i].begin(), times[i].end()), med = median(times[i]);
    // The rate makes sizes comparable: 3,200 ms for 64 MB prints as 50.00 ms/MB.
    std::printf("  %5zu MB %10.0f %10.0f %12.2f %12.2f\n", megabytes[i], lo, med, lo / megabytes[i],
                med / megabytes[i]);
  }
  std::printf("  all replies %s\n", ok ? "complete in the store" : "INCOMPLETE");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  xlog::init("off", "never");
  std::string what = argc > 1 ? argv[1] : "all";
  // atoi returns 0 for text that is not a number; raising it to 1 guarantees a sample for the
  // minimum and the median.
  int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::vector<std::size_t> megabytes{16, 64, 256};
  if (argc > 3) {
    // A given list replaces the default sizes: "8,32" measures just those two.
    megabytes.clear();
    std::stringstream list(argv[3]);
    for (std::string item; std::getline(list, item, ',');) megabytes.push_back(std::stoul(item));
  }
  std::size_t delta_chars = argc > 4 ? std::stoul(argv[4]) : 1024;
  bool ok = true;
  if (what == "persistence" || what == "all") ok = persistence(repetitions) && ok;
  // The call stands to the left of `&& ok`, so the sizes are still measured when persistence has
  // failed, and that failure still reaches the exit code.
  if (what == "sizes" || what == "all") ok = sizes(repetitions, megabytes, delta_chars) && ok;
  return ok ? 0 : 1;
}
