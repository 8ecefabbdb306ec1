#pragma once
// Task<T>: the handle every spawn returns.
//   - ready form (`Task<T>::ready(value)`): completes on its first poll without touching any cell;
//   - spawned form: the handle of a task cell run by an executor.
// `co_await task` inside a Future yields the output. `std::move(task).detach()` lets the work run
// on and drops its output. Dropping the handle cancels: the task is closed and queued once more so
// that its executor destroys the future on its own thread (a local task on the main thread).
// Handles may be awaited, detached or dropped on any thread. Awaiting a task whose output was
// already taken, or one that was closed without output, is a fatal error.
// `std::move(task).detach_with_error_log(app)` (T = tl::expected<void, E>) lets it run on and logs
// the error, if any, with the call site's file and line.
//
// `zazi::spawn_with(schedule, future)` is the hook for executors outside the framework (the I/O
// runtime): `schedule(Runnable)` receives each runnable of the new task, the first at once.
//
// Runnable: the permission to poll a task once. At most one exists per task; running it consumes
// it; dropping an unrun one closes the task (its future is destroyed unpolled, its awaiter woken).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <tl/expected.hpp>

#include "xlog/log.h"
#include "zazi/future/error.h"
#include "zazi/future/future.h"
#include "zazi/future/waker.h"

namespace zazi {

class Runnable;

namespace detail {

[[noreturn]] void fatal_task_output_taken();
[[noreturn]] void fatal_task_closed();

// A process-unique number per thread, cached per thread.
std::uint64_t current_thread_id();
// "file:line:column"
std::string location_text(const std::source_location& location);

// The shared record behind one spawned task. Flags live under a small mutex that is never held
// while a future is polled or destroyed or a waker is called.
class TaskCellBase : public WakeTarget {
 public:
  TaskCellBase(const TaskCellBase&) = delete;
  TaskCellBase& operator=(const TaskCellBase&) = delete;

  void wake() final;
  void retain() final { refs_.fetch_add(1, std::memory_order_relaxed); }
  void release() final;

  // Runnable steps: each consumes the runnable's reference.
  void run();
  void discard();

  // Handle steps: each consumes the handle's reference.
  void detach_handle();
  void cancel_handle();

  // Starts the task: called once by the spawning executor (takes a reference for the runnable).
  void schedule_first();

 protected:
  TaskCellBase() = default;
  virtual ~TaskCellBase() = default;

  // Hands a runnable of this task to its executor.
  virtual void schedule(Runnable runnable) = 0;
  // Polls once; true when the future finished (its output is then stored, the future destroyed).
  virtual bool poll_future(const Waker& waker) = 0;
  virtual void drop_future() = 0;
  // Moves any stored output out of the cell and destroys it (outside the lock).
  virtual void drop_output_unlocked_take() = 0;

  void wake_awaiter();
  // Under `mutex_`: registers the awaiter or reports the state.
  enum class Poll { Ready, Pending };
  // A replaced awaiter is moved to `replaced`, to be released outside the lock.
  Poll poll_handle_locked(const Waker& waker, Waker& replaced);

  std::mutex mutex_;
  bool scheduled_ = false;
  bool running_ = false;
  bool completed_ = false;
  bool closed_ = false;
  bool handle_ = true;
  bool future_dropped_ = false;
  Waker awaiter_;

 private:
  std::atomic<std::uint32_t> refs_{1};  // the handle's
};

template <class T>
class TaskCell : public TaskCellBase {
 public:
  // Handle poll: moves the output into `out` when the task has completed. With `closed` given, a
  // task closed without output sets it and stays pending instead of being fatal.
  bool poll_output(const Waker& waker, std::optional<StoredOutput<T>>& out, bool* closed = nullptr) {
    Waker replaced;
    std::unique_lock lock(this->mutex_);
    if (closed != nullptr && this->closed_ && !this->completed_) {
      *closed = true;
      return false;
    }
    if (this->poll_handle_locked(waker, replaced) == Poll::Pending) return false;
    if (!output_.has_value()) fatal_task_output_taken();
    out.emplace(std::move(*output_));
    output_.reset();
    return true;
  }

