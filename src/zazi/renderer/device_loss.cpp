/*
 * Keeps at most one context loss report in a slot shared by all threads, and runs rebuild attempts
 * in a loop on the calling thread. The slot is touched only under g_loss_mutex; the retry loop
 * takes no lock.
 */
#include "zazi/renderer/device_loss.h"

#include <mutex>
#include <thread>

#include "xlog/log.h"

namespace zazi {
namespace {

std::mutex g_loss_mutex;
std::optional<std::string>& pending_loss() {
  static std::optional<std::string> pending;
  return pending;
}

}  // namespace

void report_context_loss(std::string reason) {
  std::lock_guard lock(g_loss_mutex);
  // A later report is dropped while one waits, so the taker sees the first reason.
  if (!pending_loss().has_value()) pending_loss() = std::move(reason);
}

std::optional<std::string> take_context_loss() {
  std::lock_guard lock(g_loss_mutex);
  std::optional<std::string> taken = std::move(pending_loss());
  // A moved-from optional still holds a value; without the reset, later reports would be dropped.
  pending_loss().reset();
  return taken;
}

void sleep_pause(std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); }

bool retry_rebuild(std::string_view context_text, std::string_view final_text, std::string_view target,
                   const std::function<tl::expected<void, Error>()>& attempt, const PauseFunction& pause,
                   std::source_location location) {
  constexpr int kAttempts = 5;
  for (int i = 1; i <= kAttempts; ++i) {
    tl::expected<void, Error> outcome = attempt();
    if (outcome) return true;
    xlog::log_error_at_location(location.file_name(), location.line(),
                                std::move(outcome).error().context(std::string(context_text)).debug_text());
    // No pause follows the last failure: five failures make four pauses.
    if (i < kAttempts) pause(std::chrono::milliseconds(100));
  }
  XLOG_AT(xlog::Level::Error, target, location.file_name(), location.line(), final_text);
  return false;
}

}  // namespace zazi
