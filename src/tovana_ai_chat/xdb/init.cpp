#include "tovana_ai_chat/xdb/init.h"

#include <mutex>
#include <optional>
#include <vector>

#include "tovana_ai_chat/xdb/migrate.h"
#include "xdb/init.h"
#include "xlog/log.h"
#include "xruntime/spawn_io.h"
#include "xstd/fatal.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xdb::init";

}  // namespace

namespace detail {

// The asynchronous once of one store: every caller of pool() awaits it; the first caller starts
// the job. Wakers are kept until the job is over, then all are woken.
struct MainDbState {
  std::mutex mutex;
  std::function<std::filesystem::path()> location;
  bool started = false;
  std::shared_ptr<::xdb::Pool> pool;
  std::vector<zazi::Waker> waiting;
  int holds = 0;
  std::vector<zazi::Waker> closing;

  // The blocking job of the first caller; it ends with the pool stored and every waiter woken.
  void initialise() {
    auto opened = init_main_db(location());
    if (!opened) xstd::fatal(xstd::str("main db should be initialized: ", opened.error().message));
    std::vector<zazi::Waker> wake;
    {
      std::lock_guard lock(mutex);
      pool = std::move(*opened);
      wake.swap(waiting);
    }
    for (auto& w : wake) w.wake();
  }
};

}  // namespace detail

namespace {

zazi::Future<std::shared_ptr<::xdb::Pool>> await_pool(std::shared_ptr<detail::MainDbState> s) {
  bool first = false;
  {
    std::lock_guard lock(s->mutex);
    if (s->pool) co_return s->pool;
    first = !s->started;
    s->started = true;
  }
  // The job stores the pool itself, so it counts even when this caller is dropped meanwhile.
  if (first) {
    auto init = xruntime::blocking([s] { s->initialise(); });
    co_await init;
  }
  detail::MainDbState* raw = s.get();
  auto ready = zazi::poll_fn([raw](const zazi::Waker& waker) -> std::optional<std::shared_ptr<::xdb::Pool>> {
    std::lock_guard lock(raw->mutex);
    if (raw->pool) return raw->pool;
    for (const auto& w : raw->waiting) {
      if (w.will_wake(waker)) return std::nullopt;
    }
    raw->waiting.push_back(waker);
    return std::nullopt;
  });
  co_return co_await ready;
}

zazi::Future<void> close_pool(std::shared_ptr<detail::MainDbState> s) {
  detail::MainDbState* raw = s.get();
  auto released = zazi::poll_fn([raw](const zazi::Waker& waker) -> bool {
    std::lock_guard lock(raw->mutex);
    if (raw->holds == 0) return true;
    for (const auto& w : raw->closing) {
      if (w.will_wake(waker)) return false;
    }
    raw->closing.push_back(waker);
    return false;
  });
  co_await released;
  {
    std::lock_guard lock(s->mutex);
    if (!s->started) co_return;
  }
  auto opened = await_pool(s);
  std::shared_ptr<::xdb::Pool> pool = co_await opened;
  auto closing = xruntime::blocking([pool] { pool->close(); });
  co_await closing;
}

zazi::Future<void> await_task(zazi::Task<void> task) { co_await task; }

// The start-up task's whole body: one pool(), the result dropped.
zazi::Future<void> open_store(MainDb db) {
  auto opened = db.pool();
  (void)co_await opened;
}

}  // namespace

::xdb::Result<std::shared_ptr<::xdb::Pool>> init_main_db(const std::filesystem::path& location) {
  XLOG_DEBUG(kTarget, "init main db");
  ::xdb::PoolOptions options;
  // Reads of the conversations (ten thousand rows, a scan of the messages) filled each pooled
  // connection's own page cache and left that memory scattered among what stays.
  options.connect.mmap_size = 256 << 20;
  auto pool = ::xdb::open_database(location, options);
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

MainDb::MainDb(std::function<std::filesystem::path()> location) : state_(std::make_shared<detail::MainDbState>()) {
  state_->location = std::move(location);
}

MainDb::MainDb(std::filesystem::path location)
    : MainDb(std::function<std::filesystem::path()>([location = std::move(location)] { return location; })) {}

zazi::Future<std::shared_ptr<::xdb::Pool>> MainDb::pool() const { return await_pool(state_); }

zazi::Future<void> MainDb::close() const { return close_pool(state_); }

MainDb::Hold::Hold(std::shared_ptr<detail::MainDbState> state) : state_(std::move(state)) {
  std::lock_guard lock(state_->mutex);
  ++state_->holds;
}

MainDb::Hold::~Hold() {
  if (!state_) return;  // moved from
  std::vector<zazi::Waker> wake;
  {
    std::lock_guard lock(state_->mutex);
    if (--state_->holds == 0) wake.swap(state_->closing);
  }
  for (auto& w : wake) w.wake();
}

zazi::Task<void> spawn_main_db_init(zazi::App& app, std::function<std::filesystem::path()> location) {
  app.set_global(MainDb(std::move(location)));
  zazi::Task<void> opened = xruntime::spawn_io(app, open_store(app.global<MainDb>()));
  return app.foreground_executor().spawn(await_task(std::move(opened)));
}

namespace {

// Runs while the App quits (its quit futures are awaited inside App::shutdown, which keeps it).
zazi::Future<void> close_when_awaited(zazi::App* app) {
  zazi::Task<void> closing = xruntime::spawn_io(*app, app->global<MainDb>().close());
  co_await closing;
}

}  // namespace

zazi::Future<void> close_main_db_on_quit(zazi::App& app) {
  if (!app.has_global<MainDb>()) return await_task(zazi::Task<void>::ready());
  // Started when first awaited, after every quit callback has run and the windows are gone: the
  // last writes they start hold the store by then, and the close waits for them.
  return close_when_awaited(&app);
}

}  // namespace tovana_ai_chat::xdb
