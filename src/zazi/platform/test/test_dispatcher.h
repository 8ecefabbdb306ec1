#pragma once
// TestDispatcher: the deterministic dispatcher of the test platform. Nothing runs by itself:
//   run_until_parked()   runs main-thread and background runnables on the calling thread, main
//                        queue first, each in submission order, until both queues are empty;
//   advance_clock(d)     moves the fake clock forward, firing due timers in deadline order (ties
//                        in arming order) and running until parked after each;
//   a blocking wait's `park` runs background runnables and fires timers (moving the clock to
//   them) until unparked or the deadline is reached; main-thread runnables wait, as they do on a
//   real main thread that is blocked. Parking with no deadline and nothing left to run is fatal.
// The main thread is the thread that built the dispatcher. Thread-safe to dispatch from anywhere.
// Own it through a shared_ptr (its parkers keep it alive).
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <optional>
#include <utility>

#include "zazi/platform/dispatcher.h"

namespace zazi {

class TestDispatcher final : public PlatformDispatcher, public std::enable_shared_from_this<TestDispatcher> {
 public:
  TestDispatcher();
  ~TestDispatcher() override;

  bool is_main_thread() override;
  void dispatch(Runnable runnable, std::optional<TaskLabel> label) override;
  void dispatch_on_main_thread(Runnable runnable) override;
  void dispatch_after(Duration duration, Runnable runnable) override;
  Instant now() override;
  std::shared_ptr<Parker> parker() override;

  // Runs one runnable (main queue first); false when both queues are empty.
  bool tick();
  // Runs one background runnable; false when there is none.
  bool tick_background();
  void run_until_parked();
  void advance_clock(Duration duration);
  // Fires the earliest timer (moving the clock to it) without running what it woke.
  bool fire_next_timer();
  std::optional<Instant> next_timer_deadline() const;
  // Moves the fake clock without firing or running anything.
  void advance_clock_without_running(Duration duration);

  std::size_t pending_main() const;
  std::size_t pending_background() const;
  std::size_t pending_timers() const;
  // The labels passed to `dispatch`, in order.
  std::vector<TaskLabel> labels() const;

  // Discards everything queued (closing those tasks).
  void clear();
  // Discards everything queued and everything dispatched from now on (what is dispatched to the
  // main thread from another thread is kept, unrun). The platform does this when it goes away.
  void close();
  // Discards the armed timers only, as a platform does with timers it cannot arm.
  void drop_timers();

 private:
  mutable std::mutex mutex_;
  std::thread::id main_thread_;
  std::deque<Runnable> main_;
  std::deque<Runnable> background_;
  std::map<std::pair<Instant, std::uint64_t>, Runnable> timers_;
  std::uint64_t timer_sequence_ = 0;
  Instant now_;
  std::vector<TaskLabel> labels_;
  bool closed_ = false;
};

}  // namespace zazi
