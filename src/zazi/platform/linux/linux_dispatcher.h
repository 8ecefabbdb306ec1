#pragma once
// LinuxDispatcher: worker pool (hardware_concurrency threads, at least 2) for `dispatch`, whose
// worker that went idle last takes the next runnable (work handed over a piece at a time, as a long
// reply's conversions, stays on one thread and in that thread's heap, not spread over all), a timer
// thread (min-heap on steady_clock, woken through a timerfd and an eventfd) for `dispatch_after`,
// and the main-thread queue, announced on an eventfd that the run loop polls.
// `shutdown` stops the threads and discards what is still queued; it is idempotent.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <thread>
#include <vector>

#include "zazi/platform/dispatcher.h"

namespace zazi {

class LinuxDispatcher final : public PlatformDispatcher {
 public:
  // Built on the main thread.
  explicit LinuxDispatcher(unsigned worker_count = 0);
  ~LinuxDispatcher() override;

  bool is_main_thread() override;
  void dispatch(Runnable runnable, std::optional<TaskLabel> label) override;
  void dispatch_on_main_thread(Runnable runnable) override;
  void dispatch_after(Duration duration, Runnable runnable) override;
  Instant now() override;
  std::shared_ptr<Parker> parker() override;

  // The eventfd that becomes readable when main-thread runnables are queued.
  int main_queue_fd() const { return main_event_fd_; }
  // Main thread: takes every runnable queued at this moment and runs them in order; after
  // shutdown it drops them instead (closing their tasks). Returns the number taken.
  std::size_t drain_main_queue();
  unsigned worker_count() const { return static_cast<unsigned>(workers_.size()); }
  // The workers waiting for a runnable now (for tests).
  std::size_t idle_worker_count();

  void shutdown();

 private:
  struct Timer {
    Instant deadline;
    std::uint64_t sequence;
    mutable Runnable runnable;
    bool operator>(const Timer& other) const {
      return deadline != other.deadline ? deadline > other.deadline : sequence > other.sequence;
    }
  };

  struct IdleWorker {
    std::condition_variable cv;
    bool woken = false;  // taken off the idle list for a runnable (under pool_mutex_)
  };
  void worker_loop(IdleWorker& me);
  void timer_loop();
  bool arm_timerfd(std::optional<Instant> deadline);

  std::thread::id main_thread_;

  std::mutex main_mutex_;
  std::deque<Runnable> main_queue_;
  bool main_closed_ = false;
  int main_event_fd_ = -1;

  std::mutex pool_mutex_;
  std::deque<Runnable> pool_queue_;
  bool pool_stop_ = false;
  std::vector<std::unique_ptr<IdleWorker>> worker_slots_;
  std::vector<IdleWorker*> idle_workers_;  // the one idle longest first
  std::vector<std::thread> workers_;

  std::mutex timer_mutex_;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  std::uint64_t timer_sequence_ = 0;
  bool timer_stop_ = false;
  int timer_fd_ = -1;
  int timer_event_fd_ = -1;
  std::thread timer_thread_;

  std::once_flag shutdown_once_;
};

}  // namespace zazi
