#pragma once
// For tests that run real IoRuntime work under the deterministic test platform: results reach
// the test dispatcher from runtime threads, so the test thread pumps it until a condition holds.
#include <chrono>
#include <thread>

#include "zazi/app/test_app.h"

namespace xruntime::testing {

// Runs the test dispatcher until `done()` or the real-time limit; true when done.
template <class F>
bool pump_until(zazi::TestApp& t, F done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    t.run_until_parked();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Blocks the calling (non-runtime) thread on a future: polls it with a waker that unparks.
template <class T>
T block_on(zazi::Future<T> future);

}  // namespace xruntime::testing

#include <condition_variable>
#include <mutex>

namespace xruntime::testing {

namespace detail {

class ThreadParker final : public zazi::WakeTarget {
 public:
  void wake() override {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    cv_.notify_all();
  }
  void retain() override { refs_.fetch_add(1); }
  void release() override {
    if (refs_.fetch_sub(1) == 1) delete this;
  }
  void park() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return woken_; });
    woken_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
  std::atomic<int> refs_{1};
};

}  // namespace detail

template <class T>
T block_on(zazi::Future<T> future) {
  auto* parker = new detail::ThreadParker();
  parker->retain();
  zazi::Waker waker = zazi::Waker::adopt(parker);
  while (!future.poll(waker)) parker->park();
  parker->release();
  if constexpr (std::is_void_v<T>) {
    future.take();
  } else {
    return future.take();
  }
}

}  // namespace xruntime::testing
