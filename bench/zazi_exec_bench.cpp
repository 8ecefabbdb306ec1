// Executor costs: a spawn-to-await round trip on the main thread (deterministic dispatcher and the
// real Linux one), and a background-to-main hop on the Linux dispatcher.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <memory>

#include "zazi/executor/background_executor.h"
#include "zazi/executor/foreground_executor.h"
#include "zazi/platform/linux/linux_dispatcher.h"
#include "zazi/platform/test/test_dispatcher.h"

namespace {

// Finishes without suspending, so the benchmarks measure the executors and not the work.
zazi::Future<int> answer() { co_return 42; }

// The executor is taken by value so that the coroutine frame holds its own copy across the
// suspension.
zazi::Future<int> await_local(zazi::ForegroundExecutor foreground) { co_return co_await foreground.spawn(answer()); }

zazi::Future<int> await_background(zazi::BackgroundExecutor background) {
  co_return co_await background.spawn(answer());
}

// A single poll with a default Waker. The caller has to arrange the next poll itself, as drive()
// does.
template <class T>
bool done(zazi::Task<T>& task) {
  zazi::Waker none;
  return task.poll(none);
}

// Plays the main loop's part: sleep until the queue's descriptor is readable, drain, poll the task
// again. The result of ::poll is ignored because a timeout or an interruption just leads to
// another round.
void drive(zazi::LinuxDispatcher& dispatcher, zazi::Task<int>& task) {
  while (!done(task)) {
    pollfd fd{dispatcher.main_queue_fd(), POLLIN, 0};
    ::poll(&fd, 1, 100);
    dispatcher.drain_main_queue();
  }
}

void BM_SpawnAwaitRoundTripTestDispatcher(benchmark::State& state) {
  auto dispatcher = std::make_shared<zazi::TestDispatcher>();
  zazi::ForegroundExecutor foreground(dispatcher);
  for (auto _ : state) {
    zazi::Task<int> task = foreground.spawn(await_local(foreground));
    dispatcher->run_until_parked();
    // Called for its poll alone; take() relies on run_until_parked() having finished both
    // coroutines.
    done(task);
    benchmark::DoNotOptimize(task.take());
  }
}
BENCHMARK(BM_SpawnAwaitRoundTripTestDispatcher);

void BM_SpawnAwaitRoundTripLinuxMainThread(benchmark::State& state) {
  auto dispatcher = std::make_shared<zazi::LinuxDispatcher>();
  zazi::ForegroundExecutor foreground(dispatcher);
  for (auto _ : state) {
    zazi::Task<int> task = foreground.spawn(await_local(foreground));
    drive(*dispatcher, task);
    benchmark::DoNotOptimize(task.take());
  }
  dispatcher->shutdown();
}
BENCHMARK(BM_SpawnAwaitRoundTripLinuxMainThread);

void BM_BackgroundToMainHopLinux(benchmark::State& state) {
  auto dispatcher = std::make_shared<zazi::LinuxDispatcher>();
  zazi::ForegroundExecutor foreground(dispatcher);
  zazi::BackgroundExecutor background(dispatcher);
  for (auto _ : state) {
    zazi::Task<int> task = foreground.spawn(await_background(background));
    drive(*dispatcher, task);
    benchmark::DoNotOptimize(task.take());
  }
  dispatcher->shutdown();
}
// Wall time, because part of the work runs off the main thread while that thread sleeps in ::poll,
// which its CPU time would not show.
BENCHMARK(BM_BackgroundToMainHopLinux)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
