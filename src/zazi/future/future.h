#pragma once
// Future<T>: the coroutine type of every async body.
//
//   zazi::Future<int> answer() { co_await some_task; co_return 42; }
//
// Lazy: calling the function only builds the frame; nothing runs until an executor polls the
// Future (through a Task) or another Future awaits it, which runs it inline.
//
// Polling model. A task is driven by `poll(waker)`: the coroutine chain runs until it finishes or
// awaits a *leaf*, a value that cannot finish yet. A leaf is any type with
//     bool poll(const zazi::Waker& waker);   // true: ready; false: pending, waker stored to wake later
//     <output> take();                        // the output, after poll returned true
// `co_await zazi::poll_leaf(leaf)` (or a leaf's own `operator co_await` returning LeafAwaiter)
// suspends the chain on it. Every later poll of the task polls the leaf again first and resumes
// the coroutine only once the leaf is ready, so wakes may be spurious or repeated. Leaf authors
// must store (a clone of) the waker on every pending poll and call `wake()` once progress is
// possible, from any thread. Two ready-made leaves cover most cases:
//     co_await zazi::poll_fn([&](const Waker& w) -> std::optional<T> { ... });
//     co_await zazi::suspend_with([&](zazi::Waker w) { start_callback_api(..., std::move(w)); });
// `suspend_with` calls its function once and resumes after the waker it was given is woken.
//
// Awaiting anything that is neither a Future, a leaf nor a Task inside a Future is a fatal error
// at run time (the task could never be woken). Exceptions must not escape a Future body.
#include <atomic>
#include <concepts>
#include <coroutine>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "zazi/future/waker.h"

namespace zazi {

// The stored form of a `void` output.
struct Unit {
  friend bool operator==(Unit, Unit) { return true; }
};
template <class T>
using StoredOutput = std::conditional_t<std::is_void_v<T>, Unit, T>;

template <class L>
concept Pollable = requires(L& leaf, const Waker& waker) {
  { leaf.poll(waker) } -> std::same_as<bool>;
  leaf.take();
};

namespace detail {

[[noreturn]] void fatal_no_poll_context();
[[noreturn]] void fatal_suspended_without_leaf();
[[noreturn]] void fatal_exception_in_future();
[[noreturn]] void fatal_future_taken();
[[noreturn]] void fatal_future_awaited_twice();

struct PendingLeaf {
  virtual bool poll_again(const Waker& waker) = 0;

 protected:
  ~PendingLeaf() = default;
};

// Shared by every frame of one chain; lives in the root frame.
struct PollContext {
  const Waker* waker = nullptr;          // valid while the chain is being polled
  PendingLeaf* pending = nullptr;         // the leaf the chain is parked on
  std::coroutine_handle<> resume_point;   // the frame that awaits `pending`
};

struct PromiseBase {
  PollContext* context = nullptr;
  std::coroutine_handle<> continuation;  // the awaiting frame; empty for a root
  PollContext root_context;
  // True while the frame runs from inside its awaiter's first step: finishing then returns there
  // instead of resuming the awaiting frame on top of its own.
  bool started_by_awaiter = false;
};

template <class T>
struct ReturnSlot {
  std::optional<T> output;
  void return_value(T value) { output.emplace(std::move(value)); }
};
template <>
struct ReturnSlot<void> {
  std::optional<Unit> output;
  void return_void() { output.emplace(); }
};

template <class P>
concept FuturePromise = std::derived_from<P, PromiseBase>;

}  // namespace detail

// Suspends the awaiting chain on a leaf. `L` may be a reference (the leaf outlives the await).
template <class L>
class LeafAwaiter final : detail::PendingLeaf {
 public:
  explicit LeafAwaiter(L leaf) : leaf_(std::forward<L>(leaf)) {}
  LeafAwaiter(const LeafAwaiter&) = delete;
  LeafAwaiter& operator=(const LeafAwaiter&) = delete;

  bool await_ready() const noexcept { return false; }
  template <detail::FuturePromise P>
  bool await_suspend(std::coroutine_handle<P> awaiting) {
    detail::PollContext* context = awaiting.promise().context;
    if (context == nullptr || context->waker == nullptr) detail::fatal_no_poll_context();
    if (leaf_.poll(*context->waker)) return false;
    context->pending = this;
    context->resume_point = awaiting;
    return true;
  }
  decltype(auto) await_resume() { return leaf_.take(); }

 private:
  bool poll_again(const Waker& waker) override { return leaf_.poll(waker); }
  L leaf_;
};

template <class L>
  requires Pollable<std::remove_reference_t<L>>
LeafAwaiter<L&&> poll_leaf(L&& leaf) {
  return LeafAwaiter<L&&>(std::forward<L>(leaf));
}

template <class T>
class [[nodiscard]] Future {
 public:
  using Output = T;

