/*
 * Runs asynchronous tasks on a fixed set of worker threads, blocking jobs on a pool that grows and
 * shrinks, and timers on a thread of their own. IoRuntime owns the Scheduler behind all three and
 * stops it when destroyed; tasks arrive through push(), jobs through push_blocking(), and sleep()
 * parks a task until a timer thread wakes it. Worker and blocking threads record their scheduler
 * in t_current, so code running there can find it. The queue mutexes are released before tasks,
 * jobs and wakers run, which lets these call back into the scheduler.
 */
#include "xruntime/io_runtime.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "http_client/io_wait.h"
#include "xstd/fatal.h"
#include "xstd/str.h"
#include "xstd/thread_heaps.h"
#include "zazi/app/app.h"

namespace xruntime {

namespace {

// Blocking threads beyond this many queue their jobs instead of starting more threads.
constexpr std::size_t kMaxBlockingThreads = 64;

thread_local std::weak_ptr<Scheduler> t_current;

}  // namespace

// One timer thread with a deadline-ordered map of wakers.
class TimerThread {
 public:
  TimerThread() : thread_([this] { loop(); }) {}
  ~TimerThread() { stop(); }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.get_id() == std::this_thread::get_id()) {
      // A thread can't join itself, and a handle still joinable when destroyed would end the
      // process.
      thread_.detach();
    } else {
      thread_.join();
    }
  }
  // After stop() the waker is released unfired.
  void arm(std::chrono::steady_clock::time_point deadline, zazi::Waker waker) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // The sequence number keeps two timers with the same deadline apart; with the deadline alone
      // as key, emplace() would drop the second. Equal deadlines fire in the order they were
      // armed.
      timers_.emplace(std::make_pair(deadline, sequence_++), std::move(waker));
    }
    changed_.notify_all();
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (timers_.empty()) {
        changed_.wait(lock);
        continue;
      }
      auto first = timers_.begin();
      if (first->first.first > std::chrono::steady_clock::now()) {
        // Only this thread removes entries and inserting leaves map nodes in place, so the
        // deadline stays valid through the wait. The loop then looks again, as an earlier timer or
        // a stop may have come.
        changed_.wait_until(lock, first->first.first);
        continue;
      }
      zazi::Waker waker = std::move(first->second);
      timers_.erase(first);
      // Waking can schedule a task or arm a new timer, which would block on mutex_ if it were
      // held.
      lock.unlock();
      waker.wake();
      lock.lock();
    }
    // Timers left behind are woken, outside the lock: their tasks then meet the stopped runtime
    // and are closed, which frees the futures that hold them.
    auto left = std::move(timers_);
    lock.unlock();
    for (auto& entry : left) entry.second.wake();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>, zazi::Waker> timers_;
  std::uint64_t sequence_ = 0;
  bool stopping_ = false;
  // Declared last: the thread starts in the constructor and uses the members above at once.
  std::thread thread_;
};

class Scheduler : public std::enable_shared_from_this<Scheduler> {
 public:
  Scheduler(std::size_t workers, std::chrono::milliseconds keep_alive) : worker_count_(workers), keep_alive_(keep_alive) {}

  // Separate from the constructor because weak_from_this() only yields the scheduler once a
  // shared_ptr owns it. The threads keep a plain this, so stop() has to run before the last owner
  // lets go.
  void start() {
    std::weak_ptr<Scheduler> self = weak_from_this();
    try {
      timers_ = std::make_unique<TimerThread>();
      for (std::size_t i = 0; i < worker_count_; ++i) {
        workers_.emplace_back([this, self] { worker_loop(self); });
      }
    } catch (const std::system_error& e) {
      xstd::fatal(xstd::str("runtime should be initialized: ", e.what()));
    }
  }

  void push(zazi::Runnable runnable) {
    {
      std::lock_guard lock(mutex_);
      if (!stopping_) {
        queue_.push_back(std::move(runnable));
        work_.notify_one();
        return;
      }
    }
    // Stopped: dropping the runnable closes its task.
  }

