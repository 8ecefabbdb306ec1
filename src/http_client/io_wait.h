#pragma once
// How long a poll on the calling thread may wait on a socket for its own answer. A client may then
// run a short exchange on the polling thread itself (request out, answer in, no hand-off to a
// transfer thread and back) before it hands a slow one over. Zero, the default, on every thread
// that must never wait (the UI thread, the background executor); the I/O runtime's workers set it.
#include <chrono>

namespace http_client {

std::chrono::microseconds thread_io_wait() noexcept;
void set_thread_io_wait(std::chrono::microseconds wait) noexcept;

// Sets the calling thread's wait for the life of the scope, then restores the old one.
class ScopedIoWait {
 public:
  explicit ScopedIoWait(std::chrono::microseconds wait) noexcept : saved_(thread_io_wait()) { set_thread_io_wait(wait); }
  ~ScopedIoWait() { set_thread_io_wait(saved_); }
  ScopedIoWait(const ScopedIoWait&) = delete;
  ScopedIoWait& operator=(const ScopedIoWait&) = delete;

 private:
  std::chrono::microseconds saved_;
};

}  // namespace http_client
