/*
 * Gives each test a fresh app whose vendor calls, web searches and database all stay local. SetUp
 * installs the engine, builds the window and the model list, and then opens the store. A test
 * registers replies on `server`, offers models, opens or starts a conversation, fills the
 * composer, sends, and pumps the dispatcher until a condition holds. Window state is read through
 * `t` and rows through `pool`; the two can change at different moments, so a condition on one does
 * not prove the other.
 */
#pragma once
// A chat window state, an engine over a real store and the loopback vendor server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ai/provider/catalogue.h"
#include "network_http_client/network_http_client.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xai_chat/conversation/send_conversation_threads_message.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ai_chat/xdb/migrate.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"
#include "vendor_server.h"
#include "xdb/init.h"
#include "xdb/test_support.h"
#include "xlog/log.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat::testing {

// `text` goes into the JSON string unescaped, so callers must pass text already escaped for JSON.
// The C++ literal "ownership\\n" puts a backslash and an n on the wire, which a JSON parser turns
// into one line break; a raw quote or line break would make the chunk invalid.
inline std::string sse_text_chunk(const std::string& text) {
  return "data: {\"id\":\"c\",\"object\":\"chat.completion.chunk\",\"created\":1,\"model\":\"m\",\"choices\":[{\"index\":0,"
         "\"delta\":{\"content\":\"" + text + "\"},\"finish_reason\":null}]}\n\n";
}
// Each delta becomes a piece of its own and `tail` the last one, so two deltas give three pieces.
// Pass another `tail` to end the stream differently.
inline vendor_server::Reply open_ai_reply(const std::vector<std::string>& deltas, const std::string& tail = "data: [DONE]\n\n") {
  vendor_server::Reply r;
  for (const auto& d : deltas) r.pieces.push_back(sse_text_chunk(d));
  r.pieces.push_back(tail);
  r.pause = std::chrono::milliseconds(1);
  return r;
}

class EngineTest : public ::testing::Test {
 public:
  void SetUp() override {
    xlog::init("off", "never");
    files_dir = std::filesystem::path(dir.file("files"));
    std::filesystem::create_directories(files_dir);
    t.update([&](zazi::App& app) {
      xruntime::init(app);
      ChatEngine engine;
      engine.files_dir = files_dir;
      engine.http_client = client;
      // Searches reach the same server as the vendor calls, so a test can recognise them by
      // request path.
      engine.web.search_base = server.base_url();
      engine.web.is_public_host = [](const std::string&) { return true; };  // the loopback server stands in
      engine.web.is_public_peer = [](const std::string&) { return true; };
      install_chat_engine(app, std::move(engine));
      window = new_ai_chat_window_state(app);
      models = zazi::VecEntity<ai::ProviderModelItem>::create(app);
    });
    // The fatal assertion inside use_store returns only from that function, but gtest then skips
    // the test body, so tests can rely on `pool`.
    use_store(dir.file("main.sqlite"));
  }

  // The App's chat store at `path`, opened and migrated here; `pool` is its pool.
  void use_store(const std::filesystem::path& path) {
    // The handle is copied out of the app so that the pool can be waited for outside the update.
    main_db = t.update([&](zazi::App& app) {
      app.set_global(tovana_ai_chat::xdb::MainDb(path));
      return app.global<tovana_ai_chat::xdb::MainDb>();
    });
    pool = xruntime::testing::block_on(main_db->pool());
    ASSERT_TRUE(pool);
  }

  // Takes the catalogue entry for `kind` and changes only its address and key, so vendors are told
  // apart by request path. Passing std::nullopt as `key` gives a provider without a key.
  ai::Provider provider(ai::ProviderKind kind, std::optional<std::string> key = "sk-test") {
    ai::Provider p = ai::catalogue_provider(kind, client);
    ai::set_provider_api_base(p, ai::SharedString(server.base_url()));
    ai::set_provider_api_key(p, key ? std::optional<ai::SharedString>(ai::SharedString(*key)) : std::nullopt);
    return p;
  }

  // Wraps an ImageModel where offer wraps a LanguageModel; the type of the wrapped model is the
  // only difference between the two.
  void offer_image(ai::Provider p, std::string model_id) {
    ai::ImageModel m;
    m.id = ai::SharedString(model_id);
    m.name = m.id;
    t.update([&](zazi::App& app) {
      models.push(app, app.new_entity<ai::ProviderModelItem>([&](auto&) { return ai::ProviderModelItem(m, p); }));
    });
  }

  // Awaits a main-thread task while the dispatcher and the runtime run.
  template <class T>
  std::optional<T> await(zazi::Task<T> task) {
    // Shared ownership, because the spawned coroutine may still be running when this function
    // stops waiting and returns.
    auto out = std::make_shared<std::optional<T>>();
    auto run = t.update([&](zazi::App& app) {
      return app.spawn([task = std::move(task), out](zazi::AsyncApp&) mutable { return collect(std::move(task), out); });
    });
    std::move(run).detach();
    // If the pump ends before the task does, the result is std::nullopt. When T is itself a result
    // type, callers check two layers: the outer one for finishing, the inner one for success.
    xruntime::testing::pump_until(t, [&] { return out->has_value(); });
    return std::move(*out);
  }
  // By-value parameters live in the coroutine frame, so the task and the slot outlast the spawning
  // lambda. Captures of a lambda that was itself the coroutine would die with the lambda.
  template <class T>
  static zazi::Future<void> collect(zazi::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    T value = co_await task;
    *out = std::move(value);
  }

  // `sql` must yield a row with an integer first column, as count(*) does even when nothing
  // matches.
  std::int64_t count(const std::string& sql) {
    auto c = pool->acquire();
    return *c->get().fetch_one_i64(sql);
  }

