#pragma once
// IoRuntime: the process's async runtime for network, store and file work, kept as an App global.
// A fixed pool of worker threads polls spawned futures; a timer thread fires sleeps; blocking jobs
// (SQLite, file system, keychain calls) run on extra threads started on demand, so they never hold
// a worker.
//
//   auto job = runtime.spawn(fetch());                  // Task<T>: dropping it aborts the future
//   co_await xruntime::sleep(std::chrono::seconds(1));  // inside a runtime future
//   auto n = co_await xruntime::blocking([] { return count_rows(); });  // inside a runtime future
//
// Dropping the IoRuntime stops it: queued work is discarded (those tasks are closed), running polls
// finish, the threads are joined.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "xstd/type_name.h"
#include "zazi/future/future.h"
#include "zazi/future/task.h"

namespace zazi {
class App;
}

namespace xruntime {

class Scheduler;

namespace detail {

void schedule(Scheduler& scheduler, zazi::Runnable runnable);
void run_blocking_job(Scheduler& scheduler, std::function<void()> job);

// The hand-over slot between a blocking job and the future that awaits it.
template <class R>
struct BlockingSlot {
  std::mutex mutex;
  std::optional<zazi::StoredOutput<R>> output;
  zazi::Waker waker;
};

}  // namespace detail

class IoRuntime {
 public:
  // Starts `workers` worker threads (at least 1) and the timer thread. A failure to start them is
  // fatal: "runtime should be initialized: <cause>". A blocking thread idle for `blocking_keep_alive`
  // ends (a burst of store work at start-up leaves no idle threads behind).
  static IoRuntime create(std::size_t workers,
                          std::chrono::milliseconds blocking_keep_alive = std::chrono::seconds(2));

  IoRuntime(IoRuntime&&) noexcept = default;
  IoRuntime& operator=(IoRuntime&&) noexcept;
  IoRuntime(const IoRuntime&) = delete;
  IoRuntime& operator=(const IoRuntime&) = delete;
  ~IoRuntime();

  // Hands the future to the workers at once; the Task yields its output. Dropping the Task aborts
  // the future at its next suspension (it is destroyed on a worker); detaching lets it finish.
  template <class T>
  zazi::Task<T> spawn(zazi::Future<T> future) const {
    return zazi::spawn_with(
        [scheduler = scheduler_](zazi::Runnable runnable) { detail::schedule(*scheduler, std::move(runnable)); },
        std::move(future));
  }

  std::size_t worker_count() const;
  // Worker threads currently alive (tests).
  std::size_t live_worker_threads() const;
  // Blocking threads currently alive (tests).
  std::size_t live_blocking_threads() const;
  const std::shared_ptr<Scheduler>& scheduler() const noexcept { return scheduler_; }

 private:
  explicit IoRuntime(std::shared_ptr<Scheduler> scheduler) : scheduler_(std::move(scheduler)) {}
  void stop();
  std::shared_ptr<Scheduler> scheduler_;
};

// Worker threads of `scheduler` still alive (0 once its runtime was dropped).
std::size_t live_worker_threads(const Scheduler& scheduler);

// The scheduler whose worker or blocking thread is running the caller, if any.
std::shared_ptr<Scheduler> current_scheduler();

// Completes once `duration` has passed; a runtime's timer thread wakes it. Usable from any thread
// (it finds the running runtime, else a process-wide timer thread).
zazi::Future<void> sleep(std::chrono::nanoseconds duration);

// The one way to run blocking work (file system, SQLite, keychain calls) from a future: `f()` runs
// on a blocking thread of the runtime the caller runs on, so its worker goes on polling other
// futures, and the future resumes with the result. Outside any runtime (a plain thread in tests)
// `f()` runs in place. The job runs to its end even when the future is dropped first, so `f` must
// own what it uses.
template <class F>
zazi::Future<std::invoke_result_t<F&>> blocking(F f) {
  using R = std::invoke_result_t<F&>;
  std::shared_ptr<Scheduler> scheduler = current_scheduler();
  if (!scheduler) {
    if constexpr (std::is_void_v<R>) {
      f();
      co_return;
    } else {
      co_return f();
    }
  }
  auto slot = std::make_shared<detail::BlockingSlot<R>>();
  detail::run_blocking_job(*scheduler, [slot, f = std::move(f)]() mutable {
    std::optional<zazi::StoredOutput<R>> out;
    if constexpr (std::is_void_v<R>) {
      f();
      out.emplace();
    } else {
      out.emplace(f());
    }
    zazi::Waker waker;
    {
      std::lock_guard lock(slot->mutex);
      slot->output = std::move(out);
      waker = std::move(slot->waker);
    }
    waker.wake();
  });
  // The poll function holds a plain pointer: temporaries with destructors inside a co_await
  // expression are not safe with this compiler.
  detail::BlockingSlot<R>* shared = slot.get();
  auto leaf = zazi::poll_fn([shared](const zazi::Waker& waker) -> std::optional<zazi::StoredOutput<R>> {
    std::lock_guard lock(shared->mutex);
    if (shared->output.has_value()) return std::move(shared->output);
    if (!shared->waker.will_wake(waker)) shared->waker = waker;
    return std::nullopt;
  });
  zazi::StoredOutput<R> result = co_await leaf;
  if constexpr (!std::is_void_v<R>) co_return std::move(result);
}

// Builds the runtime with 5 workers and stores it as the App's global, replacing (and stopping) an
// earlier one.
void init(zazi::App& app);

inline constexpr std::size_t kIoRuntimeWorkers = 5;

// How long a worker may wait on a socket inside a poll for its own answer (http_client/io_wait.h):
// a quick exchange then runs on the worker alone; a slower one goes to the client's transfer thread
// after this, so a worker is held no longer.
inline constexpr std::chrono::microseconds kWorkerIoWait{2000};

}  // namespace xruntime

XSTD_TYPE_NAME(xruntime::IoRuntime, "xruntime::io_runtime::IoRuntime");
