#pragma once
// Runs a blocking store or file step from a future on the IoRuntime: on a blocking thread of the
// runtime that polls the caller, or inline when there is none (a plain thread in tests).
#include <type_traits>
#include <utility>

#include "xruntime/io_runtime.h"
#include "zazi/future/future.h"

namespace tovana_ai_chat {

template <class F>
zazi::Future<std::invoke_result_t<F&>> run_blocking(F f) {
  auto scheduler = xruntime::current_scheduler();
  if (!scheduler) co_return f();
  auto job = xruntime::IoRuntime::run_blocking_on(scheduler, std::move(f));
  auto out = co_await job;
  co_return out;
}

}  // namespace tovana_ai_chat

#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "xruntime/spawn_io.h"

namespace tovana_ai_chat {

// A store job on the IoRuntime: f(pool) -> EngineResult<R>, on a blocking thread.
template <class F>
auto store_task(zazi::App& app, F f) {
  std::shared_ptr<::xdb::Pool> pool = app.global<ChatEngine>().pool;
  return xruntime::spawn_io(app, run_blocking([pool, f = std::move(f)]() mutable { return f(*pool); }));
}

}  // namespace tovana_ai_chat
