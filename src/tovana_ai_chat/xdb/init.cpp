#include "tovana_ai_chat/xdb/init.h"

#include <mutex>
#include <optional>
#include <vector>

#include "tovana_ai_chat/xdb/migrate.h"
#include "xdb/init.h"
#include "xlog/log.h"
#include "xstd/fatal.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xdb::init";

// The asynchronous once: a state that every caller of main_db() awaits; the first caller starts
// the job. Wakers are kept until the job is over, then all are woken.
struct MainDb {
  std::mutex mutex;
  Runner* runner = nullptr;
  std::function<std::filesystem::path()> location;
  bool started = false;
  std::shared_ptr<::xdb::Pool> pool;
  std::vector<zazi::Waker> waiting;
};

MainDb& state() {
  static MainDb* s = new MainDb();  // lives until the process ends, like the pool
  return *s;
}

}  // namespace

::xdb::Result<std::shared_ptr<::xdb::Pool>> init_main_db(const std::filesystem::path& location) {
  XLOG_DEBUG(kTarget, "init main db");
  auto pool = ::xdb::open_database(location);
  if (!pool) return tl::unexpected(pool.error());
  {
    auto conn = (*pool)->acquire();
    if (!conn) return tl::unexpected(conn.error());
    auto migrated = migrate(conn->get());
    if (!migrated) return tl::unexpected(::xdb::Error{migrated.error().message, 0});
  }
  XLOG_DEBUG(kTarget, "main db migrated");
  return std::move(*pool);
}

void configure_main_db(Runner& runner, std::function<std::filesystem::path()> location) {
  MainDb& s = state();
  std::lock_guard lock(s.mutex);
  s.runner = &runner;
  s.location = std::move(location);
}

Runner& main_db_runner() {
  MainDb& s = state();
  std::lock_guard lock(s.mutex);
  if (s.runner == nullptr) xstd::fatal("main db should be configured");
  return *s.runner;
}

zazi::Future<std::shared_ptr<::xdb::Pool>> main_db() {
  MainDb& s = state();
  {
    std::unique_lock lock(s.mutex);
    if (s.pool) co_return s.pool;
    if (!s.started) {
      if (s.runner == nullptr || !s.location) xstd::fatal("main db should be configured");
      s.started = true;
      Runner* runner = s.runner;
      auto location = s.location;
      lock.unlock();
      runner->run([location = std::move(location)] {
        auto pool = init_main_db(location());
        if (!pool) xstd::fatal(xstd::str("main db should be initialized: ", pool.error().message));
        MainDb& st = state();
        std::vector<zazi::Waker> wake;
        {
          std::lock_guard l(st.mutex);
          st.pool = std::move(*pool);
          wake.swap(st.waiting);
        }
        for (auto& w : wake) w.wake();
      });
    }
  }
  auto ready = zazi::poll_fn([&s](const zazi::Waker& waker) -> std::optional<std::shared_ptr<::xdb::Pool>> {
    std::lock_guard lock(s.mutex);
    if (s.pool) return s.pool;
    for (const auto& w : s.waiting) {
      if (w.will_wake(waker)) return std::nullopt;
    }
    s.waiting.push_back(waker);
    return std::nullopt;
  });
  co_return co_await ready;
}

zazi::Future<void> main_db_init_task() {
  auto opened = main_db();
  (void)co_await std::move(opened);
}

zazi::Future<void> close_main_db() {
  MainDb& s = state();
  bool started = false;
  {
    std::lock_guard lock(s.mutex);
    started = s.started;
  }
  if (!started) co_return;
  auto opened = main_db();
  auto pool = co_await std::move(opened);
  auto closing = run_on(main_db_runner(), [pool] { pool->close(); });
  co_await std::move(closing);
}

void reset_main_db_for_tests() {
  MainDb& s = state();
  std::lock_guard lock(s.mutex);
  s.runner = nullptr;
  s.location = nullptr;
  s.started = false;
  s.pool.reset();
  s.waiting.clear();
}

}  // namespace tovana_ai_chat::xdb
