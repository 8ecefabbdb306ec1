/*
 * Turns display timing into a refresh interval, sleeps from refresh to refresh, and marks windows
 * for drawing from a thread of its own. A pass of the loop parks on the demand, waits for the
 * refresh, recovers from a reported context loss, then takes the demand and invalidates the open
 * windows named in it. Between passes the thread holds the window list only weakly, so releasing
 * the list ends the loop; a thread parked on a demand has to be woken by closing that too.
 */
#include "zazi/renderer/frame_pacing.h"

#include <pthread.h>

#include <algorithm>
#include <ctime>
#include <utility>
#include <mutex>

#include "xlog/log.h"
#include "xstd/str.h"

namespace zazi {
namespace {

constexpr const char* kTarget = "zazi::renderer::frame_pacing";
constexpr std::uint64_t kFallbackPeriodMicros = 16'666;  // 60 Hz

// Copying lets the recovery callbacks run with the list unlocked: they wait for the main thread,
// which would deadlock if it needed this lock to change the list.
std::vector<std::uint64_t> copy_windows(const std::shared_ptr<PacedWindowList>& list) {
  std::shared_lock lock(list->mutex);
  return list->windows;
}

}  // namespace

std::chrono::nanoseconds refresh_interval(const DisplayTiming& timing) {
  std::uint64_t micros = 0;
  const std::uint64_t ticks_per_micro = timing.ticks_per_second / 1'000'000;
  if (ticks_per_micro != 0) micros = timing.refresh_period_ticks / ticks_per_micro;
  if (micros < 1'000 && timing.rate_numerator != 0) {
    // The rate in hertz as a ratio: period = denominator / numerator seconds.
    micros = timing.rate_denominator * 1'000'000 / timing.rate_numerator;
  }
  // Also catches a rate above 1000 Hz. The result is thus at least 1 ms, and the provider can
  // divide by it.
  if (micros < 1'000) micros = kFallbackPeriodMicros;
  return std::chrono::microseconds(micros);
}

VSyncProvider vsync_provider_new(std::optional<DisplayTiming> timing) {
  VSyncProvider provider;
  if (!timing.has_value()) XLOG_DEBUG(kTarget, "No display refresh rate known; pacing frames at 60 Hz");
  provider.interval = refresh_interval(timing.value_or(DisplayTiming{}));
  const std::int64_t interval = provider.interval.count();
  provider.wait = [interval] {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    std::int64_t ns = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    // Strictly after now: at 50,000,000 ns with an interval of 16,666,000 the quotient is 3, so
    // the deadline is 66,664,000.
    std::int64_t next = (ns / interval + 1) * interval;
    timespec deadline{static_cast<time_t>(next / 1'000'000'000), static_cast<long>(next % 1'000'000'000)};
    int result;
    // The deadline is absolute, so a sleep cut short by a signal resumes without growing longer.
    do {
      result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    } while (result == EINTR);
    return result == 0;
  };
  return provider;
}

void wait_for_vsync(const VSyncProvider& provider, const PauseFunction& pause) {
  auto start = std::chrono::steady_clock::now();
  bool waited = provider.wait();
  if (waited && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(1)) return;
  XLOG_TRACE(kTarget, "Frame pacing wait took less time than expected");
  pause(provider.interval);
}

void FrameDemand::want(std::uint64_t window) {
  {
    std::lock_guard lock(mutex_);
    // The first ask has already notified, and its entry still waits to be taken.
    if (std::find(wanted_.begin(), wanted_.end(), window) != wanted_.end()) return;
    wanted_.push_back(window);
  }
  changed_.notify_all();
}

bool FrameDemand::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || !wanted_.empty(); });
  return !closed_;
}

std::vector<std::uint64_t> FrameDemand::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(wanted_, {});
}

bool FrameDemand::empty() {
  std::lock_guard lock(mutex_);
  return wanted_.empty();
}

void FrameDemand::close() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or a waiter that had just found the predicate false could miss the
    // wake-up.
    closed_ = true;
  }
  changed_.notify_all();
}

void handle_device_lost(const FramePacingContext& context) {
  context.pause(std::chrono::milliseconds(350));
  if (context.platform_devices_recreated) context.platform_devices_recreated();
  std::shared_ptr<PacedWindowList> list = context.windows.lock();
  if (!list) return;
  for (std::uint64_t window : copy_windows(list)) {
    if (context.devices_recreated) context.devices_recreated(window);
  }
  context.pause(std::chrono::milliseconds(200));
  // Windows opened or closed meanwhile count.
  for (std::uint64_t window : copy_windows(list)) {
    if (context.force_frame) context.force_frame(window);
  }
}

void frame_pacing_main(FramePacingContext context, VSyncProvider provider) {
  for (;;) {
    if (context.demand && !context.demand->wait()) break;
    wait_for_vsync(provider, context.pause);
    if (std::optional<std::string> reason = context.check_device_lost ? context.check_device_lost() : std::nullopt) {
      XLOG_ERROR(kTarget, xstd::str("OpenGL context loss detected: ", *reason));
      handle_device_lost(context);
    }
    std::shared_ptr<PacedWindowList> list = context.windows.lock();
    if (!list) break;
    // Taken after the wait: windows that asked meanwhile get this refresh too.
    std::optional<std::vector<std::uint64_t>> wanted;
    if (context.demand) wanted = context.demand->take();
    // Stays held while `invalidate` runs, which is why that must not block on the main thread.
    // Declared after `list`, it unlocks before the last reference can go.
    std::shared_lock lock(list->mutex);
    for (std::uint64_t window : list->windows) {
      // Walking the open list drops asks from closed windows and invalidates in list order, not in
      // the order asked.
      if (wanted && std::find(wanted->begin(), wanted->end(), window) == wanted->end()) continue;
      if (context.invalidate) context.invalidate(window);
    }
  }
}

std::thread start_frame_pacing_thread(FramePacingContext context, VSyncProvider provider) {
  return std::thread([context = std::move(context), provider = std::move(provider)]() mutable {
    pthread_setname_np(pthread_self(), "FramePacing");
    frame_pacing_main(std::move(context), std::move(provider));
  });
}

}  // namespace zazi