  void push_blocking(std::function<void()> job) {
    std::vector<std::thread> ended;
    {
      std::lock_guard lock(blocking_mutex_);
      if (blocking_stopping_) return;
      blocking_queue_.push_back(std::move(job));
      // A new thread starts only if none is idle and fewer than 64 exist; it checks the queue
      // before it waits, so it needs no signal. Busy threads do the same after their current job,
      // so a job queued at the limit isn't missed.
      if (blocking_idle_ == 0 && blocking_threads_.size() < kMaxBlockingThreads) {
        std::weak_ptr<Scheduler> self = weak_from_this();
        blocking_threads_.emplace_back([this, self] { blocking_loop(self); });
      } else {
        blocking_work_.notify_one();
      }
      ended.swap(blocking_ended_);
    }
    // Threads that ended idle are past their last use of the scheduler.
    for (std::thread& thread : ended) join_unless_self(thread);
  }

  void arm_timer(std::chrono::steady_clock::time_point deadline, zazi::Waker waker) {
    timers_->arm(deadline, std::move(waker));
  }

  // The order matters. New tasks are refused first and the workers joined, then the blocking pool
  // is closed. The timers go last because tasks and jobs still running may arm them, and the tasks
  // that the remaining wakers schedule then meet a push() that drops them.
  void stop() {
    std::deque<zazi::Runnable> dropped;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
      dropped = std::move(queue_);
    }
    work_.notify_all();
    dropped.clear();
    for (std::thread& worker : workers_) join_unless_self(worker);
    std::vector<std::thread> blocking;
    {
      std::lock_guard lock(blocking_mutex_);
      blocking_stopping_ = true;
      blocking = std::move(blocking_threads_);
      for (std::thread& thread : blocking_ended_) blocking.push_back(std::move(thread));
      blocking_ended_.clear();
    }
    blocking_work_.notify_all();
    for (std::thread& thread : blocking) join_unless_self(thread);
    // Whatever the stopped workers were still asked to run is closed here.
    std::deque<zazi::Runnable> late;
    {
      std::lock_guard lock(mutex_);
      late = std::move(queue_);
    }
    late.clear();
    timers_->stop();
  }

  std::size_t worker_count() const { return worker_count_; }
  std::size_t live_workers() const { return live_workers_.load(); }
  std::size_t live_blocking() {
    std::lock_guard lock(blocking_mutex_);
    return blocking_threads_.size();
  }

 private:
  static void join_unless_self(std::thread& thread) {
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }

  void worker_loop(std::weak_ptr<Scheduler> self) {
    t_current = self;
    http_client::set_thread_io_wait(kWorkerIoWait);
    live_workers_.fetch_add(1);
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // The stop wins over a non-empty queue: waiting tasks are dropped, not run.
      if (stopping_) break;
      zazi::Runnable runnable = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      std::move(runnable).run();
      // What the task freed stays in this thread's heap until the windows rest and give it back.
      xstd::note_thread_heap();
      lock.lock();
    }
    lock.unlock();
    live_workers_.fetch_sub(1);
  }

  void blocking_loop(std::weak_ptr<Scheduler> self) {
    t_current = self;
    std::unique_lock lock(blocking_mutex_);
    for (;;) {
      // Unlike in worker_loop(), the queue is looked at before the stop flag, so jobs accepted
      // before the stop still run.
      if (!blocking_queue_.empty()) {
        std::function<void()> job = std::move(blocking_queue_.front());
        blocking_queue_.pop_front();
        lock.unlock();
        job();
        // Destroys what the job captured before the lock is taken again, so a destructor can queue
        // another job.
        job = nullptr;
        xstd::note_thread_heap();
        lock.lock();
        continue;
      }
      if (blocking_stopping_) break;
      ++blocking_idle_;
      const bool woken = blocking_work_.wait_for(lock, keep_alive_,
                                                 [&] { return blocking_stopping_ || !blocking_queue_.empty(); });
      --blocking_idle_;
      // wait_for() returns the condition's value, so a job that arrives just at the timeout counts
      // as woken and the thread doesn't leave it behind.
      if (!woken) {
        // Idle for the keep-alive: this thread ends; the next start of one (or the stop) joins it.
        auto me = std::find_if(blocking_threads_.begin(), blocking_threads_.end(),
                               [](const std::thread& t) { return t.get_id() == std::this_thread::get_id(); });
        if (me != blocking_threads_.end()) {
          blocking_ended_.push_back(std::move(*me));
          blocking_threads_.erase(me);
        }
        break;
      }
    }
  }

  std::size_t worker_count_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<zazi::Runnable> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::atomic<std::size_t> live_workers_{0};

  std::mutex blocking_mutex_;
  std::condition_variable blocking_work_;
  std::deque<std::function<void()>> blocking_queue_;
  std::vector<std::thread> blocking_threads_;
  std::vector<std::thread> blocking_ended_;  // ended idle, not joined yet
  std::chrono::milliseconds keep_alive_;
  std::size_t blocking_idle_ = 0;
  bool blocking_stopping_ = false;

  std::unique_ptr<TimerThread> timers_;
};

