/*
 * Asks a release server whether a newer version exists and records the answer in the shared
 * UpdateState. `init` stores the manager as a global, which must be there before
 * `update_manager_start` or `update_check` reads it. The loop and manual requests both go through
 * `update_check`, which lets one check run at a time by keeping its task in a shared cell. That
 * task fetches on the I/O runtime, compares versions, writes the status through the weak app
 * handle and empties the cell when it is done.
 */
#include "xupdate/update_manager.h"

#include <cstdlib>
#include <source_location>

#include "xlog/log.h"
#include "xruntime/spawn_io.h"
#include "xstd/str.h"
#include "xupdate/release.h"
#include "xupdate/xrequest_release.h"

namespace xupdate {

namespace {

constexpr const char* kTarget = "xupdate::update_manager";

// The status travels with the body so that the caller can judge it and quote the body in its
// error.
struct FetchedRelease {
  std::uint16_t status = 0;
  std::string body;
};

// Runs on the I/O runtime: the request and the whole (small) body.
zazi::Future<tl::expected<FetchedRelease, zazi::Error>> fetch_release(HttpClientHandle client, std::string server,
                                                                      std::string app_id, xapp::AppChannel channel) {
  // `client` is a by-value parameter, so the coroutine frame keeps the handle that `*client`
  // refers to across the awaits.
  http_client::ResponseFuture send =
      xrequest_release(*client, server, app_id, channel, kReleaseOs, machine_arch(), std::nullopt);
  http_client::ResponseResult response = co_await send;
  if (!response) co_return tl::unexpected(std::move(response.error()));
  std::uint16_t status = response->status;
  zazi::Future<tl::expected<std::string, zazi::Error>> read = http_client::read_to_end(std::move(response->body));
  tl::expected<std::string, zazi::Error> body = co_await read;
  if (!body) co_return tl::unexpected(std::move(body.error()));
  co_return FetchedRelease{status, std::move(*body)};
}

// Runs one check, frees the slot for the next and turns a failure into a status. On success there
// is nothing to add, as `update_manager_run` has already written the status.
zazi::Future<void> check_task(HttpClientHandle client, zazi::Entity<UpdateState> state,
                              std::shared_ptr<UpdateTaskCell> cell, UpdateCheck kind, std::string server,
                              zazi::WeakApp app) {
  zazi::Future<tl::expected<void, zazi::Error>> run = update_manager_run(client, state, app, server);
  tl::expected<void, zazi::Error> result = co_await run;
  // Our own handle: detached, not dropped (dropping it would cancel the rest of this step).
  std::optional<zazi::Task<void>> own;
  {
    // The inner block ends the borrow of the cell before the task is detached and the state
    // updated. The reset is needed because an optional that was moved from still holds a value,
    // and `update_check` would go on seeing a check in progress.
    auto slot = cell->borrow_mut();
    own = std::move(*slot);
    slot->reset();
  }
  if (own) std::move(*own).detach();
  if (result) co_return;
  const std::string message = result.error().message();
  XLOG_ERROR(kTarget, "update, error=" + message);
  auto recorded = app.update_entity(state, [&](UpdateState& s, zazi::Context<UpdateState>& cx) {
    // A failed manual check shows its message to whoever asked for it; a failed automatic one goes
    // back to idle and leaves its trace in the log.
    s.status = kind == UpdateCheck::Manual ? UpdateStatus::error(message) : UpdateStatus::idle();
    cx.notify();
  });
  (void)recorded;  // the App is gone: nothing left to tell
}

// Checks first and waits afterwards, so the first check comes at the start and not one interval
// later. `update_check` just starts a task, so the interval does not include the time a check
// takes; a tick that finds the previous check still running starts none.
zazi::Future<void> update_loop(zazi::WeakApp app, zazi::Duration interval, std::source_location location) {
  for (;;) {
    auto checked = app.update([](zazi::App& a) { update_check(a, UpdateCheck::Automatic); });
    if (!checked) zazi::log_task_error(location, checked.error().debug_text());
    zazi::Task<void> timer = app.background_executor().timer(interval);
    co_await timer;
  }
}

}  // namespace

std::optional<std::string> release_server_from_env() {
  const char* value = std::getenv(kUpdateServerVariable);
  // Unset and empty mean the same: no server, and `update_check` then returns without doing
  // anything.
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  return std::string(value);
}

void init(const zazi::Entity<UpdateState>& update_state, HttpClientHandle http_client, zazi::App& app) {
  init(update_state, std::move(http_client), release_server_from_env(), app);
}

void init(const zazi::Entity<UpdateState>& update_state, HttpClientHandle http_client,
          std::optional<std::string> release_server, zazi::App& app) {
  XLOG_DEBUG("xupdate::init", "xupdate::init");
  app.set_global<UpdateManager>(update_manager_new(update_state, std::move(http_client), std::move(release_server), app));
}

UpdateManager update_manager_new(const zazi::Entity<UpdateState>& update_state, HttpClientHandle http_client,
                                 std::optional<std::string> release_server, zazi::App& app) {
  UpdateManager manager;
  // The channel is read once, here, to choose the interval, while the request takes the channel
  // from the state anew at each check.
  manager.check_interval =
      update_state.read(app).app_channel == xapp::AppChannel::STABLE ? kStableCheckInterval : kBetaCheckInterval;
  manager.update_state = update_state;
  manager.http_client = std::move(http_client);
  manager.release_server = std::move(release_server);
  return manager;
}

// The caller has to keep the returned task or detach it, since dropping a task cancels it.
zazi::Task<void> update_manager_start(zazi::App& app) {
  const UpdateManager& manager = app.global<UpdateManager>();
  zazi::Duration interval = manager.check_interval;
  std::source_location location = std::source_location::current();
  // Interval and location are passed by value into the coroutine's frame, so the loop does not
  // refer back to the global manager.
  return app.spawn([interval, location](zazi::WeakApp& cx) { return update_loop(cx, interval, location); });
}

void update_check(zazi::App& app, UpdateCheck kind) {
  const UpdateManager& manager = app.global<UpdateManager>();
  // A filled slot means a check is under way. The new request is dropped, not queued, even when it
  // is a manual one.
  if (manager.update_task->borrow()->has_value()) return;
  if (!manager.release_server) return;
  XLOG_DEBUG(kTarget, xstd::str("update_check=", debug_name(kind)));
  // The task gets its own share of the cell, through which it empties the slot at the end. Storing
  // the task there also keeps it alive, as dropping it would cancel the check.
  std::shared_ptr<UpdateTaskCell> cell = manager.update_task;
  zazi::Task<void> task =
      app.spawn([client = manager.http_client, state = manager.update_state, cell, kind,
                 server = *manager.release_server](zazi::WeakApp& cx) {
        return check_task(client, state, cell, kind, server, cx);
      });
  *cell->borrow_mut() = std::move(task);
}

zazi::Future<tl::expected<void, zazi::Error>> update_manager_run(HttpClientHandle http_client,
                                                                 zazi::Entity<UpdateState> update_state,
                                                                 zazi::WeakApp app, std::string release_server) {
  // Works on a copy of the state, since the entity may change while the request is awaited.
  // `found` points into this copy.
  auto snapshot = app.read_entity(update_state, [](const UpdateState& s, zazi::App&) { return s; });
  if (!snapshot) co_return tl::unexpected(std::move(snapshot.error()));
  const UpdateStatus::Updated* found = snapshot->status.updated_release();
  // An update already found raises the bar: with 1.2.0 running and 1.3.0 found, an answer of 1.3.0
  // is nothing new, while 1.3.1 replaces it.
  SemVer baseline = found ? found->version : snapshot->app_version;

  // The app is needed just to start the job. `fetch_release` takes its strings by value, so the
  // job does not depend on this coroutine's locals.
  auto spawned = app.update([&](zazi::App& a) {
    return xruntime::spawn_io(
        a, fetch_release(http_client, release_server, std::string(snapshot->app_id.view()), snapshot->app_channel));
  });
  if (!spawned) co_return tl::unexpected(std::move(spawned.error()));
  zazi::Task<tl::expected<FetchedRelease, zazi::Error>> job = std::move(*spawned);
  tl::expected<FetchedRelease, zazi::Error> fetched = co_await job;
  if (!fetched) co_return tl::unexpected(std::move(fetched.error()));

  if (fetched->status < 200 || fetched->status > 299) {
    // The body may hold any bytes, so it is made valid UTF-8 before it goes into the message.
    co_return tl::unexpected(zazi::Error("request release, body=" + utf8_lossy(fetched->body)));
  }
  auto release = parse_release(fetched->body);
  if (!release) {
    co_return tl::unexpected(zazi::Error(release.error().to_string())
                                 .context("deserialize release, body=" + utf8_lossy(fetched->body)));
  }

  // Build metadata counts here: a baseline of 1.2.0 is below 1.2.0+b, so that release is offered.
  if (compare_release(baseline, release->app_version) >= 0) {
    XLOG_DEBUG(kTarget, xstd::str("app latest, app_version=", to_string(baseline),
                                  ", release_app_version=", to_string(release->app_version)));
    // Looks at the current status, not the snapshot. An update found earlier stays on offer; any
    // other status becomes idle. If this write fails, it is logged and the check still counts as
    // successful.
    auto kept = app.update_entity(update_state, [](UpdateState& s, zazi::Context<UpdateState>& cx) {
      if (s.status.updated_release()) return;
      s.status = UpdateStatus::idle();
      cx.notify();
    });
    if (!kept) XLOG_ERROR(kTarget, kept.error().message());
    co_return tl::expected<void, zazi::Error>();
  }

  XLOG_DEBUG(kTarget, "update available, release_app_version=" + to_string(release->app_version));
  auto recorded = app.update_entity(update_state, [&](UpdateState& s, zazi::Context<UpdateState>& cx) {
    s.status = UpdateStatus::updated(release->app_version, release->url);
    cx.notify();
  });
  // Here a failed write does fail the check, because the update found could not be recorded.
  if (!recorded) co_return tl::unexpected(std::move(recorded.error()));
  co_return tl::expected<void, zazi::Error>();
}

}  // namespace xupdate
