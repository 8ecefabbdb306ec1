/*
 * Work waits in three places, each under its own mutex: the pool queue, the timer heap and the
 * main-thread queue. The timer thread does not run due work itself but passes it to `dispatch`, so
 * delayed runnables end on a pool worker. Main-thread work stays queued until `drain_main_queue`
 * is called. Runnables are run with no lock held, so a task may queue more work from inside its
 * own run. Once the pool has stopped, `dispatch` drops what it is given, which lets the timer
 * thread outlive the workers for a moment during shutdown.
 */
#include "zazi/platform/linux/linux_dispatcher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "xlog/log.h"
#include "xstd/fatal.h"
#include "xstd/thread_heaps.h"

namespace zazi {

namespace {

constexpr const char* kTarget = "zazi::platform::linux::dispatcher";

// An eventfd write adds to a counter, so several signals before one read merge into a single
// wake-up. Errors other than EINTR end the loop; EAGAIN means the counter is full, and then the
// descriptor is readable already.
void signal_event(int fd) {
  std::uint64_t one = 1;
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

// One read takes the whole eventfd count, or the expirations of a timerfd. The descriptors are
// non-blocking, so a read with nothing pending fails with EAGAIN and returns instead of hanging.
void clear_event(int fd) {
  std::uint64_t value;
  while (::read(fd, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

int make_eventfd() {
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) xstd::fatal(std::string("eventfd failed: ") + std::strerror(errno));
  return fd;
}

class ThreadParker final : public Parker {
 public:
  void unpark() override {
    {
      std::lock_guard lock(mutex_);
      unparked_ = true;
    }
    cv_.notify_one();
  }
  // Returns true if unparked, false if the deadline passed first. An `unpark` that comes before
  // `park` is remembered by the flag, so this returns at once; two of them before one `park` count
  // as one, since the exchange resets the flag.
  bool park(std::optional<Instant> deadline) override {
    std::unique_lock lock(mutex_);
    if (deadline.has_value()) {
      cv_.wait_until(lock, *deadline, [&] { return unparked_; });
    } else {
      cv_.wait(lock, [&] { return unparked_; });
    }
    return std::exchange(unparked_, false);
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool unparked_ = false;
};

}  // namespace

LinuxDispatcher::LinuxDispatcher(unsigned worker_count) : main_thread_(std::this_thread::get_id()) {
  main_event_fd_ = make_eventfd();
  timer_event_fd_ = make_eventfd();
  timer_fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (timer_fd_ < 0) xstd::fatal(std::string("timerfd_create failed: ") + std::strerror(errno));
  // hardware_concurrency may report 0 when it cannot tell; 0 or 1 becomes 2 here.
  if (worker_count == 0) worker_count = std::max(2u, std::thread::hardware_concurrency());
  workers_.reserve(worker_count);
  // A worker is on the idle list at most once, so with this capacity going idle does not allocate
  // under the pool lock.
  idle_workers_.reserve(worker_count);
  for (unsigned i = 0; i < worker_count; ++i) worker_slots_.push_back(std::make_unique<IdleWorker>());
  for (unsigned i = 0; i < worker_count; ++i) {
    workers_.emplace_back([this, i, slot = worker_slots_[i].get()] {
      std::string name = "zazi-worker-" + std::to_string(i);
      // Linux limits a thread name to 15 characters plus the terminator and rejects longer ones.
      // The prefix takes 12, so indexes up to 999 fit whole.
      pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
      worker_loop(*slot);
    });
  }
  timer_thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "zazi-timer");
    timer_loop();
  });
}

LinuxDispatcher::~LinuxDispatcher() {
  shutdown();
  // Runnables can remain here if shutdown ran off the main thread or if another thread queued some
  // later. They are destroyed after the lock is released, because closing a task may wake another
  // one and lead back to `dispatch_on_main_thread`, which takes the same mutex.
  std::deque<Runnable> leftover;
  {
    std::lock_guard lock(main_mutex_);
    leftover.swap(main_queue_);
  }
  leftover.clear();
  ::close(main_event_fd_);
  ::close(timer_event_fd_);
  ::close(timer_fd_);
}

bool LinuxDispatcher::is_main_thread() { return std::this_thread::get_id() == main_thread_; }

void LinuxDispatcher::dispatch(Runnable runnable, std::optional<TaskLabel> label) {
  IdleWorker* wake = nullptr;
  {
    std::lock_guard lock(pool_mutex_);
    if (pool_stop_) {
      // Shut down: the runnable is dropped below, closing its task.
    } else {
      pool_queue_.push_back(std::move(runnable));
      // The worker idle the shortest while: its heap holds what the work before it left there.
      if (!idle_workers_.empty()) {
        wake = idle_workers_.back();
        idle_workers_.pop_back();
        // Set under the lock together with the removal from the list, so the next `dispatch` picks
        // a different worker even if this one has not run yet.
        wake->woken = true;
      }
    }
  }
  if (wake) wake->cv.notify_one();
  if (label.has_value()) {
    XLOG_DEBUG(kTarget, "TaskLabel: TaskLabel(" + std::to_string(label->value) + ")");
  }
}

std::size_t LinuxDispatcher::idle_worker_count() {
  std::lock_guard lock(pool_mutex_);
  return idle_workers_.size();
}

void LinuxDispatcher::dispatch_on_main_thread(Runnable runnable) {
  Runnable dropped;
  {
    std::lock_guard lock(main_mutex_);
    // After closing, only the main thread may drop directly. Other threads still queue and signal,
    // leaving the destruction to the main thread's next drain.
    if (main_closed_ && is_main_thread()) {
      dropped = std::move(runnable);
    } else {
      main_queue_.push_back(std::move(runnable));
    }
  }
  if (!dropped) signal_event(main_event_fd_);
}

void LinuxDispatcher::dispatch_after(Duration duration, Runnable runnable) {
  {
    std::lock_guard lock(timer_mutex_);
    if (timer_stop_) return;  // `runnable` is dropped, closing its task
    Instant now = std::chrono::steady_clock::now();
    // Clamped because now + duration could overflow into the past and fire at once.
    Instant deadline = duration > Instant::max() - now ? Instant::max() : now + duration;
    timers_.push(Timer{deadline, timer_sequence_++, std::move(runnable)});
  }
  signal_event(timer_event_fd_);
}

Instant LinuxDispatcher::now() { return std::chrono::steady_clock::now(); }

std::shared_ptr<Parker> LinuxDispatcher::parker() { return std::make_shared<ThreadParker>(); }

std::size_t LinuxDispatcher::drain_main_queue() {
  // Cleared before the swap: a runnable pushed after the swap signals again and keeps the
  // descriptor readable. Clearing afterwards could erase that signal and leave the runnable
  // unnoticed.
  clear_event(main_event_fd_);
  std::deque<Runnable> batch;
  bool closed;
  {
    std::lock_guard lock(main_mutex_);
    batch.swap(main_queue_);
    closed = main_closed_;
  }
  std::size_t count = batch.size();
  // After shutdown nothing runs: what other threads handed over is dropped here, on the main
  // thread, which closes each task and destroys its future unpolled (what it awaits may be gone).
  if (closed) return count;
  for (Runnable& runnable : batch) std::move(runnable).run();
  return count;
}

void LinuxDispatcher::worker_loop(IdleWorker& me) {
  for (;;) {
    Runnable next;
    {
      std::unique_lock lock(pool_mutex_);
      // A worker that finds work queued takes it; one woken for a runnable that another took first
      // goes back on the list.
      while (!pool_stop_ && pool_queue_.empty()) {
        me.woken = false;
        idle_workers_.push_back(&me);
        me.cv.wait(lock, [&] { return me.woken || pool_stop_; });
        // Reached on a stop without a wake-up; a woken worker was already removed by `dispatch`.
        if (!me.woken) std::erase(idle_workers_, &me);
      }
      if (pool_stop_) return;
      next = std::move(pool_queue_.front());
      pool_queue_.pop_front();
    }
    std::move(next).run();
    // What the task freed stays in this thread's heap until the windows rest and give it back.
    xstd::note_thread_heap();
  }
}

bool LinuxDispatcher::arm_timerfd(std::optional<Instant> deadline) {
  itimerspec spec{};
  if (deadline.has_value()) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline->time_since_epoch()).count();
    // An all-zero it_value would disarm the timer, so the smallest time is 1 ns. A deadline of
    // 2,500,000,000 ns becomes 2 s and 500,000,000 ns.
    if (ns <= 0) ns = 1;
    spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
  return ::timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &spec, nullptr) == 0;
}

