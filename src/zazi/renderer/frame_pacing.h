#pragma once
// The frame pacing thread: waits for each display refresh, checks whether a renderer reported a lost
// context, and invalidates every open window that asked for a frame; the windows draw on the main
// thread when they ask for a frame. While no window asks, the thread sleeps without a timer. After a context loss it drives the recovery: every window's renderer is rebuilt, then
// every window is made to run a frame.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "zazi/renderer/device_loss.h"

namespace zazi {

// What is known of the display's refresh: a counter frequency with a refresh period in its ticks,
// and the refresh rate as a ratio in hertz (numerator / denominator). Zeros mean unknown.
struct DisplayTiming {
  std::uint64_t ticks_per_second = 0;
  std::uint64_t refresh_period_ticks = 0;
  std::uint64_t rate_numerator = 0;
  std::uint64_t rate_denominator = 0;
};

// The refresh period: from the ticks when they give 1 ms or more, else from the rate, else 60 Hz
// (16,666 µs). 64-bit arithmetic; a zero divisor falls through to the next source.
std::chrono::nanoseconds refresh_interval(const DisplayTiming& timing);

struct VSyncProvider {
  std::function<bool()> wait;  // blocks until the next refresh; false when it could not wait
  std::chrono::nanoseconds interval{16'666'000};
};

// A provider that sleeps to the next multiple of the refresh interval on the monotonic clock.
VSyncProvider vsync_provider_new(std::optional<DisplayTiming> timing);

// Returns when the next frame may be drawn: a wait that failed or came back in under 1 ms is followed
// by a pause of one interval, so the loop never spins.
void wait_for_vsync(const VSyncProvider& provider, const PauseFunction& pause = sleep_pause);

// The open windows, written by the main thread, read by the pacing thread.
struct PacedWindowList {
  std::shared_mutex mutex;
  std::vector<std::uint64_t> windows;
};

// The windows that asked for a frame since the pacing thread last looked. The thread parks while
// none did, so an idle program gets no wake-ups; a window that still wants frames asks again.
class FrameDemand {
 public:
  // Any thread.
  void want(std::uint64_t window);
  // Blocks while no window wants a frame; false once closed.
  bool wait();
  // The windows that asked, in the order they first did; the demand is empty after.
  std::vector<std::uint64_t> take();
  // Ends every wait, now and later.
  void close();
  // No window asks for a frame.
  bool empty();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint64_t> wanted_;
  bool closed_ = false;
};

struct FramePacingContext {
  std::weak_ptr<PacedWindowList> windows;
  // Which windows get invalidated; without one every window is, at every refresh.
  std::shared_ptr<FrameDemand> demand;
  // Marks a window as wanting a frame; must not wait for the main thread.
  std::function<void(std::uint64_t)> invalidate;
  // Recovery steps, each run on the main thread and waited for: the platform's own GPU state, then
  // each window's renderer (Renderer::handle_device_lost), then a frame for each window.
  std::function<void()> platform_devices_recreated;
  std::function<void(std::uint64_t)> devices_recreated;
  std::function<void(std::uint64_t)> force_frame;
  // A lost context's reason, if one was reported since the last check.
  std::function<std::optional<std::string>()> check_device_lost = take_context_loss;
  PauseFunction pause = sleep_pause;
};

// The recovery sequence after a loss: pause 350 ms, the platform step, each window's rebuild, pause
// 200 ms, a frame for each window (the list read afresh).
void handle_device_lost(const FramePacingContext& context);

// The thread body; returns once the window list is released.
void frame_pacing_main(FramePacingContext context, VSyncProvider provider);

// Starts the thread, named "FramePacing"; the caller detaches or joins it.
std::thread start_frame_pacing_thread(FramePacingContext context, VSyncProvider provider);

}  // namespace zazi
