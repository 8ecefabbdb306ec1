#pragma once
// Deep trees recurse deeply while they are built and laid out. The guard runs such work on a fresh
// stack segment of the same thread when the current stack is nearly used up, so thread-bound
// executors and thread-local state stay valid (a second thread would not see them).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

namespace xstd {

inline constexpr std::size_t kStackGuardMinimum = 128 * 1024;      // below this much left: switch
inline constexpr std::size_t kStackGuardSegmentSize = 2 * 1024 * 1024;

// Bytes left below the current frame on this thread's stack (or the guard segment it runs on);
// nothing when the stack's extent is unknown.
std::optional<std::size_t> remaining_stack();

// Runs `f` in place when at least `minimum` bytes of stack remain, otherwise on a newly allocated
// segment of `segment_size` bytes (with a guard page below it), switched to on this thread. An
// exception thrown by `f` reaches the caller.
void with_stack_guard_raw(void (*fn)(void*), void* data, std::size_t minimum, std::size_t segment_size);

namespace detail {
// The extent of the stack this thread runs on now, as the last guard found it (zero until then):
// every element phase passes a guard, so the common case must not leave the caller.
struct StackExtent {
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
};
extern constinit thread_local StackExtent t_stack_extent;
}  // namespace detail

template <class F>
void with_stack_guard(F&& f, std::size_t minimum = kStackGuardMinimum,
                      std::size_t segment_size = kStackGuardSegmentSize) {
  const auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const detail::StackExtent& known = detail::t_stack_extent;
  if (sp <= known.high && sp >= known.low && sp - known.low >= minimum) {
    f();
    return;
  }
  using Fn = std::remove_reference_t<F>;
  with_stack_guard_raw([](void* p) { (*static_cast<Fn*>(p))(); },
                       const_cast<void*>(static_cast<const void*>(std::addressof(f))), minimum, segment_size);
}

// How many times this thread switched to a guard segment (for tests).
std::size_t stack_guard_switch_count();

}  // namespace xstd
