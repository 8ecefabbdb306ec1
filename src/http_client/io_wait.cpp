/*
 * Holds one wait per thread, zero until that thread sets it, so no locking is needed.
 */
#include "http_client/io_wait.h"

namespace http_client {

namespace {
thread_local std::chrono::microseconds t_io_wait{0};
}  // namespace

std::chrono::microseconds thread_io_wait() noexcept { return t_io_wait; }
void set_thread_io_wait(std::chrono::microseconds wait) noexcept { t_io_wait = wait; }

}  // namespace http_client
