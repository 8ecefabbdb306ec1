#pragma once
// Shapes of outside text timed at 10 KB, 100 KB and 1 MB: each size's min and median time per
// call over interleaved rounds (10 KB, 100 KB, 1 MB, 10 KB, ...), the heap's peak bytes over one
// call, the 1 MB / 100 KB ratio of the medians (a linear routine is near 10; the target is at most
// 12) and whether the 100 KB call stays within 50 ms. A byte loop over the same text is the floor.
// The peak is that of a first call at each size, with nothing kept from calls before.
// Include in one source file of a benchmark only: it replaces operator new and delete to count
// the heap's bytes.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "interleaved.h"

namespace sized_sweep {

inline std::size_t live_bytes = 0, peak_bytes = 0;

inline void* counted(void* p) {
  if (!p) throw std::bad_alloc();
  live_bytes += malloc_usable_size(p);
  peak_bytes = std::max(peak_bytes, live_bytes);
  return p;
}
inline void uncounted(void* p) {
  if (!p) return;
  live_bytes -= malloc_usable_size(p);
  std::free(p);
}

inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

using interleaved::Samples;

inline double ms_of(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Shape {
  std::string name;
  std::function<std::string(std::size_t bytes)> make;
  bool target = true;  // false: shown for comparison, held to no target
};

// Runs `work` on each shape at the three sizes; false when a shape misses a target.
// `fresh`, when given, drops what `work` keeps between calls (a parser's memory), before each
// size's first call.
inline bool sweep(const char* what, const std::vector<Shape>& shapes, const std::function<void(const std::string&)>& work,
                  int rounds, const std::function<void()>& fresh = nullptr) {
  constexpr std::size_t kSizes[] = {10'000, 100'000, 1'000'000};
  std::printf("%s at 10 KB, 100 KB and 1 MB (%d interleaved rounds; load %s):\n", what, rounds, load_average().c_str());
  bool all_met = true;
  volatile std::size_t sink = 0;
  for (const Shape& shape : shapes) {
    std::string texts[3];
    Samples samples[3], floor[3];
    std::size_t peak[3] = {};
    int repeat[3] = {};
    for (int k = 0; k < 3; ++k) {
      texts[k] = shape.make(kSizes[k]);
      // The peak of a first call, with no memory kept from a call before.
      if (fresh) fresh();
      const std::size_t before = live_bytes;
      peak_bytes = live_bytes;
      work(texts[k]);
      peak[k] = peak_bytes - before;
      // Short calls are repeated within one sample, so that each sample takes some 20 ms.
      const double once = ms_of([&] { work(texts[k]); });
      repeat[k] = std::max(1, static_cast<int>(20.0 / std::max(once, 1e-3)));
    }
    for (int r = 0; r < rounds; ++r) {
      for (int k = 0; k < 3; ++k) {
        samples[k].ms.push_back(ms_of([&] {
                                  for (int i = 0; i < repeat[k]; ++i) work(texts[k]);
                                }) /
                                repeat[k]);
        floor[k].ms.push_back(ms_of([&] {
          std::size_t n = 0;
          for (char c : texts[k]) n += static_cast<unsigned char>(c) == 0x21;
          sink = sink + n;
        }));
      }
    }
    const double ratio = samples[2].median() / samples[1].median();
    const bool met = ratio <= 12.0 && samples[1].median() <= 50.0;
    if (shape.target) all_met = all_met && met;
    std::printf("  %-34s", shape.name.c_str());
    for (int k = 0; k < 3; ++k) {
      std::printf(" | %7zu B: min %8.3f ms, median %8.3f ms, peak %9zu B", texts[k].size(), samples[k].min(),
                  samples[k].median(), peak[k]);
    }
    std::printf(" | 1 MB / 100 KB %.1f (mins %.1f) (<= 12), 100 KB %s 50 ms: %s | byte loop %.3f / %.3f / %.3f ms\n", ratio,
                samples[2].min() / samples[1].min(), samples[1].median() <= 50.0 ? "<=" : ">",
                !shape.target ? "no target" : met ? "met" : "NOT met", floor[0].median(), floor[1].median(),
                floor[2].median());
  }
  std::printf("  every shape held to the targets: %s\n", all_met ? "met" : "NOT met");
  return all_met;
}

}  // namespace sized_sweep

void* operator new(std::size_t n) { return sized_sweep::counted(std::malloc(n)); }
void* operator new[](std::size_t n) { return sized_sweep::counted(std::malloc(n)); }
void operator delete(void* p) noexcept { sized_sweep::uncounted(p); }
void operator delete[](void* p) noexcept { sized_sweep::uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { sized_sweep::uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { sized_sweep::uncounted(p); }
