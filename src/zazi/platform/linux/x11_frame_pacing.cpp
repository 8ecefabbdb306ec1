#include "zazi/platform/linux/x11_frame_pacing.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "xstd/thread_heaps.h"
#include "zazi/platform/linux/x11_window.h"

namespace zazi {

// What the thread and the main-thread tasks share; it outlives both.
struct X11FramePacer::Shared {
  std::weak_ptr<X11Client> client;
  std::shared_ptr<LinuxDispatcher> dispatcher;
  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  // Windows marked since the last frame task ran, and whether that task is queued.
  std::vector<std::uint64_t> invalid;
  bool frame_task_queued = false;
  std::weak_ptr<FrameDemand> demand;
  std::chrono::steady_clock::time_point last_trim;  // main thread
  std::size_t free_base = 0;  // the heap's free bytes after the last trim or at their lowest since, main thread
  HeapTrimLooks looks;        // main thread
};

bool HeapTrimLooks::due(std::chrono::steady_clock::time_point now, std::optional<std::size_t> resident) {
  if (!last_ || !resident) return true;
  base_ = std::min(base_, *resident);
  return *resident >= base_ + kGrowth || now - *last_ >= (trimmed_ ? kAfterTrim : kPeriod);
}

void HeapTrimLooks::looked(std::chrono::steady_clock::time_point now, std::optional<std::size_t> resident,
                           bool trimmed, bool asked) {
  last_ = now;
  trimmed_ = trimmed;
  asked_ = asked && trimmed;
  // Unknown: the next known figure is the base.
  base_ = resident.value_or(std::numeric_limits<std::size_t>::max());
}

std::optional<std::size_t> resident_bytes() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[128];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  unsigned long long size = 0, resident = 0;
  if (std::sscanf(text, "%llu %llu", &size, &resident) != 2) return std::nullopt;
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

namespace {

Future<void> run_body(std::function<void()> body) {
  body();
  co_return;
}

// Queues `body` on the main thread from any thread.
void post_to_main(const std::shared_ptr<LinuxDispatcher>& dispatcher, std::function<void()> body) {
  spawn_with([dispatcher](Runnable runnable) { dispatcher->dispatch_on_main_thread(std::move(runnable)); },
             run_body(std::move(body)))
      .detach();
}

std::shared_ptr<X11WindowCore> core_of(X11Client& client, std::uint64_t window) {
  for (auto& core : client.windows()) {
    if (core->window == window) return core;
  }
  return nullptr;
}

}  // namespace

X11FramePacer::X11FramePacer(std::weak_ptr<X11Client> client, std::shared_ptr<LinuxDispatcher> dispatcher)
    : client_(std::move(client)), dispatcher_(std::move(dispatcher)) {}

X11FramePacer::~X11FramePacer() { stop(); }

std::optional<DisplayTiming> X11FramePacer::timing_of(const X11Display* display) {
  if (display == nullptr || !(display->refresh_hz() > 0.0)) return std::nullopt;
  DisplayTiming timing;
  timing.rate_numerator = static_cast<std::uint64_t>(std::llround(display->refresh_hz() * 1000.0));
  timing.rate_denominator = 1000;
  return timing;
}

void X11FramePacer::windows_changed() {
  if (!windows_) return;
  std::vector<std::uint64_t> ids;
  if (auto client = client_.lock()) {
    for (const auto& core : client->windows()) {
      if (!core->destroyed) ids.push_back(core->window);
    }
  }
  std::unique_lock lock(windows_->mutex);
  windows_->windows = std::move(ids);
}

void X11FramePacer::frame_wanted(std::uint64_t window) {
  if (auto demand = demand_.load()) demand->want(window);
}

void X11FramePacer::start(VSyncProvider provider, PauseFunction pause) {
  if (thread_.joinable()) return;
  shared_ = std::make_shared<Shared>();
  shared_->client = client_;
  shared_->dispatcher = dispatcher_;
  windows_ = std::make_shared<PacedWindowList>();
  windows_changed();
  auto demand = std::make_shared<FrameDemand>();
  // What windows asked before the thread ran was not kept: each gets one look.
  {
    std::shared_lock lock(windows_->mutex);
    for (std::uint64_t window : windows_->windows) demand->want(window);
  }
  demand_.store(demand);
  shared_->demand = demand;
  if (auto client = client_.lock()) client->frame_pacing_recovers = true;

  std::shared_ptr<Shared> shared = shared_;
  FramePacingContext context;
  context.windows = windows_;
  context.demand = demand;
  context.invalidate = [shared](std::uint64_t window) {
    bool queue = false;
    {
      std::lock_guard lock(shared->mutex);
      if (shared->stopping) return;
      if (std::find(shared->invalid.begin(), shared->invalid.end(), window) == shared->invalid.end()) {
        shared->invalid.push_back(window);
      }
      queue = !std::exchange(shared->frame_task_queued, true);
    }
    // One task however many refreshes pass before the main thread gets to it.
    if (!queue) return;
    post_to_main(shared->dispatcher, [shared] {
      std::vector<std::uint64_t> windows;
      {
        std::lock_guard lock(shared->mutex);
        windows.swap(shared->invalid);
        shared->frame_task_queued = false;
      }
      auto client = shared->client.lock();
      if (!client) return;
      for (std::uint64_t window : windows) {
        // An unmapped window shows nothing; its pending present waits for the map.
        if (auto core = core_of(*client, window); core && core->mapped && !core->destroyed) core->request_frame();
      }
      // Every window rests: the heap the frames grew goes back to the system (the software
      // driver's setting keeps it from frame to frame), from every thread's arena, the free tops
      // of the workers' heaps included; at most once a second, for a caret that blinks.
      auto now = std::chrono::steady_clock::now();
      if (auto demand = shared->demand.lock();
          demand && demand->empty() && now - shared->last_trim >= std::chrono::seconds(1)) {
        shared->last_trim = now;
        // Asked (a long reply's last conversion landed from a worker): its heap's freed top is
        // counted free already, so the free bytes may not have grown since the last trim.
        const bool asked = xstd::take_give_back_asked();
        if (asked || shared->looks.due(now, resident_bytes())) {
          const std::size_t free = mallinfo2().fordblks;
          const bool trim = asked || free >= shared->free_base + shared->looks.freed_step();
          if (trim) {
            xstd::give_back_free_heap();
            shared->free_base = mallinfo2().fordblks;
          } else {
            shared->free_base = std::min(shared->free_base, free);
          }
          shared->looks.looked(now, resident_bytes(), trim, asked);
        }
      }
    });
  };
  // A recovery step runs on the main thread while the pacing thread waits for it (or for `stop`).
  auto on_main = [shared](std::function<void(X11Client&)> step) {
    auto done = std::make_shared<bool>(false);
    post_to_main(shared->dispatcher, [shared, done, step = std::move(step)] {
      bool stopping;
      {
        std::lock_guard lock(shared->mutex);
        stopping = shared->stopping;
      }
      if (!stopping) {
        if (auto client = shared->client.lock()) step(*client);
      }
      {
        std::lock_guard lock(shared->mutex);
        *done = true;
      }
      shared->changed.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] { return *done || shared->stopping; });
  };
  context.devices_recreated = [on_main](std::uint64_t window) {
    on_main([window](X11Client& client) {
      auto core = core_of(client, window);
      if (core && core->renderer && core->renderer->context_lost()) core->renderer->recover();
    });
  };
  // The rebuilt atlases are empty: every window draws everything again.
  context.force_frame = [on_main](std::uint64_t window) {
    on_main([window](X11Client& client) {
      if (auto core = core_of(client, window); core && !core->destroyed) core->force_frame();
    });
  };
  if (pause) {
    context.pause = [shared, pause = std::move(pause)](std::chrono::nanoseconds duration) {
      {
        std::lock_guard lock(shared->mutex);
        if (shared->stopping) return;
      }
      pause(duration);
    };
  } else {
    context.pause = [shared](std::chrono::nanoseconds duration) {
      std::unique_lock lock(shared->mutex);
      shared->changed.wait_for(lock, duration, [&] { return shared->stopping; });
    };
  }
  thread_ = start_frame_pacing_thread(std::move(context), std::move(provider));
}

void X11FramePacer::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->changed.notify_all();
  // The thread leaves its loop once it finds the demand closed or the list gone, after at most one
  // more refresh wait.
  demand_.exchange(nullptr)->close();
  windows_.reset();
  thread_.join();
  if (auto client = client_.lock()) client->frame_pacing_recovers = false;
}

}  // namespace zazi
