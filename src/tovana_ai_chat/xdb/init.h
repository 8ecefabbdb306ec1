#pragma once
// The chat store's start-up and the process-wide pool.
//
// `init_main_db` creates the store when missing, opens the pool and migrates, blocking its thread.
// `main_db()` is the one way to the pool: the first call starts `init_main_db` as a job on the
// configured Runner; every caller, the first included, awaits the same outcome without blocking an
// I/O worker, and the migrations run once per process. A failed start-up is fatal ("main db should
// be initialized" and the cause); a store that is unreadable is left as it is on disk.
#include <filesystem>
#include <functional>
#include <memory>

#include "tovana_ai_chat/xdb/runner.h"
#include "xdb/error.h"
#include "xdb/pool.h"
#include "zazi/future/future.h"

namespace tovana_ai_chat::xdb {

// Synchronous start-up at `location`: open (creating when missing), then migrate on one connection.
::xdb::Result<std::shared_ptr<::xdb::Pool>> init_main_db(const std::filesystem::path& location);

// Where the store lives and where its jobs run; called once at start-up, before the first
// `main_db()`. `location` is asked for on the first `main_db()` only.
void configure_main_db(Runner& runner, std::function<std::filesystem::path()> location);

// The Runner given to configure_main_db (fatal "main db should be configured" before that).
Runner& main_db_runner();

// The pool, once initialised; the first call starts the initialisation.
zazi::Future<std::shared_ptr<::xdb::Pool>> main_db();

// The start-up hook's task body: makes sure the initialisation has run. Spawned on the I/O runtime
// at start-up and awaited by a detached main-thread task, so a failure stops the program early.
zazi::Future<void> main_db_init_task();

// The quit task's job: marks the pool closed, wakes every waiting acquire and closes each
// connection as it comes back. Nothing to do when the store was never opened.
zazi::Future<void> close_main_db();

// Tests only: forgets the pool and the configuration so that a new start-up can be tried.
void reset_main_db_for_tests();

}  // namespace tovana_ai_chat::xdb
