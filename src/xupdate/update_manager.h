#pragma once
// The updater: a periodic check of the release endpoint while the program runs, at most one run
// at a time, its outcome recorded in the UpdateState entity.
//
//   xupdate::init(update_state, http_client, app);         // start-up: the UpdateManager global
//   auto loop = xupdate::update_manager_start(app);        // the chat window, once: keep the Task
//
// The loop checks at once, then every check_interval (3600 s on STABLE, 60 s on BETA); a tick that
// finds a run in progress does nothing. A run asks for the newest release of the channel and
// compares it with the running version (or with the version already found): a newer one becomes
// Updated(version, url) — nothing is downloaded or installed — otherwise the status is Idle (an
// Updated status is kept, unnotified). A failed automatic run sets Idle, a failed manual one
// Error(message). Without a release server (TOVANA_UPDATE_SERVER unset) no request is ever made
// and the status stays Idle.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "http_client/http_client.h"
#include "xstd/cell.h"
#include "xstd/type_name.h"
#include "xupdate/update_state.h"
#include "xupdate/update_status.h"
#include "zazi/app/app.h"

namespace xupdate {

using HttpClientHandle = std::shared_ptr<http_client::HttpClient>;
using UpdateTaskCell = xstd::RefCell<std::optional<zazi::Task<void>>>;

inline constexpr const char* kUpdateServerVariable = "TOVANA_UPDATE_SERVER";
inline constexpr zazi::Duration kStableCheckInterval = std::chrono::seconds(3600);
inline constexpr zazi::Duration kBetaCheckInterval = std::chrono::seconds(60);

struct UpdateManager {
  std::vector<zazi::Subscription> subscriptions;
  zazi::Duration check_interval = kStableCheckInterval;
  zazi::Entity<UpdateState> update_state;
  std::shared_ptr<UpdateTaskCell> update_task = std::make_shared<UpdateTaskCell>();
  HttpClientHandle http_client;
  // The release endpoint's origin; absent: no checks.
  std::optional<std::string> release_server;
};

// The TOVANA_UPDATE_SERVER value, absent when unset or empty.
std::optional<std::string> release_server_from_env();

// Stores the UpdateManager global (replacing an earlier one), the server from the environment.
void init(const zazi::Entity<UpdateState>& update_state, HttpClientHandle http_client, zazi::App& app);
void init(const zazi::Entity<UpdateState>& update_state, HttpClientHandle http_client,
          std::optional<std::string> release_server, zazi::App& app);

UpdateManager update_manager_new(const zazi::Entity<UpdateState>& update_state, HttpClientHandle http_client,
                                 std::optional<std::string> release_server, zazi::App& app);

// Spawns the update loop on the main thread; fatal without the UpdateManager global.
zazi::Task<void> update_manager_start(zazi::App& app);

// Starts one run of that kind unless one is in progress.
void update_check(zazi::App& app, UpdateCheck kind);

// One run against `release_server`; the error is the run's failure (see update_manager.cpp).
zazi::Future<tl::expected<void, zazi::Error>> update_manager_run(HttpClientHandle http_client,
                                                                 zazi::Entity<UpdateState> update_state,
                                                                 zazi::WeakApp app, std::string release_server);

}  // namespace xupdate

XSTD_TYPE_NAME(xupdate::UpdateManager, "xupdate::update_manager::UpdateManager");