namespace detail {

void schedule(Scheduler& scheduler, zazi::Runnable runnable) { scheduler.push(std::move(runnable)); }
void run_blocking_job(Scheduler& scheduler, std::function<void()> job) { scheduler.push_blocking(std::move(job)); }

}  // namespace detail

IoRuntime IoRuntime::create(std::size_t workers, std::chrono::milliseconds blocking_keep_alive) {
  // With no workers, queued tasks would never run, so 0 becomes 1.
  auto scheduler = std::make_shared<Scheduler>(workers == 0 ? 1 : workers, blocking_keep_alive);
  scheduler->start();
  return IoRuntime(std::move(scheduler));
}

IoRuntime& IoRuntime::operator=(IoRuntime&& other) noexcept {
  // Without this check a self-move would stop the runtime and keep nothing.
  if (this != &other) {
    stop();
    scheduler_ = std::move(other.scheduler_);
  }
  return *this;
}

IoRuntime::~IoRuntime() { stop(); }

void IoRuntime::stop() {
  if (scheduler_) std::exchange(scheduler_, nullptr)->stop();
}

// These read through scheduler_, so they need a runtime that hasn't been stopped or moved from.
std::size_t IoRuntime::worker_count() const { return scheduler_->worker_count(); }
std::size_t IoRuntime::live_worker_threads() const { return scheduler_->live_workers(); }
std::size_t IoRuntime::live_blocking_threads() const { return scheduler_->live_blocking(); }

std::size_t live_worker_threads(const Scheduler& scheduler) { return scheduler.live_workers(); }

std::shared_ptr<Scheduler> current_scheduler() { return t_current.lock(); }

namespace {

TimerThread& fallback_timers() {
  static TimerThread* timers = new TimerThread();  // lives until the process ends
  return *timers;
}

// Shared by the sleeping coroutine and its timer, so either may go first; the mutex guards both
// fields.
struct SleepState {
  std::mutex mutex;
  bool fired = false;
  zazi::Waker waker;
};

class SleepTarget final : public zazi::WakeTarget {
 public:
  explicit SleepTarget(std::shared_ptr<SleepState> state) : state_(std::move(state)) {}
  void wake() override {
    zazi::Waker waker;
    {
      std::lock_guard lock(state_->mutex);
      // Set under the lock that also guards the stored waker: a poll either stores its waker in
      // time to be woken or finds fired set. The wake itself comes after the lock, which the woken
      // poll needs.
      state_->fired = true;
      waker = std::move(state_->waker);
    }
    waker.wake();
  }
  void retain() override { refs_.fetch_add(1, std::memory_order_relaxed); }
  void release() override {
    // The count starts at 1 for the waker that adopts the target; acquire and release order make
    // earlier uses visible before the delete.
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  std::shared_ptr<SleepState> state_;
  std::atomic<unsigned> refs_{1};
};

}  // namespace

zazi::Future<void> sleep(std::chrono::nanoseconds duration) {
  if (duration <= std::chrono::nanoseconds::zero()) co_return;
  auto deadline = std::chrono::steady_clock::now() + duration;
  auto state = std::make_shared<SleepState>();
  bool armed = false;
  co_await zazi::poll_fn([&](const zazi::Waker& waker) -> bool {
    std::lock_guard lock(state->mutex);
    if (state->fired) return true;
    // A later poll may bring another waker, and only the newest one is woken.
    if (!state->waker.will_wake(waker)) state->waker = waker;
    // One timer serves the whole sleep, however often it is polled.
    if (!armed) {
      armed = true;
      zazi::Waker timer = zazi::Waker::adopt(new SleepTarget(state));
      if (std::shared_ptr<Scheduler> scheduler = current_scheduler()) {
        scheduler->arm_timer(deadline, std::move(timer));
      } else {
        fallback_timers().arm(deadline, std::move(timer));
      }
    }
    return false;
  });
}

void init(zazi::App& app) { app.set_global<IoRuntime>(IoRuntime::create(kIoRuntimeWorkers)); }

}  // namespace xruntime
