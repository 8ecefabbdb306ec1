/*
 * Worker threads share one locked queue: run adds a job and wakes a worker, and the destructor
 * sets the stop flag and waits for them all.
 */
#include "tovana_ai_chat/xdb/runner.h"

namespace tovana_ai_chat::xdb {

ThreadPoolRunner::ThreadPoolRunner(std::size_t threads) {
  for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
    threads_.emplace_back([this] {
      for (;;) {
        std::function<void()> job;
        {
          std::unique_lock lock(mutex_);
          ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
          // Woken with an empty queue means stopping, so queued jobs still run first.
          if (jobs_.empty()) return;
          job = std::move(jobs_.front());
          jobs_.pop_front();
        }
        // Runs unlocked, so other workers can take jobs meanwhile.
        job();
      }
    });
  }
}

ThreadPoolRunner::~ThreadPoolRunner() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
}

void ThreadPoolRunner::run(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

}  // namespace tovana_ai_chat::xdb
