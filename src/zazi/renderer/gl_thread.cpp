#include "zazi/renderer/gl_thread.h"

#include <pthread.h>

#include <chrono>

namespace zazi {
namespace {

// While something moves, frames come a fraction of a millisecond apart, and waking a thread that
// slept costs the waker tens of microseconds (more on a virtual machine): each side looks a while
// before it sleeps. True when `ready` came true.
template <class Ready>
bool look_until(Ready&& ready, std::chrono::microseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (int i = 1; !ready(); ++i) {
    if (i % 256 == 0 && std::chrono::steady_clock::now() >= deadline) return false;
  }
  return true;
}

}  // namespace

GlThread::GlThread() {
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "GlRender");
    loop();
  });
}

GlThread::~GlThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void GlThread::loop() {
  std::uint64_t taken = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty() && !stop_) {
      lock.unlock();
      (void)look_until([&] { return posted_.load(std::memory_order_acquire) != taken; }, std::chrono::microseconds(300));
      lock.lock();
    }
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    ++taken;
    busy_ = true;
    lock.unlock();
    work();
    work = nullptr;  // what it captured goes before anyone learns it ran
    lock.lock();
    busy_ = false;
    ran_.store(taken, std::memory_order_release);
    if (queue_.empty()) done_.notify_all();
  }
}

void GlThread::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    posted_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_one();
}

void GlThread::wait() {
  if (on_thread()) return;
  const std::uint64_t target = posted_.load(std::memory_order_acquire);
  (void)look_until([&] { return ran_.load(std::memory_order_acquire) >= target; }, std::chrono::microseconds(200));
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void GlThread::run(const std::function<void()>& work) {
  if (on_thread()) {
    work();
    return;
  }
  std::mutex finished_mutex;
  std::condition_variable finished;
  bool ran = false;
  post([&] {
    work();
    std::lock_guard lock(finished_mutex);
    ran = true;
    finished.notify_one();
  });
  std::unique_lock lock(finished_mutex);
  finished.wait(lock, [&] { return ran; });
}

}  // namespace zazi
