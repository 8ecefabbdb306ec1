#pragma once
// PlatformDispatcher: where executors hand their runnables.
//   dispatch               runs the runnable once on a worker thread (any order);
//   dispatch_on_main_thread runs it on the main thread, in submission order;
//   dispatch_after         runs it on a worker thread once the duration has passed. A timer that
//                          cannot be armed drops the runnable, which closes its task;
//   is_main_thread         true on the thread that built the platform;
//   now                    the dispatcher's monotonic clock (a fake one on the test platform);
//   parker                 a parker for one blocking wait (`BackgroundExecutor::block_with_timeout`).
// Every operation may be called from any thread.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "zazi/future/task.h"

namespace zazi {

using Duration = std::chrono::nanoseconds;
using Instant = std::chrono::steady_clock::time_point;

// An optional tag a background task may carry; the dispatcher may log it.
struct TaskLabel {
  std::uint64_t value;
  friend bool operator==(TaskLabel, TaskLabel) = default;
};

// One blocking wait: `park` blocks the calling thread until `unpark` (from any thread) or the
// deadline. An `unpark` that came first makes the next `park` return at once.
class Parker {
 public:
  virtual ~Parker() = default;
  virtual void unpark() = 0;
  // True when unparked; false when the deadline passed first.
  virtual bool park(std::optional<Instant> deadline) = 0;
};

class PlatformDispatcher {
 public:
  virtual ~PlatformDispatcher() = default;
  virtual bool is_main_thread() = 0;
  virtual void dispatch(Runnable runnable, std::optional<TaskLabel> label) = 0;
  virtual void dispatch_on_main_thread(Runnable runnable) = 0;
  virtual void dispatch_after(Duration duration, Runnable runnable) = 0;
  virtual Instant now() = 0;
  virtual std::shared_ptr<Parker> parker() = 0;
};

}  // namespace zazi
