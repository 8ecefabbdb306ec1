#pragma once
// BackgroundExecutor: runs thread-safe futures on the dispatcher's worker threads (no thread
// checks; successive polls may happen on different threads), makes timer tasks, and blocks the
// calling thread on a future for a bounded time.
//   spawn(future)                  -> Task<T>
//   timer(duration)                -> Task<void>; zero: ready at once, nothing allocated.
//                                     Dropping it does not withdraw the platform timer.
//   block_with_timeout(d, future)  -> the output, or the unfinished future given back (zero d:
//                                     given back unpolled). Polls on the calling thread.
//   block(future)                  -> the output, waiting as long as it takes.
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <tl/expected.hpp>

#include "zazi/future/future.h"
#include "zazi/future/task.h"
#include "zazi/platform/dispatcher.h"

namespace zazi {

namespace detail {

class TimerTaskCell final : public TaskCell<void> {
 public:
  TimerTaskCell(std::shared_ptr<PlatformDispatcher> dispatcher, Duration duration)
      : dispatcher_(std::move(dispatcher)), duration_(duration) {}

 private:
  void schedule(Runnable runnable) override;
  bool poll_future(const Waker&) override {
    output_.emplace();
    return true;
  }
  void drop_future() override {}
  std::shared_ptr<PlatformDispatcher> dispatcher_;
  Duration duration_;
  bool armed_ = false;
};

// Waker of one blocking wait: unparks the parker.
Waker parker_waker(std::shared_ptr<Parker> parker);

}  // namespace detail

class BackgroundExecutor {
 public:
  explicit BackgroundExecutor(std::shared_ptr<PlatformDispatcher> dispatcher) : dispatcher_(std::move(dispatcher)) {}

  template <class T>
  Task<T> spawn(Future<T> future) const {
    return spawn_on_workers(std::nullopt, std::move(future));
  }
  template <class T>
  Task<T> spawn_labeled(TaskLabel label, Future<T> future) const {
    return spawn_on_workers(label, std::move(future));
  }

  Task<void> timer(Duration duration) const;

  template <class T>
  tl::expected<T, Future<T>> block_with_timeout(Duration duration, Future<T> future) const {
    if (duration <= Duration::zero()) return tl::unexpected(std::move(future));
    std::optional<Instant> deadline;
    Instant now = dispatcher_->now();
    if (now <= Instant::max() - duration) deadline = now + duration;
    return block_until(deadline, std::move(future));
  }

  template <class T>
  T block(Future<T> future) const {
    auto result = block_until(std::nullopt, std::move(future));
    if constexpr (!std::is_void_v<T>) return std::move(*result);
  }

  Instant now() const { return dispatcher_->now(); }
  const std::shared_ptr<PlatformDispatcher>& dispatcher() const { return dispatcher_; }

 private:
  template <class T>
  Task<T> spawn_on_workers(std::optional<TaskLabel> label, Future<T> future) const {
    return spawn_with(
        [dispatcher = dispatcher_, label](Runnable runnable) { dispatcher->dispatch(std::move(runnable), label); },
        std::move(future));
  }

  template <class T>
  tl::expected<T, Future<T>> block_until(std::optional<Instant> deadline, Future<T> future) const {
    std::shared_ptr<Parker> parker = dispatcher_->parker();
    Waker waker = detail::parker_waker(parker);
    for (;;) {
      if (future.poll(waker)) {
        if constexpr (std::is_void_v<T>) {
          future.take();
          return {};
        } else {
          return future.take();
        }
      }
      if (!deadline.has_value()) {
        parker->park(std::nullopt);
        continue;
      }
      if (dispatcher_->now() >= *deadline) return tl::unexpected(std::move(future));
      if (!parker->park(deadline) && dispatcher_->now() >= *deadline) return tl::unexpected(std::move(future));
    }
  }

  std::shared_ptr<PlatformDispatcher> dispatcher_;
};

}  // namespace zazi
