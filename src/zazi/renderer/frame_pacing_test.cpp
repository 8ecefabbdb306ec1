/*
 * Checks the interval arithmetic, the pause after a short wait, the recovery sequence, the pacing
 * thread and the rebuild retries. Callbacks write what happened as strings into a shared recorder,
 * and the tests compare that list. Pauses are recorded or dropped instead of slept, and the later
 * thread tests replace the display with a gate that counts refreshes, so they depend on counts and
 * order rather than on timing. Tests that start a thread end it through the window list or the
 * demand and join it before their locals go.
 */
#include "zazi/renderer/frame_pacing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "xlog/test_capture.h"

namespace zazi {
namespace {

using std::chrono::nanoseconds;

TEST(FramePacing, RefreshIntervalFromTicksRateOrSixtyHertz) {
  struct Case {
    DisplayTiming timing;
    std::int64_t ns;
  };
  // The second row has 10 ticks per microsecond, so 5,000 ticks are 500 µs, under the 1 ms floor;
  // 1,000,000 / 144 then gives 6,944 µs. The third is 1,001 * 1,000,000 / 60,000, cut to 16,683
  // µs.
  const Case cases[] = {
      {{10'000'000, 166'667, 0, 0}, 16'666'000},  // a 10 MHz counter
      {{10'000'000, 5'000, 144, 1}, 6'944'000},   // ticks below 1 ms: the rate decides
      {{0, 0, 60'000, 1'001}, 16'683'000},        // 59.94 Hz
      {{500'000, 100, 0, 0}, 16'666'000},         // counter below 1 MHz: no divisor
      {{0, 0, 0, 7}, 16'666'000},                 // zero numerator
      {{}, 16'666'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refresh_interval(c.timing), nanoseconds(c.ns)) << c.timing.ticks_per_second << " " << c.timing.rate_numerator;
  }
  EXPECT_EQ(vsync_provider_new(std::nullopt).interval, nanoseconds(16'666'000));
}

TEST(FramePacing, AWaitThatReturnsTooSoonIsFollowedByOneIntervalPause) {
  std::vector<nanoseconds> pauses;
  PauseFunction pause = [&](nanoseconds d) { pauses.push_back(d); };
  VSyncProvider quick{[] { return true; }, nanoseconds(16'666'000)};
  wait_for_vsync(quick, pause);
  EXPECT_EQ(pauses, std::vector<nanoseconds>{nanoseconds(16'666'000)});
  pauses.clear();
  // An interval unlike the first one shows that the pause follows the provider and is no fixed
  // length.
  VSyncProvider failing{[] { return false; }, nanoseconds(8'000'000)};
  wait_for_vsync(failing, pause);
  EXPECT_EQ(pauses, std::vector<nanoseconds>{nanoseconds(8'000'000)});
  pauses.clear();
  // Really sleeps, since the elapsed time is measured on the steady clock; 2 ms is clear of the 1
  // ms threshold.
  VSyncProvider slow{[] {
                       std::this_thread::sleep_for(std::chrono::milliseconds(2));
                       return true;
                     },
                     nanoseconds(16'666'000)};
  wait_for_vsync(slow, pause);
  EXPECT_TRUE(pauses.empty());
}

// Locked because the pacing thread appends while the test thread reads.
struct Recorder {
  std::mutex mutex;
  std::vector<std::string> events;
  void add(std::string e) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(e));
  }
};

// The callbacks keep a reference to `recorder`, which must outlive any thread given this context.
// The list is held weakly, so a test can still release it, and `demand` stays unset, which means
// every window is invalidated at each refresh.
FramePacingContext recording_context(Recorder& recorder, const std::shared_ptr<PacedWindowList>& list) {
  FramePacingContext context;
  context.windows = list;
  context.invalidate = [&recorder](std::uint64_t w) { recorder.add("invalidate " + std::to_string(w)); };
  context.platform_devices_recreated = [&recorder] { recorder.add("platform"); };
  context.devices_recreated = [&recorder](std::uint64_t w) { recorder.add("recreate " + std::to_string(w)); };
  context.force_frame = [&recorder](std::uint64_t w) { recorder.add("frame " + std::to_string(w)); };
  // Records whole milliseconds and returns at once, so the 350 ms and 200 ms of a recovery cost
  // the test nothing.
  context.pause = [&recorder](nanoseconds d) {
    recorder.add("pause " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()));
  };
  return context;
}

TEST(FramePacing, DeviceLossRebuildsEveryWindowThenForcesFrames) {
  Recorder recorder;
  auto list = std::make_shared<PacedWindowList>();
  list->windows = {7, 8, 9};
  handle_device_lost(recording_context(recorder, list));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"pause 350", "platform", "recreate 7", "recreate 8", "recreate 9",
                                                       "pause 200", "frame 7", "frame 8", "frame 9"}));
}

TEST(FramePacing, DeviceLossAfterTheWindowListIsGoneOnlyTellsThePlatform) {
  Recorder recorder;
  auto list = std::make_shared<PacedWindowList>();
  FramePacingContext context = recording_context(recorder, list);
  // Drops the only strong reference, so the lock taken after the platform step finds nothing and
  // the second pause is not reached.
  list.reset();
  handle_device_lost(context);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"pause 350", "platform"}));
}