void LinuxDispatcher::timer_loop() {
  for (;;) {
    std::vector<Runnable> due;
    std::optional<Instant> next;
    {
      std::lock_guard lock(timer_mutex_);
      if (timer_stop_) return;
      Instant now = std::chrono::steady_clock::now();
      while (!timers_.empty() && timers_.top().deadline <= now) {
        // Moving out of the const top is possible because the field is mutable, and leaves the
        // heap valid because ordering uses just deadline and sequence.
        due.push_back(std::move(timers_.top().runnable));
        timers_.pop();
      }
      if (!timers_.empty()) next = timers_.top().deadline;
    }
    if (!due.empty()) {
      for (Runnable& runnable : due) dispatch(std::move(runnable), std::nullopt);
      continue;
    }
    // With no timer left, `next` is empty and this disarms the descriptor. The time is absolute,
    // so a deadline that passed since the check above still fires at once.
    if (!arm_timerfd(next)) {
      // The timer cannot be armed: fail its task rather than leave it waiting forever.
      XLOG_ERROR(kTarget, std::string("Failed to arm timer: ") + std::strerror(errno));
      Runnable failed;
      {
        std::lock_guard lock(timer_mutex_);
        if (!timers_.empty()) {
          failed = std::move(timers_.top().runnable);
          timers_.pop();
        }
      }
      continue;
    }
    pollfd fds[2] = {{timer_fd_, POLLIN, 0}, {timer_event_fd_, POLLIN, 0}};
    // A timer added after the lock was released has signalled the eventfd, so this wait returns
    // and the loop arms for the new earliest deadline.
    int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno != EINTR) {
      XLOG_ERROR(kTarget, std::string("timer poll failed: ") + std::strerror(errno));
      continue;
    }
    if (fds[0].revents & POLLIN) clear_event(timer_fd_);
    if (fds[1].revents & POLLIN) clear_event(timer_event_fd_);
  }
}

