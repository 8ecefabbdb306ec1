#pragma once
// Tests that bound a single allocation or the live heap: the sanitizer runtime lets a test watch
// the allocator.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator hooks (g++ ships the runtime without this header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                          void (*free_hook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace xstd::testing {

// The process's resident bytes, as the kernel counts them.
inline std::size_t resident_bytes() {
  unsigned long long size = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%llu %llu", &size, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The heap bytes in use now, every thread's (the sanitizer's count under it, else glibc's).
inline std::size_t allocated_bytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

inline thread_local bool watching_allocations = false;
inline thread_local std::size_t largest_allocated = 0;

// The largest single allocation this thread makes while `body` runs (under the sanitizers;
// elsewhere nothing is watched and the answer is 0).
template <class F>
std::size_t largest_allocation(F body) {
#if defined(__SANITIZE_ADDRESS__)
  static const int installed = __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, std::size_t size) {
        if (watching_allocations) largest_allocated = std::max(largest_allocated, size);
      },
      [](const volatile void*) {});
  (void)installed;
#endif
  largest_allocated = 0;
  watching_allocations = true;
  body();
  watching_allocations = false;
  return largest_allocated;
}

inline thread_local bool watching_peak = false;
inline std::atomic<std::size_t> peak_allocated_bytes{0};

// The most live heap bytes (every thread's) while `body` runs, as the allocator's hooks see them
// on this thread's allocations (under the sanitizers; elsewhere 0).
template <class F>
std::size_t peak_allocated(F body) {
#if defined(__SANITIZE_ADDRESS__)
  static const int installed = __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, std::size_t) {
        if (!watching_peak) return;
        const std::size_t now = __sanitizer_get_current_allocated_bytes();
        if (now > peak_allocated_bytes.load(std::memory_order_relaxed)) {
          peak_allocated_bytes.store(now, std::memory_order_relaxed);
        }
      },
      [](const volatile void*) {});
  (void)installed;
  peak_allocated_bytes = __sanitizer_get_current_allocated_bytes();
#endif
  watching_peak = true;
  body();
  watching_peak = false;
  return peak_allocated_bytes.load();
}

}  // namespace xstd::testing
