#pragma once
// ForegroundExecutor: runs futures that are not thread-safe on the main thread. Every spawn boxes
// the future into a task cell whose runnable goes to the dispatcher's main-thread queue; the future
// is never polled inside `spawn`. A local task may be polled and dropped only on the thread that
// spawned it; breaking that is fatal ("local task polled by a thread that didn't spawn it. Task
// spawned at <file:line:column>", and the same with "dropped"). Copies share the dispatcher.
#include <memory>
#include <source_location>
#include <utility>

#include "zazi/future/future.h"
#include "zazi/future/task.h"
#include "zazi/platform/dispatcher.h"

namespace zazi {

namespace detail {

[[noreturn]] void fatal_local_polled(const std::source_location& location);
[[noreturn]] void fatal_local_dropped(const std::source_location& location);

template <class T>
class LocalTaskCell final : public FutureTaskCell<T> {
 public:
  LocalTaskCell(std::shared_ptr<PlatformDispatcher> dispatcher, Future<T> future, std::source_location location)
      : FutureTaskCell<T>(std::move(future)),
        dispatcher_(std::move(dispatcher)),
        spawned_on_(current_thread_id()),
        location_(location) {}

 private:
  void schedule(Runnable runnable) override { dispatcher_->dispatch_on_main_thread(std::move(runnable)); }
  bool poll_future(const Waker& waker) override {
    if (current_thread_id() != spawned_on_) fatal_local_polled(location_);
    return FutureTaskCell<T>::poll_future(waker);
  }
  void drop_future() override {
    if (current_thread_id() != spawned_on_) fatal_local_dropped(location_);
    FutureTaskCell<T>::drop_future();
  }
  ~LocalTaskCell() override {
    // A cell freed with its future still present (never run, never closed) drops it here.
    if (this->future_.valid() && current_thread_id() != spawned_on_) fatal_local_dropped(location_);
  }

  std::shared_ptr<PlatformDispatcher> dispatcher_;
  std::uint64_t spawned_on_;
  std::source_location location_;
};

}  // namespace detail

class ForegroundExecutor {
 public:
  explicit ForegroundExecutor(std::shared_ptr<PlatformDispatcher> dispatcher) : dispatcher_(std::move(dispatcher)) {}

  template <class T>
  Task<T> spawn(Future<T> future, std::source_location location = std::source_location::current()) const {
    auto* cell = new detail::LocalTaskCell<T>(dispatcher_, std::move(future), location);
    cell->schedule_first();
    return Task<T>::from_cell(cell);
  }

  const std::shared_ptr<PlatformDispatcher>& dispatcher() const { return dispatcher_; }

 private:
  std::shared_ptr<PlatformDispatcher> dispatcher_;
};

}  // namespace zazi
