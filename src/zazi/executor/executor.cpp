/*
 * Reports local tasks touched on the wrong thread, arms timer tasks and wakes blocking waits. A
 * timer's first schedule gives its runnable to the dispatcher with a delay, and running it
 * completes the task.
 */
#include <condition_variable>
#include <mutex>

#include "xstd/fatal.h"
#include "zazi/executor/background_executor.h"
#include "zazi/executor/foreground_executor.h"

namespace zazi {

namespace detail {

void fatal_local_polled(const std::source_location& location) {
  xstd::fatal("local task polled by a thread that didn't spawn it. Task spawned at " + location_text(location));
}

void fatal_local_dropped(const std::source_location& location) {
  xstd::fatal("local task dropped by a thread that didn't spawn it. Task spawned at " + location_text(location));
}

void TimerTaskCell::schedule(Runnable runnable) {
  // A timer is armed once; a later wake has nothing to do but run the (empty) body.
  if (armed_) {
    dispatcher_->dispatch(std::move(runnable), std::nullopt);
    return;
  }
  // Set before the hand-over, because the runnable may run or be dropped on another thread before
  // dispatch_after returns.
  armed_ = true;
  dispatcher_->dispatch_after(duration_, std::move(runnable));
}

namespace {

// The count starts at 1 for the reference that Waker::adopt takes over. The last release deletes
// the object, so it must live on the heap, which the private destructor enforces.
class ParkerWaker final : public WakeTarget {
 public:
  explicit ParkerWaker(std::shared_ptr<Parker> parker) : parker_(std::move(parker)) {}
  void wake() override { parker_->unpark(); }
  void retain() override { refs_.fetch_add(1, std::memory_order_relaxed); }
  void release() override {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  ~ParkerWaker() = default;
  std::atomic<unsigned> refs_{1};
  std::shared_ptr<Parker> parker_;
};

}  // namespace

Waker parker_waker(std::shared_ptr<Parker> parker) { return Waker::adopt(new ParkerWaker(std::move(parker))); }

}  // namespace detail

Task<void> BackgroundExecutor::timer(Duration duration) const {
  // A negative duration also counts as already elapsed.
  if (duration <= Duration::zero()) return Task<void>::ready();
  auto* cell = new detail::TimerTaskCell(dispatcher_, duration);
  cell->schedule_first();
  return Task<void>::from_cell(cell);
}

}  // namespace zazi
