#pragma once
// The thread a renderer's OpenGL context is current on. Every GL call of the renderer and of its
// atlas runs here, in the order it was asked for: a frame's drawing goes on while the main thread
// builds the next one, and work asked for later (an atlas upload, a read-back) waits for it.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zazi {

class GlThread {
 public:
  GlThread();
  // Runs what is queued, then ends the thread.
  ~GlThread();
  GlThread(const GlThread&) = delete;
  GlThread& operator=(const GlThread&) = delete;

  // Runs `work` on the thread after what is queued and waits for it; on the thread itself, runs it
  // at once.
  void run(const std::function<void()>& work);
  // Queues `work` and returns.
  void post(std::function<void()> work);
  // Queues `work` to run once the thread has had nothing to do for `quiet` (work posted meanwhile
  // runs first); dropped if the thread stops before. Not waited for by `wait`.
  void post_when_idle(std::function<void()> work, std::chrono::milliseconds quiet);
  // Waits until everything queued so far has run.
  void wait();
  bool on_thread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::function<void()>> queue_;
  std::deque<std::pair<std::function<void()>, std::chrono::milliseconds>> idle_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace zazi
