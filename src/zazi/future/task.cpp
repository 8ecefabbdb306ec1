/*
 * Implements the life of a task cell: waking, running, closing and freeing it. A queued runnable
 * owns one reference, which run or discard gives back at the end. State flags change under the
 * mutex, but scheduling, dropping and waking happen after it is unlocked, because they can call
 * back into a cell.
 */
#include "zazi/future/task.h"

#include "xstd/fatal.h"

namespace zazi {

namespace detail {

void fatal_task_output_taken() { xstd::fatal("task polled after its output was taken"); }
void fatal_task_closed() { xstd::fatal("awaited a task that was cancelled before it completed"); }

std::uint64_t current_thread_id() {
  static std::atomic<std::uint64_t> next{1};
  // Assigned on a thread's first call and kept for that thread's lifetime, starting from 1.
  thread_local std::uint64_t id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
}

std::string location_text(const std::source_location& location) {
  std::string text = location.file_name();
  text += ':';
  text += std::to_string(location.line());
  text += ':';
  text += std::to_string(location.column());
  return text;
}

void TaskCellBase::wake() {
  {
    std::lock_guard lock(mutex_);
    // A set scheduled_ already promises a later run, so repeated wakes collapse into one.
    if (completed_ || closed_ || scheduled_) return;
    scheduled_ = true;
    if (running_) return;  // queued again when the poll returns
  }
  retain();
  schedule(Runnable(this));
}

void TaskCellBase::release() {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  bool reschedule = false;
  {
    std::lock_guard lock(mutex_);
    if (!future_dropped_) {
      // Detached, idle and unreachable: nothing can wake it any more. Close it and let its
      // executor destroy the future on its own thread.
      closed_ = true;
      scheduled_ = true;
      reschedule = true;
    }
  }
  if (reschedule) {
    // Revives the cell with a single reference for the runnable. Its run drops the future, and the
    // next release to reach zero deletes the cell.
    refs_.store(1, std::memory_order_relaxed);
    schedule(Runnable(this));
    return;
  }
  delete this;
}

void TaskCellBase::schedule_first() {
  {
    std::lock_guard lock(mutex_);
    scheduled_ = true;
  }
  retain();
  schedule(Runnable(this));
}

void TaskCellBase::run() {
  {
    std::unique_lock lock(mutex_);
    if (closed_) {
      scheduled_ = false;
      bool drop = !future_dropped_;
      future_dropped_ = true;
      lock.unlock();
      if (drop) drop_future();
      wake_awaiter();
      release();
      return;
    }
    running_ = true;
    // Cleared before the poll so that a wake during it sets the flag again and is noticed
    // afterwards.
    scheduled_ = false;
  }
  bool done;
  {
    // The waker gets its own reference, apart from the runnable's.
    retain();
    Waker waker = Waker::adopt(this);
    done = poll_future(waker);
  }
  std::unique_lock lock(mutex_);
  running_ = false;
  if (done) {
    completed_ = true;
    future_dropped_ = true;
    scheduled_ = false;
    // Decided under the lock: without a handle the output is dropped here, otherwise detach_handle
    // or cancel_handle sees completed_ and drops it.
    bool drop_output = !handle_;
    lock.unlock();
    if (drop_output) drop_output_unlocked_take();
    wake_awaiter();
  } else if (closed_) {
    // Closed during the poll; cancel_handle queues nothing while running_ is set, so the future is
    // dropped here.
    future_dropped_ = true;
    scheduled_ = false;
    lock.unlock();
    drop_future();
    wake_awaiter();
  } else if (scheduled_) {
    // Woken during the poll: wake only set the flag, so the runnable is queued now.
    lock.unlock();
    retain();
    schedule(Runnable(this));
  } else {
    lock.unlock();
  }
  release();
}

// Gives up a runnable without polling; an unfinished task becomes closed and its future is dropped
// on the calling thread.
void TaskCellBase::discard() {
  bool drop = false;
  {
    std::lock_guard lock(mutex_);
    scheduled_ = false;
    if (!completed_) closed_ = true;
    if (closed_ && !future_dropped_) {
      future_dropped_ = true;
      drop = true;
    }
  }
  if (drop) drop_future();
  wake_awaiter();
  release();
}

void TaskCellBase::detach_handle() {
  bool drop_output;
  {
    std::lock_guard lock(mutex_);
    handle_ = false;
    drop_output = completed_;
  }
  if (drop_output) drop_output_unlocked_take();
  release();
}

void TaskCellBase::cancel_handle() {
  bool reschedule = false;
  bool drop_output;
  {
    std::lock_guard lock(mutex_);
    handle_ = false;
    if (!completed_ && !closed_) {
      closed_ = true;
      // An idle cell has no runnable to notice closed_, so one is queued to drop the future.
      if (!scheduled_ && !running_) {
        scheduled_ = true;
        reschedule = true;
      }
    }
    drop_output = completed_;
  }
  if (drop_output) drop_output_unlocked_take();
  if (reschedule) {
    retain();
    schedule(Runnable(this));
  }
  wake_awaiter();
  release();
}

void TaskCellBase::wake_awaiter() {
  Waker awaiter;
  {
    std::lock_guard lock(mutex_);
    // Moved out, so each registered waker is woken at most once.
    awaiter = std::move(awaiter_);
  }
  awaiter.wake();
}

TaskCellBase::Poll TaskCellBase::poll_handle_locked(const Waker& waker, Waker& replaced) {
  if (completed_) return Poll::Ready;
  if (closed_) fatal_task_closed();
  if (!awaiter_.will_wake(waker)) {
    // Handed to the caller rather than destroyed here, since releasing a waker may run cleanup
    // that should not happen under the lock.
    replaced = std::move(awaiter_);
    awaiter_ = waker;
  }
  return Poll::Pending;
}

}  // namespace detail

void log_task_error(const std::source_location& location, std::string_view debug_text, xlog::Level level) {
  std::string_view target = xlog::target_from_path(location.file_name());
  XLOG_AT(level, target, location.file_name(), location.line(), debug_text);
}

}  // namespace zazi
