#pragma once
// What the three prompt operations share: the store half as a task, then the main-thread half run
// only after it succeeded. An App that is gone when the main-thread half is due is logged at the
// operation's own call site, and the operation still ends without error (nothing is left to
// change); a store error ends it with that error.
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xmodels/prompt/prompt.h"
#include "zazi/app/app.h"
#include "zazi/app/vec_entity.h"

namespace tovana_ai_chat::prompt_change {

template <class R, class Apply>
zazi::Future<EngineResult<void>> apply_after_store(zazi::Task<EngineResult<R>> store, zazi::WeakApp app, Apply apply,
                                                   std::source_location location) {
  EngineResult<R> stored = co_await store;
  if (!stored) co_return tl::unexpected(std::move(stored.error()));
  auto applied = app.update([&](zazi::App& a) {
    if constexpr (std::is_void_v<R>) {
      apply(a);
    } else {
      apply(a, *stored);
    }
  });
  if (!applied) zazi::log_task_error(location, applied.error().debug_text());
  co_return EngineResult<void>();
}

// Runs `statement(connection) -> DbResult<R>` on a pooled connection of the App's store after the
// debug record `record` (at `target`), then `apply(App&[, R])` on the main thread.
template <class Statement, class Apply>
zazi::Task<EngineResult<void>> run(zazi::App& app, const char* target, const char* record, Statement statement,
                                   Apply apply, std::source_location location) {
  using R = typename std::invoke_result_t<Statement&, ::xdb::Connection&>::value_type;
  auto store = store_task(app, [target, record, statement = std::move(statement)](::xdb::Pool& pool) -> EngineResult<R> {
    XLOG_DEBUG(target, record);
    auto conn = pool.acquire();
    if (!conn) return tl::unexpected(store_error(conn.error()));
    auto r = statement(conn->get());
    if (!r) return tl::unexpected(store_error(r.error()));
    if constexpr (std::is_void_v<R>) {
      return {};
    } else {
      return std::move(*r);
    }
  });
  return app.spawn([store = std::move(store), apply = std::move(apply), location](zazi::WeakApp& cx) mutable {
    return apply_after_store<R>(std::move(store), cx, std::move(apply), location);
  });
}

// The list entity notified, so every view derived from it recomputes.
inline void notify_list(zazi::App& app, const zazi::VecEntity<Prompt>& list) { app.notify(list.entity().entity_id()); }

}  // namespace tovana_ai_chat::prompt_change
