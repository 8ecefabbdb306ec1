#include "zazi/renderer/gl_thread.h"

#include <pthread.h>

namespace zazi {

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
  std::unique_lock lock(mutex_);
  // The thread sleeps until work comes: looking for it a while first cost more CPU than the wake-up
  // it saved, and frames came no sooner (measured with scrolling, streaming and a blinking caret).
  for (;;) {
    auto woken = [&] { return stop_ || !queue_.empty(); };
    if (!idle_.empty() && !woken()) {
      if (!wake_.wait_for(lock, idle_.front().second, woken)) {
        queue_.push_back(std::move(idle_.front().first));
        idle_.pop_front();
      }
      continue;
    }
    wake_.wait(lock, woken);
    if (queue_.empty()) return;  // stopping, nothing left
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    work();
    work = nullptr;  // what it captured goes before anyone learns it ran
    lock.lock();
    busy_ = false;
    if (queue_.empty()) done_.notify_all();
  }
}

void GlThread::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void GlThread::post_when_idle(std::function<void()> work, std::chrono::milliseconds quiet) {
  {
    std::lock_guard lock(mutex_);
    idle_.emplace_back(std::move(work), quiet);
  }
  wake_.notify_one();
}

void GlThread::wait() {
  if (on_thread()) return;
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
