/*
 * Runs store writes in the background, one at a time for each key, and reports their failures.
 * write_store_row claims a slot for the key and calls start, which runs the job as a store task
 * and spawns finish to await it. finish then either starts the write that waited in the slot or
 * frees the slot. detach_with_toast is a separate path that uses no slot and only reports the
 * failure of a given task.
 */
#include "tovana_ai_chat/xai_chat/store_row_writes.h"

#include <map>
#include <optional>

#include "tovana_ai_chat/xai_chat/store_task.h"

namespace tovana_ai_chat {

namespace {

struct RowWrites {
  struct Slot {
    std::optional<StoreRowWrite> next;  // waits for the write in flight
    // Kept with the waiting write, so its failure is logged at its own call site and not at that
    // of the write before it.
    std::source_location next_location;
  };
  // A key is present from the start of its first write until no write of it is left; an empty
  // `next` means one is running and none waits.
  std::map<std::string, Slot> in_flight;
};

}  // namespace
}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::RowWrites, "tovana_ai_chat::xai_chat::store_row_writes::RowWrites");

namespace tovana_ai_chat {

namespace {

void fail(zazi::App& app, const EngineError& error, const std::optional<zazi::Entity<Toaster>>& toaster,
          const std::string& text, const std::source_location& location) {
  zazi::log_task_error(location, error.debug_text());
  if (toaster && !text.empty()) show_toast(app, *toaster, text);
}

// Declared ahead because finish and start call each other.
void start(zazi::App& app, StoreRowWrite write, std::source_location location);

zazi::Future<void> finish(zazi::Task<EngineResult<void>> job, std::string key, std::optional<zazi::Entity<Toaster>> toaster,
                          std::string failure_toast, std::source_location location, zazi::AsyncApp cx) {
  EngineResult<void> result = co_await job;
  auto done = cx.update([&](zazi::App& app) {
    RowWrites& writes = app.global_or_default<RowWrites>();
    auto slot = writes.in_flight.find(key);
    if (slot != writes.in_flight.end() && slot->second.next) {
      // The newer write stands for the row: its outcome is the one that counts.
      if (!result) zazi::log_task_error(location, result.error().debug_text());
      // Taken out and reset before the start: a moved-from optional still counts as filled, and
      // the same write would run again.
      StoreRowWrite next = std::move(*slot->second.next);
      std::source_location next_location = slot->second.next_location;
      slot->second.next.reset();
      // The slot stays in the map meanwhile, so a further write of this key still waits its turn.
      start(app, std::move(next), next_location);
      return;
    }
    // Freed after success and failure alike; a slot left behind would make later writes of the key
    // wait forever.
    if (slot != writes.in_flight.end()) writes.in_flight.erase(slot);
    if (!result) fail(app, result.error(), toaster, failure_toast, location);
  });
  (void)done;  // the App is gone: nothing is left to tell
}

void start(zazi::App& app, StoreRowWrite write, std::source_location location) {
  // The store stays open until the write is done: one started as the program quits still lands.
  auto hold = std::make_shared<std::optional<xdb::MainDb::Hold>>(app.global<xdb::MainDb>().hold());
  auto job = store_task(app, [job = std::move(write.job), hold](::xdb::Pool& pool) {
    EngineResult<void> result = job(pool);
    // Let go as soon as the job has run, not when the last copy of the lambda is destroyed. The
    // shared pointer makes this possible from a lambda that is not mutable.
    hold->reset();
    return result;
  });
  app.spawn([job = std::move(job), key = std::move(write.key), toaster = std::move(write.toaster),
             text = std::move(write.failure_toast), location](zazi::AsyncApp& cx) mutable {
       return finish(std::move(job), std::move(key), std::move(toaster), std::move(text), location, cx);
     }).detach();
}

zazi::Future<void> toast_failure(zazi::Task<EngineResult<void>> task, zazi::Entity<Toaster> toaster,
                                 std::string failure_toast, std::source_location location, zazi::AsyncApp cx) {
  EngineResult<void> result = co_await task;
  if (result) co_return;
  auto shown = cx.update([&](zazi::App& app) {
    fail(app, result.error(), std::optional<zazi::Entity<Toaster>>(toaster), failure_toast, location);
  });
  // The update did not run, so fail has logged nothing and the error is logged here, without a
  // toast.
  if (!shown) zazi::log_task_error(location, result.error().debug_text());
}

}  // namespace

void write_store_row(zazi::App& app, StoreRowWrite write, std::source_location location) {
  RowWrites& writes = app.global_or_default<RowWrites>();
  // The key is copied into the map, so `write` is still whole for either branch. With A running, B
  // waits; C then replaces B, and only A and C reach the store.
  auto [slot, fresh] = writes.in_flight.try_emplace(write.key);
  if (!fresh) {
    slot->second.next = std::move(write);
    slot->second.next_location = location;
    return;
  }
  start(app, std::move(write), location);
}

std::size_t store_row_writes_pending(const zazi::App& app) {
  // A const App cannot create the default, and without the global no write was ever asked for.
  if (!app.has_global<RowWrites>()) return 0;
  std::size_t n = 0;
  // A key with a running write counts 1, with another waiting 2; one key of each kind gives 3.
  for (const auto& [key, slot] : app.global<RowWrites>().in_flight) n += slot.next ? 2 : 1;
  return n;
}

void detach_with_toast(zazi::App& app, zazi::Task<EngineResult<void>> task, zazi::Entity<Toaster> toaster,
                       std::string failure_toast, std::source_location location) {
  app.spawn([task = std::move(task), toaster = std::move(toaster), text = std::move(failure_toast),
             location](zazi::AsyncApp& cx) mutable {
       return toast_failure(std::move(task), std::move(toaster), std::move(text), location, cx);
     }).detach();
}

}  // namespace tovana_ai_chat