TEST(FramePacing, ThreadInvalidatesEachRefreshAndEndsWithTheWindowList) {
  Recorder recorder;
  auto list = std::make_shared<PacedWindowList>();
  list->windows = {1, 2};
  std::atomic<int> waits{0};
  std::atomic<bool> lose{false};
  FramePacingContext context = recording_context(recorder, list);
  context.check_device_lost = [&]() -> std::optional<std::string> {
    // Reading clears the flag, so one loss starts one recovery.
    if (lose.exchange(false)) return std::string("the GPU was reset");
    return std::nullopt;
  };
  // The 2 ms sleep keeps a normal refresh from adding a pause event, which would upset the checks
  // on the first two events. The loss is raised in the second wait, so the first refresh has
  // already invalidated both windows.
  VSyncProvider provider{[&] {
                           std::this_thread::sleep_for(std::chrono::milliseconds(2));
                           int n = ++waits;
                           if (n == 2) lose = true;
                           return true;
                         },
                         nanoseconds(2'000'000)};
  xlog::testing::LogCapture logs("zazi=error");
  std::thread thread = start_frame_pacing_thread(context, provider);
  while (waits < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // By the fourth wait the recovery begun after the second is complete. The thread may hold a
  // reference of its own for the rest of a pass, then fails to lock the list on a later one and
  // returns.
  list.reset();
  thread.join();
  EXPECT_TRUE(logs.contains("OpenGL context loss detected: the GPU was reset"));
  std::lock_guard lock(recorder.mutex);
  ASSERT_GE(recorder.events.size(), 4u);
  EXPECT_EQ(recorder.events[0], "invalidate 1");
  EXPECT_EQ(recorder.events[1], "invalidate 2");
  auto recovery = std::find(recorder.events.begin(), recorder.events.end(), "pause 350");
  ASSERT_NE(recovery, recorder.events.end());
  // One past the pause is the platform step, two past it the first window.
  EXPECT_EQ(*(recovery + 2), "recreate 1");
}

// A provider that counts its waits and returns from each once the test allows that refresh, never
// sleeping: a thread that did not park would run through every refresh allowed.
struct GatedVsync {
  std::mutex mutex;
  std::condition_variable changed;
  // Both are running totals: wait number n returns once `allowed` reaches n, so refreshes allowed
  // in advance are kept for later waits.
  int waits = 0;
  int allowed = 0;
  void allow(int n = 1) {
    {
      std::lock_guard lock(mutex);
      allowed += n;
    }
    changed.notify_all();
  }
  int count() {
    std::lock_guard lock(mutex);
    return waits;
  }
  VSyncProvider provider() {
    return {[this] {
              std::unique_lock lock(mutex);
              // Counted before blocking, so `count` also shows a thread that is still held at the
              // gate.
              int n = ++waits;
              changed.wait(lock, [&] { return allowed >= n; });
              return true;
            },
            nanoseconds(1'000'000)};
  }
};

// A pacing thread over a window list and a demand, its refreshes gated, its invalidations recorded.
struct PacedThread {
  Recorder recorder;
  // Waited on with the recorder's mutex, which guards the events the predicate reads.
  std::condition_variable changed;
  std::shared_ptr<PacedWindowList> list = std::make_shared<PacedWindowList>();
  std::shared_ptr<FrameDemand> demand = std::make_shared<FrameDemand>();
  GatedVsync vsync;
  std::thread thread;

  // `also` runs after each invalidation is recorded.
  void start(std::vector<std::uint64_t> windows, std::function<void(std::uint64_t)> also = {}) {
    list->windows = std::move(windows);
    FramePacingContext context = recording_context(recorder, list);
    context.demand = demand;
    // An open gate returns in under 1 ms, which the pacing code answers with a pause; that would
    // only slow the test.
    context.pause = [](nanoseconds) {};
    context.invalidate = [this, also = std::move(also)](std::uint64_t w) {
      recorder.add("invalidate " + std::to_string(w));
      // Runs under the shared lock on the window list, so it may ask for frames but must not
      // change the list.
      if (also) also(w);
      changed.notify_all();
    };
    vsync.allow(100);
    thread = start_frame_pacing_thread(context, vsync.provider());
  }
  // Blocks until the recorder holds `n` events.
  void await_events(std::size_t n) {
    std::unique_lock lock(recorder.mutex);
    changed.wait(lock, [&] { return recorder.events.size() >= n; });
  }
};

TEST(FramePacing, ThreadParksUntilAWindowAsksAndInvalidatesOnlyThatWindow) {
  PacedThread paced;
  paced.start({1, 2, 3});
  GatedVsync& vsync = paced.vsync;
  auto& demand = paced.demand;

  demand->want(2);
  paced.await_events(1);
  EXPECT_EQ(vsync.count(), 1);
  {
    // Windows that ask while the thread waits for the refresh get that refresh.
    std::lock_guard lock(vsync.mutex);
    // Shuts the gate by taking back the unused refreshes: with one wait made, `allowed` becomes 1
    // and the second wait blocks.
    vsync.allowed = vsync.waits;
  }
  demand->want(3);
  demand->want(1);
  demand->want(3);  // asked twice before the refresh: one frame
  demand->want(9);  // not an open window
  while (vsync.count() < 2) std::this_thread::yield();
  // The thread is now held in its second wait with 3, 1 and 9 in the demand. Once let through it
  // takes them together and invalidates 1 before 3, as the list has them; 9 is dropped.
  vsync.allow(100);
  paced.await_events(3);
  demand->want(2);
  paced.await_events(4);
  demand->close();  // ends the parked thread though the window list lives on
  paced.thread.join();
  EXPECT_EQ(paced.recorder.events,
            (std::vector<std::string>{"invalidate 2", "invalidate 1", "invalidate 3", "invalidate 2"}));
  // One refresh per round of asks, none while parked though a hundred were allowed.
  EXPECT_EQ(vsync.count(), 3);
}

TEST(FramePacing, AWindowThatAsksAgainEachFrameKeepsGettingFrames) {
  // A blinking caret or an animation asks for its next frame while it draws this one.
  PacedThread paced;
  // Needs no lock: once the thread runs, only its callback touches this.
  int frames_left = 5;
  paced.start({4}, [&](std::uint64_t w) {
    // This round's demand has already been taken, so the ask counts for the next refresh. The
    // first ask and four repeats make five frames.
    if (--frames_left > 0) paced.demand->want(w);
  });
  paced.demand->want(4);
  paced.await_events(5);
  paced.list.reset();
  paced.demand->close();
  paced.thread.join();
  EXPECT_EQ(paced.recorder.events.size(), 5u);
  EXPECT_EQ(paced.vsync.count(), 5);
}

TEST(FramePacing, RetrySchemeLogsEachFailureAndGivesUpAfterFive) {
  std::vector<nanoseconds> pauses;
  PauseFunction pause = [&](nanoseconds d) { pauses.push_back(d); };
  xlog::testing::LogCapture logs("trace");
  int attempts = 0;
  bool ok = retry_rebuild("Rebuilding", "Gave up after multiple attempts", "zazi::renderer::renderer",
                          [&] {
                            ++attempts;
                            return tl::expected<void, Error>(tl::unexpected(Error("no device")));
                          },
                          pause);
  EXPECT_FALSE(ok);
  EXPECT_EQ(attempts, 5);
  // One fewer than the attempts: no pause follows the last failure.
  EXPECT_EQ(pauses.size(), 4u);
  EXPECT_EQ(logs.count("Rebuilding"), 5u);
  EXPECT_EQ(logs.count("Gave up after multiple attempts"), 1u);

  logs.clear();
  pauses.clear();
  attempts = 0;
  // Fails twice and succeeds on the third attempt, so there are two pauses, two logged failures
  // and no message about giving up.
  ok = retry_rebuild("Rebuilding", "Gave up", "zazi::renderer::renderer",
                     [&] {
                       return ++attempts < 3 ? tl::expected<void, Error>(tl::unexpected(Error("busy")))
                                             : tl::expected<void, Error>();
                     },
                     pause);
  EXPECT_TRUE(ok);
  EXPECT_EQ(pauses, (std::vector<nanoseconds>{std::chrono::milliseconds(100), std::chrono::milliseconds(100)}));
  EXPECT_EQ(logs.count("Rebuilding"), 2u);
  EXPECT_EQ(logs.count("Gave up"), 0u);
}

}  // namespace
}  // namespace zazi
