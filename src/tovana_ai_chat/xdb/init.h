#pragma once
// The chat store's start-up and its one handle.
//
// `init_main_db` creates the store when missing, opens the pool and migrates, blocking its thread.
// `MainDb` is the one way to the pool, kept as an App global: the start-up, the loading, the engine
// and the views all reach the store through it. The first `pool()` runs `init_main_db` as a
// blocking job; every caller, the first included, awaits the same outcome without blocking an I/O
// worker, and the migrations run once per store. A failed start-up is fatal ("main db should be
// initialized" and the cause); a store that is unreadable is left as it is on disk.
//
//   auto prompts = co_await app.global<MainDb>().run([](::xdb::Pool& p) { return read_prompts(p); });
#include <filesystem>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "xdb/error.h"
#include "xdb/pool.h"
#include "xruntime/io_runtime.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"
#include "zazi/future/future.h"

namespace tovana_ai_chat::xdb {

// Synchronous start-up at `location`: open (creating when missing), then migrate on one connection.
::xdb::Result<std::shared_ptr<::xdb::Pool>> init_main_db(const std::filesystem::path& location);

namespace detail {
struct MainDbState;
}

class MainDb {
 public:
  // A store at `location()`, asked for once, by the first pool(). Copies share the store.
  explicit MainDb(std::function<std::filesystem::path()> location);
  explicit MainDb(std::filesystem::path location);

  // The pool, once initialised; the first call starts the initialisation.
  zazi::Future<std::shared_ptr<::xdb::Pool>> pool() const;

  // Runs `f(pool)` as one blocking job once the pool is ready; the future yields its result.
  template <class F>
  auto run(F f) const -> zazi::Future<std::invoke_result_t<F&, ::xdb::Pool&>>;

  // Keeps close() waiting while alive: taken by work that must reach the store even when the
  // program quits meanwhile (the final content writes of streaming replies).
  class Hold {
   public:
    explicit Hold(std::shared_ptr<detail::MainDbState> state);
    Hold(Hold&&) noexcept = default;
    Hold& operator=(Hold&&) = delete;
    ~Hold();

   private:
    std::shared_ptr<detail::MainDbState> state_;
  };
  Hold hold() const { return Hold(state_); }

  // Once no Hold is left: marks the pool closed, wakes every waiting acquire and closes each
  // connection as it comes back. Nothing to do when the store was never opened.
  zazi::Future<void> close() const;

 private:
  std::shared_ptr<detail::MainDbState> state_;
};

// The start-up hook: installs the store at `location` as the App's `MainDb` and spawns on the I/O
// runtime a task whose body is one `pool()`. The returned main-thread task awaits it, so a failure
// stops the program early; it returns at once.
zazi::Task<void> spawn_main_db_init(zazi::App& app, std::function<std::filesystem::path()> location);

// The quit callback's work: closes the App's store on the I/O runtime, started when the future is
// first awaited (after the other quit callbacks and the windows' release), and awaits that.
// Nothing to do without a store.
zazi::Future<void> close_main_db_on_quit(zazi::App& app);

namespace detail {

template <class F>
auto run_on_pool(MainDb db, F f) -> zazi::Future<std::invoke_result_t<F&, ::xdb::Pool&>> {
  // Every awaited Future is a named local: g++ 12 mishandles temporaries in co_await expressions.
  auto opened = db.pool();
  std::shared_ptr<::xdb::Pool> pool = co_await opened;
  auto job = xruntime::blocking([pool = std::move(pool), f = std::move(f)]() mutable { return f(*pool); });
  co_return co_await job;
}

}  // namespace detail

template <class F>
auto MainDb::run(F f) const -> zazi::Future<std::invoke_result_t<F&, ::xdb::Pool&>> {
  return detail::run_on_pool(*this, std::move(f));
}

}  // namespace tovana_ai_chat::xdb

XSTD_TYPE_NAME(tovana_ai_chat::xdb::MainDb, "tovana_ai_chat::xdb::init::MainDb");