  // Directory order is unspecified, so tests should compare the number of entries, not positions.
  std::vector<std::filesystem::path> files() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(files_dir)) out.push_back(e.path());
    return out;
  }

  void offer(ai::Provider p, std::string model_id) {
    ai::LanguageModel m;
    m.id = ai::SharedString(model_id);
    m.name = m.id;
    t.update([&](zazi::App& app) {
      models.push(app, app.new_entity<ai::ProviderModelItem>([&](auto&) { return ai::ProviderModelItem(m, p); }));
    });
  }

  // Stores a conversation with one thread per (provider id, model id) and opens it in the window.
  std::vector<std::int64_t> open_conversation(const std::vector<std::pair<std::string, std::string>>& threads) {
    auto c = pool->acquire();
    auto conv = tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, false);
    std::vector<std::int64_t> ids;
    std::vector<ThreadSettings> settings;
    for (const auto& [provider_id, model_id] : threads) {
      // `s` points into the vector and is valid only until the next emplace_back, so it is used up
      // within this pass.
      ThreadSettings& s = settings.emplace_back();
      s.provider_id = xstd::SharedString(provider_id);
      s.model_id = xstd::SharedString(model_id);
      ids.push_back(*tovana_ai_chat::xdb::create_thread(c->get(), *conv, s));
    }
    // The rows are stored first so that the window's entities carry real row ids; ids[i] and
    // settings[i] describe the same thread. The sidebar list is left alone, so a test that needs a
    // preview pushes one.
    t.update([&](zazi::App& app) {
      const AIChatWindowState& w = window.read(app);
      w.conversation.update(app, [&](Conversation& conversation, zazi::Context<Conversation>& cx) {
        conversation.id = *conv;
        conversation.thread_vec_entity.clear(cx);
        for (std::size_t i = 0; i < ids.size(); ++i) {
          Thread th = thread_from_settings(cx, ids[i], *conv, settings[i]);
          conversation.thread_vec_entity.push(cx, cx.new_entity<Thread>([&](auto&) { return th; }));
        }
      });
    });
    conversation_id = *conv;
    return ids;
  }

  // Text and search flag replace what the composer held, while files are added to those already
  // there.
  void type(const std::string& text, bool web_search = false, std::vector<std::filesystem::path> files = {}) {
    t.update([&](zazi::App& app) {
      window.read(app).transient_conversation.update(app, [&](TransientConversation& tc, zazi::Context<TransientConversation>& cx) {
        tc.message_content = xstd::SharedString(text);
        tc.is_web_search_enabled = web_search;
        for (auto& f : files) tc.file_path_vec_entity.push(cx, cx.new_entity<FilePath>([&](auto&) { return FilePath{f}; }));
      });
    });
  }

  void send() {
    t.update([&](zazi::App& app) { send_conversation_message(app, window, models); });
  }

  // Returns copies, which do not follow later changes; call it again inside a pump condition.
  std::vector<Message> messages(std::size_t thread_index) {
    return t.update([&](zazi::App& app) {
      std::vector<Message> out;
      auto threads = window.read(app).conversation.read(app).thread_vec_entity.read(app);
      for (const auto& m : threads.at(thread_index).read(app).message_vec_entity.read(app)) out.push_back(m.read(app));
      return out;
    });
  }

  std::vector<std::string> toasts() { return t.read(t.read(window).toaster).toasts; }

  // A thread holding only the completed user message must not count as done, hence the minimum of
  // two messages. A reply that ends in another status keeps this false, so the wait fails.
  bool replies_done(std::size_t threads) {
    return t.update([&](zazi::App& app) {
      auto list = window.read(app).conversation.read(app).thread_vec_entity.read(app);
      if (list.size() < threads) return false;
      for (std::size_t i = 0; i < threads; ++i) {
        auto msgs = list[i].read(app).message_vec_entity.read(app);
        if (msgs.size() < 2) return false;
        for (const auto& m : msgs) {
          if (m.read(app).async_status != AsyncStatus::Completed) return false;
        }
      }
      return true;
    });
  }

  // A NULL content becomes std::nullopt. Ordering by id puts the prompt at index 0 and its reply
  // at index 1.
  std::vector<std::optional<std::string>> stored_contents(std::int64_t thread_id) {
    auto c = pool->acquire();
    auto rows = c->get().fetch_all("SELECT content FROM messages WHERE thread_id = " + std::to_string(thread_id) +
                                   " ORDER BY id");
    std::vector<std::optional<std::string>> out;
    for (const auto& row : *rows) {
      const auto& v = row.at(0);
      if (std::holds_alternative<std::string>(v)) {
        out.push_back(std::get<std::string>(v));
      } else {
        out.push_back(std::nullopt);
      }
    }
    return out;
  }

  ::xdb::testing::TempDir dir;
  // Members are destroyed in reverse order: the entity handles go before the app, the app before
  // the client and server, and the temporary folder last.
  std::optional<tovana_ai_chat::xdb::MainDb> main_db;
  std::shared_ptr<::xdb::Pool> pool;
  std::filesystem::path files_dir;
  vendor_server::VendorServer server;
  std::shared_ptr<network_http_client::NetworkHttpClient> client = network_http_client::NetworkHttpClient::create();
  zazi::TestApp t;
  zazi::Entity<AIChatWindowState> window;
  ProviderModels models;
  std::int64_t conversation_id = 0;
  std::atomic<bool> raw_stop_{false};
};

// The kill test runs this binary again with this flag: the child streams a reply until killed.
inline constexpr const char* kKillChildFlag = "--stream-until-killed";
// Its return value becomes the exit status of the child process.
int stream_until_killed();

}  // namespace tovana_ai_chat::testing
