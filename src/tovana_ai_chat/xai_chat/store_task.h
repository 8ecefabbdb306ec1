#pragma once
// Store work of the engine and the views as a task on the IoRuntime: one blocking job on the App's
// chat store.
#include <utility>

#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xdb/init.h"
#include "xruntime/spawn_io.h"

namespace tovana_ai_chat {

// f(pool) -> EngineResult<R>, on a blocking thread once the store is open.
template <class F>
auto store_task(zazi::App& app, F f) {
  return xruntime::spawn_io(app, app.global<xdb::MainDb>().run(std::move(f)));
}

// A store job of one statement: f(connection) -> DbResult<void> on a pooled connection, a failure
// of either as the engine's error.
template <class F>
auto statement_job(F f) {
  return [f = std::move(f)](::xdb::Pool& pool) -> EngineResult<void> {
    auto conn = pool.acquire();
    if (!conn) return tl::unexpected(store_error(conn.error()));
    auto r = f(conn->get());
    if (!r) return tl::unexpected(store_error(r.error()));
    return {};
  };
}

}  // namespace tovana_ai_chat
