// The chat store's operations against the sqlite3 library used directly with the same SQL: the same
// statements (texts copied from the operations), prepared the same way (sqlite3_prepare_v3, kept
// prepared and reset after each run, as the connection's statement cache does), the same
// transactions (none: each statement in autocommit, as the operations run them), the same pragmas
// and the same SQLite build, on the same file system (the stores sit in one temporary folder):
//   previews: the sidebar read over 100,000 conversations (both sides read one store);
//   load:     a conversation of 3 threads x 1,000 messages, its threads then their messages, grouped
//             per thread (both sides read one store; ours takes a pooled connection for each query,
//             as the operation does);
//   growing:  10,000 successive content writes of one growing message (a streamed reply: each
//             write the whole content, 24 bytes longer; each side its own store).
// The direct side reads each row into a plain record (strings copied) and binds its parameters
// without a copy where they outlive the statement. Each side warmed up, then rounds interleaved
// with the order turned round each round; wall and CPU time, min and median, and the direct
// side's time over ours.
//   bench_store [rounds] [case-name-part]
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "interleaved.h"
#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/conversation/read_conversation_previews.h"
#include "tovana_ai_chat/xdb/message/create_message.h"
#include "tovana_ai_chat/xdb/message/read_messages.h"
#include "tovana_ai_chat/xdb/message/update_message_content.h"
#include "tovana_ai_chat/xdb/migrate.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"
#include "tovana_ai_chat/xdb/thread/read_conversation_threads_messages.h"
#include "xdb/init.h"

namespace {

using namespace tovana_ai_chat::xdb;
using tovana_ai_chat::ThreadSettings;

[[noreturn]] void failed(const std::string& what) {
  std::fprintf(stderr, "bench_store: %s\n", what.c_str());
  std::exit(1);
}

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
    if (!migrate(c->get())) failed("the store did not migrate");
  }
  ~Store() {
    pool.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path file() const { return dir / "main.sqlite"; }
};

// The library used directly: one connection opened as the pool opens its own (flags, busy
// time-out, extended codes, foreign keys), its statements prepared once and kept.
class Direct {
 public:
  explicit Direct(const std::filesystem::path& file) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) failed("sqlite3_open_v2");
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_extended_result_codes(db_, 1);
    if (sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK) failed("foreign_keys");
  }
  ~Direct() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
  }
  Direct(const Direct&) = delete;
  Direct& operator=(const Direct&) = delete;

  sqlite3_stmt* prepared(const std::string& sql) {
    sqlite3_stmt*& stmt = statements_[sql];
    if (!stmt && sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                    nullptr) != SQLITE_OK) {
      failed(std::string("prepare: ") + sqlite3_errmsg(db_));
    }
    return stmt;
  }
  // Steps `stmt` to its end, `row` for each row, then resets it and clears its bindings.
  template <class Row>
  void run(sqlite3_stmt* stmt, Row&& row) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
    if (rc != SQLITE_DONE) failed(std::string("step: ") + sqlite3_errmsg(db_));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }

 private:
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