 protected:
  void drop_output_unlocked_take() final {
    std::optional<StoredOutput<T>> dropped;
    {
      std::lock_guard lock(this->mutex_);
      if (output_.has_value()) {
        dropped.emplace(std::move(*output_));
        output_.reset();
      }
    }
  }
  std::optional<StoredOutput<T>> output_;
};

// A cell whose body is a Future<T>.
template <class T>
class FutureTaskCell : public TaskCell<T> {
 protected:
  explicit FutureTaskCell(Future<T> future) : future_(std::move(future)) {}
  bool poll_future(const Waker& waker) override {
    if (!future_.poll(waker)) return false;
    if constexpr (std::is_void_v<T>) {
      future_.take();
      this->output_.emplace();
    } else {
      this->output_.emplace(future_.take());
    }
    return true;
  }
  void drop_future() override { Future<T> dropped = std::move(future_); }
  Future<T> future_;
};

}  // namespace detail

class Runnable {
 public:
  Runnable() = default;
  // Adopts one reference of `cell`.
  explicit Runnable(detail::TaskCellBase* cell) : cell_(cell) {}
  Runnable(Runnable&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
  Runnable& operator=(Runnable&& other) noexcept {
    if (this != &other) {
      Runnable old(std::move(*this));
      cell_ = std::exchange(other.cell_, nullptr);
    }
    return *this;
  }
  Runnable(const Runnable&) = delete;
  Runnable& operator=(const Runnable&) = delete;
  ~Runnable() {
    if (cell_ != nullptr) std::exchange(cell_, nullptr)->discard();
  }

  // Polls the task once. An empty runnable does nothing.
  void run() && {
    if (cell_ != nullptr) std::exchange(cell_, nullptr)->run();
  }
  explicit operator bool() const { return cell_ != nullptr; }

 private:
  detail::TaskCellBase* cell_ = nullptr;
};

template <class T>
class [[nodiscard]] Task {
 public:
  using Output = T;

  Task() = default;
  static Task ready()
    requires std::is_void_v<T>
  {
    Task task;
    task.value_.emplace();
    return task;
  }
  template <class U = T>
    requires(!std::is_void_v<T> && std::is_convertible_v<U &&, StoredOutput<T>>)
  static Task ready(U&& value) {
    Task task;
    task.value_.emplace(std::forward<U>(value));
    return task;
  }
  // Spawned form: adopts the handle reference of `cell`.
  static Task from_cell(detail::TaskCell<T>* cell) {
    Task task;
    task.cell_ = cell;
    return task;
  }

  Task(Task&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)), value_(std::move(other.value_)) {
    other.value_.reset();
  }
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Task old(std::move(*this));
      cell_ = std::exchange(other.cell_, nullptr);
      value_ = std::move(other.value_);
      other.value_.reset();
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (cell_ != nullptr) std::exchange(cell_, nullptr)->cancel_handle();
  }

  // Lets the work run on; its output is dropped when it completes.
  void detach() && {
    value_.reset();
    if (cell_ != nullptr) std::exchange(cell_, nullptr)->detach_handle();
  }

  // Leaf protocol (used by `co_await` and by blocking waits).
  bool poll(const Waker& waker) { return poll_output(waker, nullptr); }
  // As `poll`, for a waiter that may outlive the task's executor: a task closed without output
  // sets `closed` and stays pending (nothing will wake the waiter) instead of being fatal.
  bool poll_unless_closed(const Waker& waker, bool& closed) { return poll_output(waker, &closed); }
  T take() {
    if (!value_.has_value()) detail::fatal_task_output_taken();
    if constexpr (std::is_void_v<T>) {
      value_.reset();
    } else {
      T out = std::move(*value_);
      value_.reset();
      return out;
    }
  }
  LeafAwaiter<Task&> operator co_await() & { return LeafAwaiter<Task&>(*this); }
  LeafAwaiter<Task&> operator co_await() && { return LeafAwaiter<Task&>(*this); }

