#include "tovana_ai_chat/app_config_state/app_config_writer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>

#include "xruntime/io_runtime.h"
#include "xruntime/spawn_io.h"
#include "zazi/future/task.h"

namespace tovana_ai_chat {

namespace {

// Shared by the main thread and the write jobs: a write lands only when it is newer than the last
// one that landed, and writes never overlap.
struct WriteOrder {
  std::mutex mutex;
  std::uint64_t landed = 0;
};

struct Writer {
  zazi::WeakEntity<AppConfigState> config;
  std::shared_ptr<WriteOrder> order = std::make_shared<WriteOrder>();
  std::uint64_t scheduled = 0;  // the newest write handed out
  bool pending = false;         // a change not yet handed to a write
  std::optional<zazi::Task<void>> timer;
};

void write_in_order(const std::shared_ptr<WriteOrder>& order, std::uint64_t sequence, const std::filesystem::path& path,
                    const AppConfigState& record) {
  std::lock_guard lock(order->mutex);
  if (sequence <= order->landed) return;
  order->landed = sequence;
  auto written = write_app_config_file(path, record);
  if (!written) zazi::log_task_error(std::source_location::current(), written.error().debug_text());
}

// Hands the newest record to a write: on the I/O runtime when there is one, else here. `now` writes
// here in any case (quitting: the process is about to end).
void write_newest(zazi::App& app, Writer& w, bool now) {
  auto config = w.config.upgrade();
  if (!config) return;
  w.pending = false;
  std::uint64_t sequence = ++w.scheduled;
  AppConfigState record = config->read(app);
  std::filesystem::path path = app_config_state_path(kAppIdentifier);
  if (now || !app.has_global<xruntime::IoRuntime>()) {
    write_in_order(w.order, sequence, path, record);
    return;
  }
  xruntime::spawn_io(app, xruntime::blocking([order = w.order, sequence, path = std::move(path),
                                              record = std::move(record)] { write_in_order(order, sequence, path, record); }))
      .detach();
}

bool has_unlanded_write(const Writer& w) {
  std::lock_guard lock(w.order->mutex);
  return w.scheduled > w.order->landed;
}

zazi::Future<void> nothing_to_await() { co_return; }

zazi::Future<void> write_when_quiet(zazi::AsyncApp cx, std::shared_ptr<Writer> w) {
  auto timer = cx.background_executor().timer(kAppConfigWriteDelay);
  co_await timer;
  auto done = cx.update([&](zazi::App& app) {
    if (w->pending) write_newest(app, *w, false);
  });
  (void)done;  // an App that is gone wrote at its quit
}

}  // namespace

std::vector<zazi::Subscription> start_app_config_writer(zazi::App& app, const zazi::Entity<AppConfigState>& config) {
  auto w = std::make_shared<Writer>();
  w->config = config.downgrade();
  std::vector<zazi::Subscription> subscriptions;
  subscriptions.push_back(app.observe(config, [w](zazi::App& app) {
    w->pending = true;
    // A new delay each time: the previous timer task is dropped, which cancels it.
    w->timer = app.spawn([w](zazi::AsyncApp& cx) { return write_when_quiet(cx, w); });
  }));
  subscriptions.push_back(app.on_app_quit([w](zazi::App& app) -> zazi::Future<void> {
    w->timer.reset();
    // A write handed to the runtime may never run once it stops: the newest record is written here.
    if (w->pending || has_unlanded_write(*w)) write_newest(app, *w, true);
    return nothing_to_await();
  }));
  return subscriptions;
}

}  // namespace tovana_ai_chat
