#pragma once
// Where the store's blocking work runs. SQLite calls block, so they never run on an I/O worker:
// a Runner runs each job on a thread of its own choosing (the I/O runtime's blocking threads in the
// program, a small thread pool in tests), and `run_on` turns a job into a Future that resumes the
// awaiting task when the job is done.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "zazi/future/future.h"

namespace tovana_ai_chat::xdb {

class Runner {
 public:
  virtual ~Runner() = default;
  // Runs `job` once, on a thread where blocking is allowed, and returns at once.
  virtual void run(std::function<void()> job) = 0;
};

namespace detail {
template <class R>
struct RunSlot {
  std::mutex mutex;
  std::optional<zazi::StoredOutput<R>> output;
  zazi::Waker waker;
};
}  // namespace detail

// Runs `f()` through `runner`; the Future yields its result. The job runs to its end even when the
// Future is dropped first.
template <class F>
auto run_on(Runner& runner, F f) -> zazi::Future<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  auto slot = std::make_shared<detail::RunSlot<R>>();
  runner.run([slot, f = std::move(f)]() mutable {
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
  // Named, not a temporary of the co_await expression: g++ 12 destroys captured temporaries there
  // twice.
  auto done = zazi::poll_fn([slot](const zazi::Waker& waker) -> std::optional<zazi::StoredOutput<R>> {
    std::lock_guard lock(slot->mutex);
    if (slot->output.has_value()) return std::move(slot->output);
    if (!slot->waker.will_wake(waker)) slot->waker = waker;
    return std::nullopt;
  });
  auto result = co_await done;
  if constexpr (!std::is_void_v<R>) co_return std::move(result);
}

// A fixed set of threads taking jobs in order (tests, tools).
class ThreadPoolRunner final : public Runner {
 public:
  explicit ThreadPoolRunner(std::size_t threads = 4);
  ~ThreadPoolRunner() override;  // finishes the queued jobs, then joins
  void run(std::function<void()> job) override;

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tovana_ai_chat::xdb