std::optional<std::string> text_column(sqlite3_stmt* stmt, int i) {
  if (sqlite3_column_type(stmt, i) == SQLITE_NULL) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
}
std::optional<std::int64_t> int_column(sqlite3_stmt* stmt, int i) {
  if (sqlite3_column_type(stmt, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(stmt, i);
}
std::optional<double> real_column(sqlite3_stmt* stmt, int i) {
  if (sqlite3_column_type(stmt, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(stmt, i);
}

// The operations' statements, as they send them.
constexpr const char* kPreviewsSql =
    R"sql(SELECT "id", "name", "provider_id", "is_pinned", "is_temporary" FROM "conversations" WHERE "id" IN (SELECT "id" FROM "conversations" WHERE (+"conversations"."is_temporary" IS NULL) OR (+"conversations"."is_temporary" = ?) ORDER BY "updated_at" DESC, "id" DESC LIMIT ?) ORDER BY "updated_at" DESC, "id" DESC)sql";
constexpr const char* kThreadsSql =
    R"sql(SELECT "id", "conversation_id", "provider_id", "model_id", "message_context_limit", "system_prompt", "reasoning_effort", "output_token_limit", "temperature", "presence_penalty", "frequency_penalty", "top_p", "top_k" FROM "threads" WHERE "threads"."conversation_id" = ? ORDER BY "threads"."id" LIMIT ?)sql";
constexpr const char* kUpdateContentSql = R"sql(UPDATE "messages" SET "content" = ? WHERE "messages"."id" = ?)sql";
std::string messages_sql(std::size_t threads) {
  std::string sql = R"sql(SELECT "id", "thread_id", "role", "content", "is_pinned" FROM ()sql";
  for (std::size_t i = 0; i < threads; ++i) {
    if (i > 0) sql.append(" UNION ALL ");
    sql.append(
        R"sql(SELECT * FROM (SELECT "id", "thread_id", "role", "content", "is_pinned" FROM "messages" WHERE "messages"."thread_id" = ? ORDER BY "messages"."id" DESC LIMIT ?))sql");
  }
  sql.append(R"sql() ORDER BY "id")sql");
  return sql;
}

struct DirectPreview {
  std::int64_t id = 0;
  std::optional<std::string> name, provider_id;
  std::optional<std::int64_t> is_pinned, is_temporary;
};
std::vector<DirectPreview> direct_previews(Direct& db) {
  sqlite3_stmt* stmt = db.prepared(kPreviewsSql);
  sqlite3_bind_int64(stmt, 1, 0);
  sqlite3_bind_int64(stmt, 2, 1000);
  std::vector<DirectPreview> out;
  db.run(stmt, [&](sqlite3_stmt* s) {
    out.push_back({sqlite3_column_int64(s, 0), text_column(s, 1), text_column(s, 2), int_column(s, 3), int_column(s, 4)});
  });
  return out;
}

struct DirectThread {
  std::int64_t id = 0, conversation_id = 0;
  std::optional<std::string> provider_id, model_id, system_prompt, reasoning_effort;
  std::optional<std::int64_t> message_context_limit, output_token_limit, top_k;
  std::optional<double> temperature, presence_penalty, frequency_penalty, top_p;
};
struct DirectMessage {
  std::int64_t id = 0, thread_id = 0;
  std::string role;
  std::optional<std::string> content;
  std::optional<std::int64_t> is_pinned;
};
struct DirectThreadWithMessages {
  DirectThread thread;
  std::vector<DirectMessage> messages;
};
std::vector<DirectThreadWithMessages> direct_load(Direct& db, std::int64_t conversation) {
  sqlite3_stmt* threads = db.prepared(kThreadsSql);
  sqlite3_bind_int64(threads, 1, conversation);
  sqlite3_bind_int64(threads, 2, 10);
  std::vector<DirectThreadWithMessages> out;
  db.run(threads, [&](sqlite3_stmt* s) {
    DirectThread t;
    t.id = sqlite3_column_int64(s, 0);
    t.conversation_id = sqlite3_column_int64(s, 1);
    t.provider_id = text_column(s, 2);
    t.model_id = text_column(s, 3);
    t.message_context_limit = int_column(s, 4);
    t.system_prompt = text_column(s, 5);
    t.reasoning_effort = text_column(s, 6);
    t.output_token_limit = int_column(s, 7);
    t.temperature = real_column(s, 8);
    t.presence_penalty = real_column(s, 9);
    t.frequency_penalty = real_column(s, 10);
    t.top_p = real_column(s, 11);
    t.top_k = int_column(s, 12);
    out.push_back({std::move(t), {}});
  });
  sqlite3_stmt* messages = db.prepared(messages_sql(out.size()));
  for (std::size_t i = 0; i < out.size(); ++i) {
    sqlite3_bind_int64(messages, static_cast<int>(2 * i + 1), out[i].thread.id);
    sqlite3_bind_int64(messages, static_cast<int>(2 * i + 2), kMessagesPerThread);
  }
  std::vector<DirectMessage> all;
  db.run(messages, [&](sqlite3_stmt* s) {
    all.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1),
                   reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), text_column(s, 3), int_column(s, 4)});
  });
  for (auto& entry : out) {
    for (DirectMessage& m : all) {
      if (m.thread_id == entry.thread.id) entry.messages.push_back(std::move(m));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  const std::string only = argc > 2 ? argv[2] : "";
  auto wanted = [&](const char* name) { return only.empty() || std::string(name).find(only) != std::string::npos; };
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("SQLite %s, stores under %s\n", sqlite3_libversion(), std::filesystem::temp_directory_path().c_str());

  if (wanted("previews")) {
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
    Direct direct(store.file());
    std::vector<interleaved::Side> sides = {
        {"ours (read_conversation_previews)", [&] {
           auto previews = read_conversation_previews(c->get());
           if (!previews || previews->size() != 1000) failed("ours read another preview list");
         }},
        {"sqlite3 directly", [&] {
           if (direct_previews(direct).size() != 1000) failed("the direct side read another preview list");
         }},
    };
    interleaved::compare("previews: 1,000 of 100,000 conversations", sides, rounds);
  }

  if (wanted("load")) {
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
    Direct direct(store.file());
    std::vector<interleaved::Side> sides = {
        {"ours (read_conversation_threads_messages)", [&] {
           auto threads = read_conversation_threads_messages(*store.pool, conversation);
           if (!threads || threads->size() != 3 || (*threads)[2].messages.size() != 1000) failed("ours read another conversation");
         }},
        {"sqlite3 directly", [&] {
           auto threads = direct_load(direct, conversation);
           if (threads.size() != 3 || threads[2].messages.size() != 1000) failed("the direct side read another conversation");
         }},
    };
    interleaved::compare("load: a conversation of 3 threads x 1,000 messages of 482 bytes", sides, rounds);
  }

  if (wanted("growing")) {
    constexpr int kWrites = 10'000;
    Store ours_store("growing-ours"), direct_store("growing-direct");
    auto c = ours_store.pool->acquire();
    const std::int64_t ours_thread = *create_thread(c->get(), *create_conversation(c->get(), "open-ai", false), ThreadSettings{});
    std::int64_t direct_thread = 0;
    {
      auto d = direct_store.pool->acquire();
      direct_thread = *create_thread(d->get(), *create_conversation(d->get(), "open-ai", false), ThreadSettings{});
    }
    Direct direct(direct_store.file());
    std::vector<interleaved::Side> sides = {
        {"ours (update_message_content)", [&] {
           auto message = *create_message(c->get(), ours_thread, MessageRole::Assistant, std::nullopt);
           std::string text = "\"";
           for (int i = 0; i < kWrites; ++i) {
             text.append("a streamed reply delta. ");
             if (!update_message_content(c->get(), message, text + "\"")) failed("ours did not write");
           }
         }},
        {"sqlite3 directly", [&] {
           // The message is made as ours makes its own; the writes are the measured part.
           std::int64_t message = 0;
           {
             auto d = direct_store.pool->acquire();
             message = *create_message(d->get(), direct_thread, MessageRole::Assistant, std::nullopt);
           }
           sqlite3_stmt* update = direct.prepared(kUpdateContentSql);
           std::string text = "\"";
           for (int i = 0; i < kWrites; ++i) {
             text.append("a streamed reply delta. ");
             const std::string content = text + "\"";
             sqlite3_bind_text64(update, 1, content.data(), content.size(), SQLITE_STATIC, SQLITE_UTF8);
             sqlite3_bind_int64(update, 2, message);
             direct.run(update, [](sqlite3_stmt*) {});
           }
         }},
    };
    interleaved::compare("growing: 10,000 writes of one message growing to 240 kB", sides, std::max(3, rounds / 2));
    std::printf("  per write: ours %.1f us, sqlite3 directly %.1f us (cpu medians)\n",
                sides[0].cpu.median() * 1e3 / kWrites, sides[1].cpu.median() * 1e3 / kWrites);
  }
  return 0;
}
