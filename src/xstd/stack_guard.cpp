#include "xstd/stack_guard.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <exception>

#include "xstd/fatal.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define XSTD_ASAN_FIBERS 1
#endif

namespace xstd {

namespace {

struct Range {
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
  bool contains(std::uintptr_t p) const { return low != 0 && p >= low && p <= high; }
};

// The segment this thread runs on now, if any; otherwise its own stack (looked up once).
thread_local Range t_segment;
thread_local Range t_thread_stack;
thread_local bool t_thread_stack_known = false;
thread_local std::size_t t_switches = 0;

Range thread_stack() {
  if (!t_thread_stack_known) {
    t_thread_stack_known = true;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* addr = nullptr;
      std::size_t size = 0;
      if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr != nullptr) {
        t_thread_stack.low = reinterpret_cast<std::uintptr_t>(addr);
        t_thread_stack.high = t_thread_stack.low + size;
      }
      pthread_attr_destroy(&attr);
    }
  }
  return t_thread_stack;
}

struct Job {
  void (*fn)(void*);
  void* data;
  std::exception_ptr error;
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
};

void trampoline(int hi, int lo) {
  auto bits = (static_cast<std::uintptr_t>(static_cast<std::uint32_t>(hi)) << 32) |
              static_cast<std::uintptr_t>(static_cast<std::uint32_t>(lo));
  Job* job = reinterpret_cast<Job*>(bits);
#ifdef XSTD_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(nullptr, &job->caller_bottom, &job->caller_size);
#endif
  try {
    job->fn(job->data);
  } catch (...) {
    job->error = std::current_exception();
  }
#ifdef XSTD_ASAN_FIBERS
  // This segment is done for good: its fake stack goes with it.
  __sanitizer_start_switch_fiber(nullptr, job->caller_bottom, job->caller_size);
#endif
  // Returning resumes the caller through uc_link.
}

// The stack `sp` lies on: the current segment or the thread's own; none when unknown.
std::optional<Range> stack_of(std::uintptr_t sp) {
  if (t_segment.contains(sp)) return t_segment;
  Range own = thread_stack();
  if (own.contains(sp)) return own;
  return std::nullopt;
}

}  // namespace

constinit thread_local detail::StackExtent detail::t_stack_extent;

std::optional<std::size_t> remaining_stack() {
  // The frame address, not a local's: with fake stacks a local may live on the heap.
  auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (std::optional<Range> stack = stack_of(sp)) return sp - stack->low;
  return std::nullopt;
}

std::size_t stack_guard_switch_count() { return t_switches; }

void with_stack_guard_raw(void (*fn)(void*), void* data, std::size_t minimum, std::size_t segment_size) {
  const auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  std::optional<Range> stack = stack_of(sp);
  if (stack && sp - stack->low >= minimum) {
    // The next guards on this stack answer inline.
    detail::t_stack_extent = {stack->low, stack->high};
    fn(data);
    return;
  }

  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t total = segment_size + page;
  void* mapping = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) fatal("stack guard: cannot map a stack segment");
  // An overflow of the segment faults on this page instead of writing over other memory.
  mprotect(mapping, page, PROT_NONE);
  char* stack_low = static_cast<char*>(mapping) + page;

  Job job{fn, data, nullptr};
  ucontext_t caller;
  ucontext_t callee;
  getcontext(&callee);
  callee.uc_stack.ss_sp = stack_low;
  callee.uc_stack.ss_size = segment_size;
  callee.uc_link = &caller;
  auto bits = reinterpret_cast<std::uintptr_t>(&job);
  makecontext(&callee, reinterpret_cast<void (*)()>(&trampoline), 2, static_cast<int>(bits >> 32),
              static_cast<int>(bits & 0xFFFFFFFFu));

  Range previous = t_segment;
  const detail::StackExtent previous_extent = detail::t_stack_extent;
  t_segment = {reinterpret_cast<std::uintptr_t>(stack_low), reinterpret_cast<std::uintptr_t>(stack_low) + segment_size};
  detail::t_stack_extent = {t_segment.low, t_segment.high};
  ++t_switches;
#ifdef XSTD_ASAN_FIBERS
  void* fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&fake_stack, stack_low, segment_size);
#endif
  swapcontext(&caller, &callee);
#ifdef XSTD_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
  t_segment = previous;
  detail::t_stack_extent = previous_extent;
  munmap(mapping, total);
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace xstd
