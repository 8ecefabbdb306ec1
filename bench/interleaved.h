#pragma once
// Sides of one comparison run on the same input in one process: each warmed up once, then rounds
// interleaved with the order turned round every round (A, B, C; C, B, A; ...), so no side always
// runs first or after the same one. Each sample is one run's wall time and this process's CPU time;
// min and median are printed per side, and each side's medians against the first side's.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "load_average.h"

namespace interleaved {

struct Samples {
  std::vector<double> ms;
  double min() const { return *std::min_element(ms.begin(), ms.end()); }
  double median() const {
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    const std::size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
};

inline double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Side {
  Side(std::string n, std::function<void()> r) : name(std::move(n)), run(std::move(r)) {}
  std::string name;
  std::function<void()> run;
  Samples wall, cpu;
};

// `bytes`, when not zero, adds MB/s at the medians. The first side is ours: the ratio printed for
// each other side is its median time over ours (above 1: ours is faster).
inline void compare(const std::string& what, std::vector<Side>& sides, int rounds, std::size_t bytes = 0) {
  for (Side& side : sides) side.run();
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t k = 0; k < sides.size(); ++k) {
      Side& side = sides[r % 2 ? sides.size() - 1 - k : k];
      const double cpu = cpu_ms();
      const auto start = std::chrono::steady_clock::now();
      side.run();
      side.wall.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      side.cpu.ms.push_back(cpu_ms() - cpu);
    }
  }
  std::printf("%s (%d rounds after a warm-up, interleaved, the order turned round each round; %s)\n", what.c_str(),
              rounds, load_average().c_str());
  for (const Side& side : sides) {
    std::printf("  %-34s wall min %9.3f ms, median %9.3f ms; cpu min %9.3f ms, median %9.3f ms", side.name.c_str(),
                side.wall.min(), side.wall.median(), side.cpu.min(), side.cpu.median());
    if (bytes > 0) std::printf("; %8.1f MB/s", static_cast<double>(bytes) / 1e3 / side.cpu.median());
    std::printf("\n");
  }
  for (std::size_t k = 1; k < sides.size(); ++k) {
    std::printf("  %s time / ours (medians): wall %.2f, cpu %.2f (above 1: ours is faster)\n", sides[k].name.c_str(),
                sides[k].wall.median() / sides[0].wall.median(), sides[k].cpu.median() / sides[0].cpu.median());
  }
}

}  // namespace interleaved
