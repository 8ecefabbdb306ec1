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

}  // namespace tovana_ai_chat