  // True for the ready form before its value was taken.
  bool is_ready() const { return value_.has_value(); }

  // Lets the task run on; when it ends with an error, logs the error at error level with the file
  // and line of this call. `app` is the App (anything with `foreground_executor()`) or a
  // ForegroundExecutor itself.
  template <class AppLike>
    requires requires { typename T::error_type; } && std::is_void_v<typename T::value_type>
  void detach_with_error_log(AppLike& app, std::source_location location = std::source_location::current()) &&;

 private:
  bool poll_output(const Waker& waker, bool* closed) {
    if (value_.has_value()) return true;
    if (cell_ == nullptr) detail::fatal_task_output_taken();
    if (!cell_->poll_output(waker, value_, closed)) return false;
    std::exchange(cell_, nullptr)->detach_handle();
    return true;
  }

  detail::TaskCell<T>* cell_ = nullptr;
  std::optional<StoredOutput<T>> value_;
};

namespace detail {

template <class T, class Schedule>
class ScheduledTaskCell final : public FutureTaskCell<T> {
 public:
  ScheduledTaskCell(Schedule schedule, Future<T> future)
      : FutureTaskCell<T>(std::move(future)), schedule_(std::move(schedule)) {}

 private:
  void schedule(Runnable runnable) override { schedule_(std::move(runnable)); }
  Schedule schedule_;
};

}  // namespace detail

// Spawns `future` as a task whose runnables go to `schedule`, a callable taking a Runnable, which
// may be called on any thread (a wake from a worker schedules from there). Each runnable must be
// run once on some thread, or dropped, which closes the task. The first is handed over before
// this returns.
template <class T, class Schedule>
  requires std::is_invocable_v<Schedule&, Runnable>
Task<T> spawn_with(Schedule schedule, Future<T> future) {
  auto* cell = new detail::ScheduledTaskCell<T, Schedule>(std::move(schedule), std::move(future));
  cell->schedule_first();
  return Task<T>::from_cell(cell);
}

// A Future that awaits `task` (for blocking waits and joins that take Futures).
template <class T>
Future<T> into_future(Task<T> task) {
  if constexpr (std::is_void_v<T>) {
    co_await task;
  } else {
    co_return co_await task;
  }
}

// Writes one record for a task's error: target = the second "/"-separated piece of the file path
// (empty when there is none), file and line of `location`, message = `debug_text`.
void log_task_error(const std::source_location& location, std::string_view debug_text,
                    xlog::Level level = xlog::Level::Error);

namespace detail {

template <class E>
Future<std::optional<Unit>> logged_task(Task<tl::expected<void, E>> task, xlog::Level level,
                                        std::source_location location) {
  tl::expected<void, E> result = co_await task;
  if (result.has_value()) co_return Unit{};
  using zazi::debug_text;
  log_task_error(location, debug_text(result.error()), level);
  co_return std::nullopt;
}

}  // namespace detail

template <class T>
template <class AppLike>
  requires requires { typename T::error_type; } && std::is_void_v<typename T::value_type>
void Task<T>::detach_with_error_log(AppLike& app, std::source_location location) && {
  using E = typename T::error_type;
  auto logged = detail::logged_task<E>(std::move(*this), xlog::Level::Error, location);
  if constexpr (requires { app.foreground_executor(location); }) {
    app.foreground_executor(location).spawn(std::move(logged), location).detach();
  } else if constexpr (requires { app.foreground_executor(); }) {
    app.foreground_executor().spawn(std::move(logged), location).detach();
  } else {
    app.spawn(std::move(logged), location).detach();
  }
}

}  // namespace zazi
