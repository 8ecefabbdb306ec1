/*
 * Holds runnables and timers under one mutex and runs them only when a caller asks, against a
 * clock that moves only when a timer fires or a caller advances it. Work enters through the
 * dispatch methods, is taken out under the lock, and is run or discarded after the lock is
 * released, because it may call back into the dispatcher. The parker drives the same queues from
 * inside a blocking wait, but leaves main-thread work where it is.
 */
#include "zazi/platform/test/test_dispatcher.h"

#include "xstd/fatal.h"

namespace zazi {

namespace {

class TestParker final : public Parker {
 public:
  explicit TestParker(std::shared_ptr<TestDispatcher> dispatcher) : dispatcher_(std::move(dispatcher)) {}
  void unpark() override {
    std::lock_guard lock(mutex_);
    // A single token: repeated unparks collapse into one, and an unpark that comes before `park`
    // makes that park return at once.
    unparked_ = true;
  }
  // Each turn takes one step and then looks at the flag again, so no more runs than the wake-up
  // needs. With a deadline at 10 and timers at 4 and 15, the first fires at 4, the second is out
  // of reach, and the clock then moves the remaining 6.
  bool park(std::optional<Instant> deadline) override {
    for (;;) {
      if (take_unparked()) return true;
      if (dispatcher_->tick_background()) continue;
      if (dispatcher_->pending_timers() > 0) {
        if (!deadline.has_value() || next_timer_due_by(*deadline)) {
          dispatcher_->fire_next_timer();
          continue;
        }
      }
      if (!deadline.has_value()) xstd::fatal("blocked on a future with nothing left to run that could wake it");
      if (dispatcher_->now() < *deadline) dispatcher_->advance_clock_without_running(*deadline - dispatcher_->now());
      // Another thread may have unparked since the check at the top of this turn; false means the
      // deadline passed.
      return take_unparked();
    }
  }

 private:
  bool take_unparked() {
    std::lock_guard lock(mutex_);
    return std::exchange(unparked_, false);
  }
  // Having no timer reads as Instant::max(), which a deadline of max would accept; the
  // pending_timers check in `park` keeps that case out.
  bool next_timer_due_by(Instant deadline) { return dispatcher_->next_timer_deadline().value_or(Instant::max()) <= deadline; }

  std::shared_ptr<TestDispatcher> dispatcher_;
  std::mutex mutex_;
  bool unparked_ = false;
};

}  // namespace

TestDispatcher::TestDispatcher() : main_thread_(std::this_thread::get_id()), now_(Instant() + std::chrono::hours(1)) {}

TestDispatcher::~TestDispatcher() { clear(); }

bool TestDispatcher::is_main_thread() { return std::this_thread::get_id() == main_thread_; }

void TestDispatcher::dispatch(Runnable runnable, std::optional<TaskLabel> label) {
  // Declared before the lock, so it is destroyed after the unlock: discarding a runnable can
  // dispatch again, and the mutex is not recursive.
  Runnable dropped;
  std::lock_guard lock(mutex_);
  if (closed_) {
    dropped = std::move(runnable);
    return;
  }
  if (label.has_value()) labels_.push_back(*label);
  background_.push_back(std::move(runnable));
}

void TestDispatcher::dispatch_on_main_thread(Runnable runnable) {
  Runnable dropped;
  std::lock_guard lock(mutex_);
  if (closed_ && is_main_thread()) {
    dropped = std::move(runnable);
    return;
  }
  main_.push_back(std::move(runnable));
}

void TestDispatcher::dispatch_after(Duration duration, Runnable runnable) {
  Runnable dropped;
  std::lock_guard lock(mutex_);
  if (closed_) {
    dropped = std::move(runnable);
    return;
  }
  // The sequence number keeps keys unique, so two timers due at the same instant are both stored,
  // the one armed first in front.
  timers_.emplace(std::pair{now_ + duration, timer_sequence_++}, std::move(runnable));
}

void TestDispatcher::close() {
  {
    std::lock_guard lock(mutex_);
    // Set before clearing, so that what the discarded tasks dispatch from this thread is dropped
    // instead of queued.
    closed_ = true;
  }
  clear();
}

Instant TestDispatcher::now() {
  std::lock_guard lock(mutex_);
  return now_;
}

std::shared_ptr<Parker> TestDispatcher::parker() { return std::make_shared<TestParker>(shared_from_this()); }

bool TestDispatcher::tick() {
  Runnable next;
  {
    std::lock_guard lock(mutex_);
    if (!main_.empty()) {
      next = std::move(main_.front());
      main_.pop_front();
    } else if (!background_.empty()) {
      next = std::move(background_.front());
      background_.pop_front();
    } else {
      return false;
    }
  }
  // Run without the lock, as the runnable may dispatch more work or read the clock.
  std::move(next).run();
  return true;
}

bool TestDispatcher::tick_background() {
  Runnable next;
  {
    std::lock_guard lock(mutex_);
    if (background_.empty()) return false;
    next = std::move(background_.front());
    background_.pop_front();
  }
  std::move(next).run();
  return true;
}

void TestDispatcher::run_until_parked() {
  while (tick()) {
  }
}

bool TestDispatcher::fire_next_timer() {
  Runnable fired;
  {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return false;
    auto first = timers_.begin();
    // The clock never goes back here: a timer due at 4 that was skipped while the clock moved to
    // 10 fires with the clock still at 10.
    if (first->first.first > now_) now_ = first->first.first;
    fired = std::move(first->second);
    timers_.erase(first);
  }
  std::move(fired).run();
  return true;
}

std::optional<Instant> TestDispatcher::next_timer_deadline() const {
  std::lock_guard lock(mutex_);
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.first;
}

void TestDispatcher::advance_clock(Duration duration) {
  Instant target = now() + duration;
  run_until_parked();
  // The next deadline is read afresh each turn because woken work may arm more timers. Advancing
  // by 10 with a timer at 4 that rearms itself for 4 fires at 4 and 8, then moves the last 2.
  while (next_timer_deadline().value_or(Instant::max()) <= target) {
    fire_next_timer();
    run_until_parked();
  }
  advance_clock_without_running(target - now());
  run_until_parked();
}

void TestDispatcher::advance_clock_without_running(Duration duration) {
  std::lock_guard lock(mutex_);
  now_ += duration;
}

std::size_t TestDispatcher::pending_main() const {
  std::lock_guard lock(mutex_);
  return main_.size();
}

std::size_t TestDispatcher::pending_background() const {
  std::lock_guard lock(mutex_);
  return background_.size();
}

std::size_t TestDispatcher::pending_timers() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

std::vector<TaskLabel> TestDispatcher::labels() const {
  std::lock_guard lock(mutex_);
  return labels_;
}

void TestDispatcher::drop_timers() {
  std::map<std::pair<Instant, std::uint64_t>, Runnable> timers;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so the runnables are destroyed after the unlock. Unlike `clear`, this makes one
    // pass, so timers armed by the discarding stay.
    timers.swap(timers_);
  }
}

void TestDispatcher::clear() {
  // Discarding can queue more (closed tasks wake their awaiters): repeat until empty.
  for (;;) {
    std::deque<Runnable> main;
    std::deque<Runnable> background;
    std::map<std::pair<Instant, std::uint64_t>, Runnable> timers;
    {
      std::lock_guard lock(mutex_);
      if (main_.empty() && background_.empty() && timers_.empty()) return;
      main.swap(main_);
      background.swap(background_);
      timers.swap(timers_);
    }
  }
}

}  // namespace zazi
