// The App's hot paths: entity creation and update with a notification and the flush, delivery of
// one event to many listeners, and a frame's worth of element-arena allocations and the clear.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "zazi/app/test_app.h"
#include "zazi/arena/arena.h"

namespace bench {
// Entity state shared by the two App benchmarks. Creation starts it at zero; only the first
// benchmark changes it, the second uses its entity just as the source of events.
struct Counter {
  std::int64_t n = 0;
};
struct Tick {
  std::int64_t n;
};
}  // namespace bench
XSTD_TYPE_NAME(bench::Counter, "bench::Counter");

namespace {

using namespace zazi;

// Each iteration makes one entity, so an item is one whole create, observe, update and flush
// cycle.
void BM_EntityCreateUpdateNotifyFlush(benchmark::State& state) {
  TestApp t;
  std::int64_t observed = 0;
  for (auto _ : state) {
    t.update([&](App& app) {
      auto e = app.new_entity<bench::Counter>([](Context<bench::Counter>&) { return bench::Counter{}; });
      // observed is captured by reference and so lives outside the loop, where the counter is kept
      // alive for the optimizer's sake.
      app.observe(e, [&](App&) { ++observed; }).detach();
      e.update(app, [](bench::Counter& c, Context<bench::Counter>& cx) {
        c.n++;
        cx.notify();
      });
    });  // flush: creation, activation, notify; the entity is released at the next flush
  }
  benchmark::DoNotOptimize(observed);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EntityCreateUpdateNotifyFlush);

// The emitter and its listeners are set up before the timed loop, which leaves only delivery to be
// measured. An item is one delivery: 1000 listeners make 1000 items per iteration.
void BM_EmitToSubscribers(benchmark::State& state) {
  TestApp t;
  const auto listeners = static_cast<int>(state.range(0));
  auto e = t.update([](App& app) {
    return app.new_entity<bench::Counter>([](Context<bench::Counter>&) { return bench::Counter{}; });
  });
  std::int64_t sum = 0;
  std::vector<Subscription> subs;
  t.update([&](App& app) {
    for (int i = 0; i < listeners; ++i) subs.push_back(app.subscribe(e, [&](const bench::Tick& tick, App&) { sum += tick.n; }));
  });
  for (auto _ : state) {
    t.update([&](App& app) {
      e.update(app, [](bench::Counter&, Context<bench::Counter>& cx) { cx.emit(bench::Tick{1}); });
    });
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * listeners);
}
BENCHMARK(BM_EmitToSubscribers)->Arg(1000);

// 32 bytes of data with a destructor the compiler cannot drop as having no effect.
struct SmallElement {
  std::array<std::uint64_t, 4> fields{};
  ~SmallElement() { benchmark::DoNotOptimize(fields[0]); }
};

void BM_ArenaAllocateAndClear(benchmark::State& state) {
  const auto count = state.range(0);
  Arena arena(kElementArenaChunkSize);
  for (auto _ : state) {
    for (std::int64_t i = 0; i < count; ++i) {
      auto box = arena.alloc<SmallElement>([i] {
        SmallElement e;
        e.fields[0] = static_cast<std::uint64_t>(i);
        return e;
      });
      benchmark::DoNotOptimize(box);
    }
    // Clearing is timed too. Without it each iteration would add another 100000 elements, about
    // 3.2 MB.
    arena.clear();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArenaAllocateAndClear)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
