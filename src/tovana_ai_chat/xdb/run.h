#pragma once
// Running store work from a task: every helper awaits the pool through main_db() and runs the
// blocking part as one job on the store's Runner, so the awaiting task never blocks its thread.
//
//   auto previews = co_await read_conversation_previews_task();
//   auto id = co_await in_transaction([&](::xdb::Connection& c) { return create_conversation(c, p, false); });
#include <type_traits>
#include <utility>

#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/runner.h"

namespace tovana_ai_chat::xdb {

// Runs `f(pool)` as one job.
template <class F>
auto with_pool(F f) -> zazi::Future<std::invoke_result_t<F&, ::xdb::Pool&>> {
  auto opened = main_db();
  std::shared_ptr<::xdb::Pool> pool = co_await std::move(opened);
  // Every awaited Future is a named local: g++ 12 mishandles temporaries in co_await expressions.
  auto job = run_on(main_db_runner(), [pool, f = std::move(f)]() mutable { return f(*pool); });
  co_return co_await std::move(job);
}

// Runs `f(connection)` on one pooled connection, given back when the job ends. `f` returns a
// DbResult; a failed acquire is returned the same way.
template <class F>
auto with_connection(F f) -> zazi::Future<std::invoke_result_t<F&, ::xdb::Connection&>> {
  using R = std::invoke_result_t<F&, ::xdb::Connection&>;
  auto job = with_pool([f = std::move(f)](::xdb::Pool& pool) mutable -> R {
    auto conn = pool.acquire();
    if (!conn) return tl::unexpected(conn.error());
    return f(conn->get());
  });
  co_return co_await std::move(job);
}

// Runs `f(connection)` inside one transaction, committed when `f` succeeds and rolled back when
// it fails.
template <class F>
auto in_transaction(F f, ::xdb::TransactionMode mode = ::xdb::TransactionMode::Deferred)
    -> zazi::Future<std::invoke_result_t<F&, ::xdb::Connection&>> {
  using R = std::invoke_result_t<F&, ::xdb::Connection&>;
  auto job = with_pool([f = std::move(f), mode](::xdb::Pool& pool) mutable -> R {
    auto tx = pool.begin(mode);
    if (!tx) return tl::unexpected(tx.error());
    R result = f(tx->connection());
    if (!result) return result;
    if (auto c = tx->commit(); !c) return tl::unexpected(c.error());
    return result;
  });
  co_return co_await std::move(job);
}

}  // namespace tovana_ai_chat::xdb