  struct promise_type : detail::PromiseBase, detail::ReturnSlot<T> {
    Future get_return_object() { return Future(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() const noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
        if (self.promise().started_by_awaiter) return std::noop_coroutine();
        std::coroutine_handle<> next = self.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { detail::fatal_exception_in_future(); }
  };

  Future() = default;
  Future(Future&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Future& operator=(Future&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Future(const Future&) = delete;
  Future& operator=(const Future&) = delete;
  ~Future() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool is_ready() const { return handle_ && handle_.promise().output.has_value(); }

  // Drives this Future as the root of a chain: true once it has finished.
  bool poll(const Waker& waker) {
    if (!handle_) detail::fatal_future_taken();
    promise_type& promise = handle_.promise();
    if (promise.output.has_value()) return true;
    if (promise.context == nullptr) {
      promise.context = &promise.root_context;
      promise.root_context.resume_point = handle_;
    }
    detail::PollContext& context = *promise.context;
    context.waker = &waker;
    if (context.pending != nullptr) {
      if (!context.pending->poll_again(waker)) {
        context.waker = nullptr;
        return false;
      }
      context.pending = nullptr;
    }
    std::coroutine_handle<> resume_point = std::exchange(context.resume_point, nullptr);
    resume_point.resume();
    context.waker = nullptr;
    if (promise.output.has_value()) return true;
    if (context.pending == nullptr) detail::fatal_suspended_without_leaf();
    return false;
  }

  // The output, once `poll` returned true. Taken once.
  T take() {
    if (!handle_ || !handle_.promise().output.has_value()) detail::fatal_future_taken();
    if constexpr (std::is_void_v<T>) {
      handle_.promise().output.reset();
      reset();
    } else {
      T value = std::move(*handle_.promise().output);
      reset();
      return value;
    }
  }

  // Awaiting a Future from a Future runs it inline. The child is started from here and, when it
  // finishes without waiting, the awaiting frame goes on where it stands: a loop over children
  // that are ready at once keeps a flat stack even where the compiler does not turn symmetric
  // transfer into a jump (unoptimised builds). A child that waits resumes its awaiter by transfer
  // when it finishes later.
  struct Awaiter {
    std::coroutine_handle<promise_type> child;
    bool await_ready() const noexcept { return false; }
    template <detail::FuturePromise P>
    bool await_suspend(std::coroutine_handle<P> awaiting) noexcept {
      promise_type& promise = child.promise();
      promise.context = awaiting.promise().context;
      promise.continuation = awaiting;
      promise.started_by_awaiter = true;
      child.resume();
      promise.started_by_awaiter = false;
      return !promise.output.has_value();
    }
    T await_resume() {
      if constexpr (!std::is_void_v<T>) return std::move(*child.promise().output);
    }
  };
  Awaiter operator co_await() && {
    if (!handle_) detail::fatal_future_taken();
    if (handle_.promise().context != nullptr) detail::fatal_future_awaited_twice();
    return Awaiter{handle_};
  }
  Awaiter operator co_await() & { return std::move(*this).operator co_await(); }

 private:
  explicit Future(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  void reset() {
    if (handle_) std::exchange(handle_, nullptr).destroy();
  }
  std::coroutine_handle<promise_type> handle_;
};

// Leaf over a poll function: `std::optional<T> f(const Waker&)`, or `bool f(const Waker&)` for no
// value. Pending results must arrange for the waker to be woken.
template <class F>
class PollFn {
  using Result = std::invoke_result_t<F&, const Waker&>;

 public:
  explicit PollFn(F f) : f_(std::move(f)) {}
  bool poll(const Waker& waker) {
    if constexpr (std::is_same_v<Result, bool>) {
      return f_(waker);
    } else {
      result_ = f_(waker);
      return result_.has_value();
    }
  }
  auto take() {
    if constexpr (!std::is_same_v<Result, bool>) return std::move(*result_);
  }
  LeafAwaiter<PollFn&> operator co_await() & { return LeafAwaiter<PollFn&>(*this); }
  LeafAwaiter<PollFn&&> operator co_await() && { return LeafAwaiter<PollFn&&>(std::move(*this)); }

 private:
  F f_;
  std::conditional_t<std::is_same_v<Result, bool>, bool, Result> result_{};
};

template <class F>
PollFn<F> poll_fn(F f) {
  return PollFn<F>(std::move(f));
}

namespace detail {

// The waker that `suspend_with` hands out: counted, forwards to the task's current waker.
class SuspendState final : public WakeTarget {
 public:
  void wake() override {
    Waker task;
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
      task = task_;
    }
    task.wake();
  }
  void retain() override { refs_.fetch_add(1, std::memory_order_relaxed); }
  void release() override {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  // True once woken; otherwise remembers the waker to forward to.
  bool check(const Waker& waker) {
    std::lock_guard lock(mutex_);
    if (woken_) return true;
    if (!task_.will_wake(waker)) task_ = waker;
    return false;
  }

 private:
  ~SuspendState() = default;
  std::atomic<unsigned> refs_{1};
  std::mutex mutex_;
  bool woken_ = false;
  Waker task_;
};

}  // namespace detail

template <class F>
class SuspendWith {
 public:
  explicit SuspendWith(F f) : f_(std::move(f)) {}
  SuspendWith(SuspendWith&& other) noexcept : f_(std::move(other.f_)), state_(std::exchange(other.state_, nullptr)) {}
  SuspendWith(const SuspendWith&) = delete;
  ~SuspendWith() {
    if (state_ != nullptr) state_->release();
  }
  bool poll(const Waker& waker) {
    if (state_ == nullptr) {
      state_ = new detail::SuspendState();
      state_->check(waker);
      state_->retain();
      f_(Waker::adopt(state_));
    }
    return state_->check(waker);
  }
  void take() {}
  LeafAwaiter<SuspendWith&> operator co_await() & { return LeafAwaiter<SuspendWith&>(*this); }
  LeafAwaiter<SuspendWith&&> operator co_await() && { return LeafAwaiter<SuspendWith&&>(std::move(*this)); }

 private:
  F f_;
  detail::SuspendState* state_ = nullptr;
};

template <class F>
SuspendWith<F> suspend_with(F f) {
  return SuspendWith<F>(std::move(f));
}

}  // namespace zazi
