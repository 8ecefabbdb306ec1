#pragma once
// Store writes that report failure to the user. A row (or one column group of a row) is written by
// one write at a time: a write asked for while one is in flight waits, and a newer one replaces it,
// so the row always ends with the last change and a burst of changes costs two writes. A failed
// write that no newer write follows is logged and shown as its toast; the entities keep the change.
// A write keeps the store open until it has run, so one started while quitting still lands.
#include <functional>
#include <optional>
#include <source_location>
#include <string>

#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "xdb/pool.h"
#include "xstd/type_name.h"
#include "zazi/future/task.h"

namespace tovana_ai_chat {

using StoreJob = std::function<EngineResult<void>(::xdb::Pool&)>;

struct StoreRowWrite {
  // The row and what of it the job writes: "messages/12/is_pinned". Jobs of one key write the same
  // columns in full, so the newest replaces any older one still waiting.
  std::string key;
  StoreJob job;
  // Where a failure is shown; none: it is only logged.
  std::optional<zazi::Entity<Toaster>> toaster;
  std::string failure_toast;
};

void write_store_row(zazi::App& app, StoreRowWrite write,
                     std::source_location location = std::source_location::current());

// Writes in flight or waiting, over all keys (tests wait for 0).
std::size_t store_row_writes_pending(const zazi::App& app);

// Lets the task run on; its error is logged at the call site and shown as `failure_toast`.
void detach_with_toast(zazi::App& app, zazi::Task<EngineResult<void>> task, zazi::Entity<Toaster> toaster,
                       std::string failure_toast, std::source_location location = std::source_location::current());

}  // namespace tovana_ai_chat