// Must not be called from a worker or the timer thread, as a thread cannot join itself. The main
// queue is closed only when the first call comes from the main thread; later calls do nothing.
void LinuxDispatcher::shutdown() {
  std::call_once(shutdown_once_, [this] {
    {
      std::lock_guard lock(pool_mutex_);
      pool_stop_ = true;
    }
    for (const auto& slot : worker_slots_) slot->cv.notify_all();
    for (std::thread& worker : workers_) worker.join();
    {
      std::lock_guard lock(timer_mutex_);
      timer_stop_ = true;
    }
    signal_event(timer_event_fd_);
    timer_thread_.join();
    std::deque<Runnable> pool;
    std::vector<Timer> timers;
    std::deque<Runnable> main;
    {
      std::lock_guard lock(pool_mutex_);
      pool.swap(pool_queue_);
    }
    {
      std::lock_guard lock(timer_mutex_);
      while (!timers_.empty()) {
        timers.push_back(Timer{timers_.top().deadline, timers_.top().sequence, std::move(timers_.top().runnable)});
        timers_.pop();
      }
    }
    if (is_main_thread()) {
      std::lock_guard lock(main_mutex_);
      main_closed_ = true;
      main.swap(main_queue_);
    }
    // Dropped here, outside the locks: each closes its task.
  });
}

}  // namespace zazi
